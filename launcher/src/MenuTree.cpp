/*
 * Builds the launcher's menu table at compile time from small constexpr makers and turns a chosen
 * row's action into a command. Each maker starts from a default Action (kind Submenu, maximized
 * style, empty strings) and fills only the fields its kind reads, so every other field stays
 * empty. The table and the message arrays are constexpr arrays of string_views pointing into
 * string literals, so the rows handed out by menuTree() stay valid for the whole run. The command
 * functions only join text: home directory, relative path and program are concatenated as given,
 * with no change to separators or case.
 */
#include "launcher/MenuTree.h"

namespace orvanta::launcher {
namespace {

using platform::WindowStyle;

// ---- Actions ---------------------------------------------------------------

constexpr Action submenu() { return {}; }

// startCommand joins path and program with one backslash: home "D:\orv" with "\mivra" and
// "brell.exe" gives "D:\orv\mivra\brell.exe".
constexpr Action runInSubfolder(std::string_view folder, std::string_view program) {
  Action action;
  action.kind = Kind::RunInSubfolder;
  action.path = folder;
  action.program = program;
  return action;
}

// The command goes into the program field; startCommand starts it by that bare name and never
// reads the path, which is used only through subfolder().
constexpr Action runByName(std::string_view folder, std::string_view command) {
  Action action;
  action.kind = Kind::RunByName;
  action.path = folder;
  action.program = command;
  return action;
}

// The only maker that sets a style other than the default Maximized; the path names the program
// itself, such as "\mivra\direct.exe".
constexpr Action runFromHome(std::string_view path, WindowStyle style) {
  Action action;
  action.kind = Kind::RunFromHome;
  action.path = path;
  action.style = style;
  return action;
}

// startCommand hands home plus this path to the text editor as its single argument, so blanks in
// the home directory do not split it.
constexpr Action openDocument(std::string_view document) {
  Action action;
  action.kind = Kind::OpenDocument;
  action.path = document;
  return action;
}

// The argument defaults to empty; the LAVRO and NORIX rows rely on that to start their command
// with no argument at all.
constexpr Action confirmThenRun(std::string_view folder, Lines message, std::string_view title,
                                std::string_view command, std::string_view argument = {}) {
  Action action;
  action.kind = Kind::ConfirmThenRun;
  action.path = folder;
  action.lines = message;
  action.title = title;
  action.program = command;
  action.argument = argument;
  return action;
}

// No path is kept; the program carries its own leading backslash ("\georient.exe") because
// toolCommand appends it directly to the folder the user answers.
constexpr Action askFolderThenRun(Lines prompt, std::string_view title, std::string_view program) {
  Action action;
  action.kind = Kind::AskFolderThenRun;
  action.lines = prompt;
  action.title = title;
  action.program = program;
  return action;
}

// Carries only its kind; startCommand gives an empty Command for it, as for Exit.
constexpr Action setHomeDirectory() {
  Action action;
  action.kind = Kind::SetHomeDirectory;
  return action;
}

constexpr Action exitLauncher() {
  Action action;
  action.kind = Kind::Exit;
  return action;
}

constexpr Action information(Lines message, std::string_view title) {
  Action action;
  action.kind = Kind::Information;
  action.lines = message;
  action.title = title;
  return action;
}

// Reuses information() for the lines and the fixed title, then swaps only the kind, so the two
// kinds differ in nothing else.
constexpr Action startUpInformation(Lines message) {
  Action action = information(message, "Start-up Information");
  action.kind = Kind::StartUpInformation;
  return action;
}

// ---- Texts of the commands that ask first ---------------------------------

constexpr std::string_view kPardex[] = {
    "PARDEX.XLS is a spreadsheet for EXCEL 5.0.  If EXCEL directory is under PATH command, hit "
    "YES below and start the strain analysis.",
    "",
    "If it does not work, run EXCEL as usual and Open PARDEX.XLS in subdirectory MIVRA in the "
    "home-directory of Orvanta.",
};

// As in every message array here, an entry of "" becomes an empty line, since joinLines puts a
// break before each entry after the first.
constexpr std::string_view kLavro[] = {
    "LAVRO was written by the LAVRO authors, Department of Geology, Example University.",
    "Read Help file under Help menu.",
    "",
    "YES to run LAVRO, NO to return to Orvanta.",
};

constexpr std::string_view kNorix[] = {
    "NORIX calculates the deformation fields associated with dislocations in an elastic "
    "half-space. Using NORIX requires a manual (read the HELP file on NORIX).",
    "",
    "Choose YES to run NORIX (demo or yours input file), ",
    "choose NO to return to Orvanta.",
};

constexpr std::string_view kSpenlo[] = {
    "SPENLO plots maps of stress and displacement calcualted by the enclosed version of NORIX "
    "(read HELP).",
    "",
    "First, run NORIX (demo or yours input file; check HELP).",
    "If you did so choose YES to plot NORIX results,",
    "choose NO to return to Orvanta.",
};

// The install folder this text names is kToolFolder apart from letter case.
constexpr std::string_view kGeOrient[] = {
    "GeOreint was written by the GeOrient authors, of Example Land.",
    " (see Help on More Software...).",
    "",
    "To run GeOrient under Orvanta:",
    "1. Get it from the authors' site, www.example.org (see Help on More Software...)",
    "2. Install in C:\\GEORIENT.",
    "",
    "Now, varify directory of GeOrient and hit OK to run it",
};

constexpr std::string_view kGeoCalc[] = {
    "Geocalc was written by the GeOrient authors, of Example Land.",
    " (see Help on More Software...).",
    "",
    "To run GeoCalc under Orvanta:",
    "1. Get it from the authors' site, www.example.org (see Help on More Software...)",
    "2. Install in C:\\GEORIENT.",
    "",
    "Varify directory of GeoCalc and hit OK to run GeoCalc",
};

// ---- Information messages --------------------------------------------------

constexpr std::string_view kStartUpFile[] = {
    "                              Orvanta",
    "       Veldmark",
    "     by the Orvanta authors, orvanta@example.org",
    "                     Version 1.6, May, 2000",
    "",
    "     ",
    "",
    "",
    "         Start with:",
    "1. 'Set home-directory' under File menu",
    "2. 'Introduction' under the File menu",
};

// Differs from kStartUpFile only in the wording of the first "Start with" step.
constexpr std::string_view kStartUpHelp[] = {
    "                              Orvanta",
    "       Veldmark",
    "     by the Orvanta authors, orvanta@example.org",
    "                     Version 1.6, May, 2000",
    "",
    "     ",
    "",
    "",
    "         Start with:",
    "1. 'Setting home directory' under File menu",
    "2. 'Introduction' under the File menu",
};

constexpr std::string_view kHelpOptions[] = {
    "Current help includes background files with general information.",
    "",
    "Search and Context HELP Options are not available for this version.",
};

constexpr std::string_view kSourceCodes[] = {
    "Most programs in Orvanta were written in QuickBasic 4.0. Source codes (ASCII format) of "
    "these programs appear in directory 'trunval' (in home directory of Orvanta).",
    "",
    "The author appreciates comments on bugs and errors, as well as suggestions for "
    "improvements.",
};

// The last empty string ends the text with a carriage return.
constexpr std::string_view kAbout[] = {
    "                              Orvanta",
    "VELDMARK",
    "by the Orvanta authors, e-mail: orvanta@example.org",
    "                        Version 1.6, May, 2000",
    "    Most programs written in QuickBasic 4.0 for DOS",
    "",
    "      ",
    "",
};

// ---- The tree --------------------------------------------------------------

constexpr MenuRow kMenuTree[] = {
    {0, "Fi&le", submenu()},
    {1, "S&tart-up information", startUpInformation(kStartUpFile)},
    {1, "&Set home-directory", setHomeDirectory()},
    {1, "&Introduction", openDocument("\\notebox\\kivela.wri")},
    {1, "&Print", openDocument("\\notebox\\zentop.wri")},
    {1, "&Upgrading Orvanta", openDocument("\\notebox\\nevrak.wri")},
    {1, "E&xit", exitLauncher()},

    {0, "&General", submenu()},
    {1, "&BRELL/Dilation of Fractures", runInSubfolder("\\mivra", "brell.exe")},
    {1, "&KADIS Diagrams", runInSubfolder("\\mivra", "kadis.exe")},
    {1, "&TOLM strain analysis", runInSubfolder("\\mivra", "tolm.exe")},
    {1, "&General PARDEX Analysis",
     confirmThenRun("\\mivra", kPardex, "Strain Analysis", "excel.exe", "pardex.xls")},
    {1, "Ge&Orient stereographic/rose plots",
     askFolderThenRun(kGeOrient, "Using GeOrient", "\\georient.exe")},
    {1, "Geo&Calculator angular relations",
     askFolderThenRun(kGeoCalc, "Using GeoCalculator", "\\geocalc.exe")},
    {1, "&DIRECTional cosines conversion", runFromHome("\\mivra\\direct.exe", WindowStyle::Normal)},
    {1, "&MIROSAL: Calcite Twinning", runInSubfolder("\\mivra", "mirosal.exe")},
    {1, "L&AVRO:  stratigraphic sections",
     confirmThenRun("\\mivra\\lavro", kLavro, "Running LAVRO", "grimvel.exe")},

    {0, "&Animations", submenu()},
    {1, "&Simulate earthquakes", runInSubfolder("\\welka", "dorvik.exe")},

    {0, "&Stress Fields", submenu()},
    {1, "&FENDOR: Fault/Dike Stress Field", runInSubfolder("\\p_vanes", "fendor.exe")},
    {1, "&MARQUIN Inclusions", runByName("\\p_vanes", "marquin.exe")},
    {1, "&TARVO: stress field in overthrust", runByName("\\p_vanes", "tarvo.exe")},
    {1, "Dislocations in 3D", submenu()},
    {2, "&NORIX dislocations in 3D", confirmThenRun("\\p_vanes", kNorix, "Running NORIX", "norix.bat")},
    {2, "&SPENLO stress maps of NORIX",
     confirmThenRun("\\p_vanes", kSpenlo, "Running SPENLO", "spenlo.exe")},
    {1, "&HAVRIN of Crust", runInSubfolder("\\p_vanes", "havrin.exe")},

    {0, "&Faulting analysis", submenu()},
    {1, "&Fault OSKAL", runInSubfolder("\\welka", "oskal.exe")},
    {1, "&QUENDA Zone", runInSubfolder("\\welka", "quenda.exe")},
    {1, "&ZEBRAN: faulting in 3D strain field", runInSubfolder("\\torsk", "zebran.exe")},
    {1, "PELTAR &Inversion", runInSubfolder("\\torsk", "peltar.exe")},
    {1, "&Support programs for PELTAR", submenu()},
    {2, "&Data Entry and GOVANE", runInSubfolder("\\torsk", "govane.exe")},
    {2, "&CONVERT USGS focal data", runInSubfolder("\\torsk", "convert.exe")},
    {2, "&VONRA: Fault to Focal Solutions", runInSubfolder("\\torsk", "convert.exe")},

    {0, "Fol&d/Fault system", submenu()},
    {1, "&SALVEN_1: Deformed layers (shear stresses)", runInSubfolder("\\mar_dek", "salven1.exe")},
    {1, "&SALVEN_2: Deformed layers (tensile stresses)", runInSubfolder("\\mar_dek", "salven2.exe")},

    {0, "&Class Assignments", submenu()},
    {1, "&Syllabus", openDocument("\\kursa\\pennart.wri")},
    {1, "&Rotation of rigid blocks", openDocument("\\kursa\\rostam.wri")},
    {1, "Strength of &faults", submenu()},
    {2, "&Coulomb's criterion", openDocument("\\kursa\\tesk1.wri")},
    {2, "&Reactivation of faults", openDocument("\\kursa\\tesk3.wri")},
    {1, "Faulting in 3-&D", openDocument("\\kursa\\tesk2.wri")},
    {1, "Stress &Inversion", submenu()},
    {2, "Fault slip data", openDocument("\\kursa\\fyrna1.wri")},
    {2, "Focal-plane solutions", openDocument("\\kursa\\fyrna2.wri")},
    {2, "Fault slip and stylolites", openDocument("\\kursa\\fyrna3.wri")},
    {1, "&Crustal strength", openDocument("\\kursa\\volme1.wri")},
    {1, "Fault &Growth", openDocument("\\kursa\\osktesk.wri")},
    {1, "&Mode I/Mode II stress fields", openDocument("\\kursa\\kevo_II.wri")},
    {1, "&Inclusions: Stiff and Soft ", openDocument("\\kursa\\teskmarq.wri")},
    {1, "&Emplacement of a laccolith", openDocument("\\kursa\\salven1.wri")},
    {1, "&Monocline development", openDocument("\\kursa\\salven2.wri")},
    {1, "&Graben mechanics", openDocument("\\kursa\\hulvar.wri")},
    {1, "&Overthrust stress fields", openDocument("\\kursa\\lumvar.wri")},
    {1, "&Dislocations and earthquakes", openDocument("\\kursa\\kessim.wri")},

    {0, "&Help", submenu()},
    {1, "S&tart-up information", startUpInformation(kStartUpHelp)},
    {1, "&Introduction", openDocument("\\notebox\\kivela.wri")},
    {1, "&Help options in Orvanta", information(kHelpOptions, "About Help")},
    {1, "Printing &Hard-Copies", openDocument("\\notebox\\zentop.wri")},
    {1, "&Stress Analysis, 2D, 3D: KADIS, BRELL", openDocument("\\notebox\\abriva.wri")},
    {1, "S&train Analysis, 2-D: PARDEX, TOLM", openDocument("\\notebox\\pardex.wri")},
    {1, "&Fault Growth: OSKAL, QUENDA", openDocument("\\notebox\\welka.wri")},
    {1, "Stress &Fields of a fault/dike, 2D: FENDOR", openDocument("\\notebox\\fendor.wri")},
    {1, "Stress &Field in rigid inclusion: MARQUIN", openDocument("\\notebox\\marquin.wri")},
    {1, "&Dislocation Stress Fields in 3-D: NORIX", openDocument("\\notebox\\norix.wri")},
    {1, "Stress &Inversion: PELTAR, GOVANE", openDocument("\\notebox\\torsk.wri")},
    {1, "&Layers in Fault-Fold Systems: SALVEN", openDocument("\\notebox\\salven.wri")},
    {1, "Stress field in &overthrust block: TARVO", openDocument("\\notebox\\tarvo.wri")},
    {1, "&Earthquake simulations: DORVIK", openDocument("\\notebox\\tremlo.wri")},
    {1, "L&AVRO: plotting stratigraphic sections", openDocument("\\notebox\\lavro.wri")},
    {1, "Source &Codes: *.BAS", information(kSourceCodes, "Source Codes")},
    {1, "&Bibliography", openDocument("\\notebox\\sorvan.wri")},
    {1, "&More Software for Structural Analysis ", openDocument("\\notebox\\ulvik.wri")},
    {1, "&About Orvanta", information(kAbout, "About Orvanta")},
};

// Started by bare name with no folder, unlike the documents it is given, which are joined to the
// home directory.
constexpr std::string_view kTextEditor = "write.exe";

}  // namespace

// The span covers the whole array, so its size always matches the table; a level-2 row belongs to
// the nearest level-1 row above it.
std::span<const MenuRow> menuTree() { return kMenuTree; }

// A break goes only between entries: {"a", "", "b"} gives "a", two breaks, "b"; a trailing "" (as
// in kAbout) ends the text with a break; an empty list gives an empty string.
std::string joinLines(Lines lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += platform::kLineBreak;
    text += lines[i];
  }
  return text;
}

// Plain concatenation: a home of "C:\or\" with "\mivra" keeps both backslashes, since nothing
// trims or normalises the text.
std::string subfolder(std::string_view home, const Action& action) {
  return std::string(home) + std::string(action.path);
}

// Submenu, AskFolderThenRun, SetHomeDirectory, Exit and both information kinds reach the default
// case and get an empty Command.
platform::Command startCommand(std::string_view home, const Action& action) {
  switch (action.kind) {
    case Kind::RunInSubfolder:
      // For example, home "D:\orv" with "\torsk" and "convert.exe" gives
      // "D:\orv\torsk\convert.exe", with no arguments.
      return {subfolder(home, action) + "\\" + std::string(action.program), {}};
    case Kind::RunFromHome:
      return {subfolder(home, action), {}};
    case Kind::OpenDocument:
      // The document is the editor's one argument, not part of the program path.
      return {std::string(kTextEditor), {subfolder(home, action)}};
    case Kind::ConfirmThenRun:
      // A non-empty argument is passed as one argument ("excel.exe" with "pardex.xls"); an empty
      // one adds none rather than an empty argument.
      if (!action.argument.empty())
        return {std::string(action.program), {std::string(action.argument)}};
      return {std::string(action.program), {}};
    case Kind::RunByName:
      return {std::string(action.program), {}};
    default:
      return {};
  }
}

// The folder is the user's answer, not the home directory: "c:\georient" with "\georient.exe"
// gives "c:\georient\georient.exe".
platform::Command toolCommand(std::string_view folder, const Action& action) {
  return {std::string(folder) + std::string(action.program), {}};
}

// Worked cases: "\x" and "/x" return false at the first test; "C:\x" has a drive and a separator,
// so false; "c:sub", "C:", ".." and "" have no such prefix, so true.
bool isRelativeFolder(std::string_view folder) {
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (!folder.empty() && separator(folder.front())) return false;
  // Only an ASCII letter before the colon counts as a drive, so "1:\x" is treated as relative.
  const bool drive = folder.size() >= 2 && folder[1] == ':' &&
                     ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z'));
  // A drive letter alone is not enough: the third character must be a separator, because "c:sub"
  // is taken from the drive's current directory.
  return !(drive && folder.size() >= 3 && separator(folder[2]));
}

}  // namespace orvanta::launcher
