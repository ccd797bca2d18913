// The launcher's menu tree and the command of every item.
//
// The whole function of the launcher is reached through its menu bar. The
// tree is one table of rows, in menu order: a row at level 0 is a menu of
// the bar, level 1 an item of that menu, level 2 an item of the submenu
// opened by the level-1 row above it. A row whose action is `submenu()`
// opens the rows below it and runs nothing.
//
// An item's action is one of the launch kinds, a home-directory command or
// an information message. Paths below the home directory are written with
// their leading backslash ("\mivra", "\notebox\kivela.wri") and are joined
// to the home directory as text, as they stand:
//
//   kind                  fields used                    start (style)
//   run in subfolder      path S, program P              home+S+"\"+P (3) in home+S
//   run by name           path S, program C              C (3), found in home+S
//   run from home         path R, style W                home+R (W) in home
//   open document         path D                         write.exe home+D (3) in home
//   confirm, then run     path S, lines, title, C, arg   C arg (3) in home+S, on Yes
//   ask folder, then run  lines, title, program P        answer+P (3), unless Cancel
//
// Programs and arguments are kept apart from the table on: a command never
// passes through a shell and is never split at blanks, so a home directory
// with blanks in it names the one file it should.
//
// Message lines are joined by one carriage return; an empty string in a
// line list is an empty line (two carriage returns in a row).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace orvanta::launcher {

enum class Kind {
  Submenu,             // opens the rows below it
  RunInSubfolder,
  RunByName,
  RunFromHome,
  OpenDocument,
  ConfirmThenRun,
  AskFolderThenRun,
  SetHomeDirectory,    // asks for the home directory
  Exit,                // ends the launcher
  StartUpInformation,  // a message, then the home field takes the current directory
  Information,         // a message, nothing else
};

using Lines = std::span<const std::string_view>;

struct Action {
  Kind kind = Kind::Submenu;
  std::string_view path;      // subfolder S, path R or document D below home
  std::string_view program;   // program file P or command C
  std::string_view argument;  // the fixed argument of a confirmed command, if any
  std::string_view title;     // of the message box or input box
  Lines lines;                // of the message or prompt
  platform::WindowStyle style = platform::WindowStyle::Maximized;
};

struct MenuRow {
  int level;  // 0 a menu of the bar, 1 its item, 2 an item of a submenu
  std::string_view caption;
  Action action;
};

// The rows of the menu bar, in order.
std::span<const MenuRow> menuTree();

// Lines joined by carriage returns.
std::string joinLines(Lines lines);

// The fixed folder that the outside orientation tools are installed in.
inline constexpr std::string_view kToolFolder = "c:\\georient";
// Where input boxes of the launcher stand, in twips from the screen's
// top-left corner.
inline constexpr int kInputBoxTwips = 2000;

// ---- Commands as they are started -----------------------------------------
// Each takes the home directory as the field holds it at that moment.

// The folder a kind changes to before its start: home + S.
std::string subfolder(std::string_view home, const Action& action);

// The program started by every kind but ask folder, then run.
platform::Command startCommand(std::string_view home, const Action& action);

// The program started by ask folder, then run for the folder the user
// confirmed: folder + P, exactly as typed (a trailing backslash gives a
// doubled one).
platform::Command toolCommand(std::string_view folder, const Action& action);

// ---- The home directory ----------------------------------------------------

// True for a folder written relative to the current directory ("..",
// "suite", "c:sub"), whose meaning changes as the current directory does;
// false for "C:\x", "\x" and native "/x".
bool isRelativeFolder(std::string_view folder);

}  // namespace orvanta::launcher
