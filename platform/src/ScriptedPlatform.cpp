/*
 * Stands in for the desktop platform in tests: boxes take their answers from queues filled
 * beforehand, and each answered box, directory change, program start, file dialog, error report
 * and first-window style is recorded in public lists. Paths map through a PathSpace whose only
 * drive is C:, at the given folder, and the wanted current directory is entered at construction. A
 * box with no queued answer throws ScriptError instead of waiting. Document starts report opener
 * failures later, through a zero-delay timer tied to openers_, using the next queued ProcessEnd.
 */
#include "platform/ScriptedPlatform.h"

#include <QObject>
#include <QTimer>
#include <QWidget>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace orvanta::platform {

namespace fs = std::filesystem;

namespace {

// Drive C: alone, at `driveC`.
Environment driveOnly(const fs::path& driveC) {
  Environment drives;
  drives.variables["ORVANTA_DRIVE_C"] = driveC.string();
  return drives;
}

}  // namespace

ScriptedPlatform::ScriptedPlatform(fs::path driveC, const std::string& currentDir, const std::string& path)
    : space_(driveOnly(fs::absolute(driveC)), fs::absolute(driveC)), openers_(std::make_unique<QObject>()) {
  environment.desktopOpener = "xdg-open";
  // PATH and the opener live only in environment, which planLaunch reads; the space sees drive C:
  // alone.
  environment.variables["ORVANTA_DRIVE_C"] = space_.driveRoot('C')->string();
  if (!path.empty()) environment.variables["PATH"] = path;
  std::error_code ec;
  if (!fs::is_directory(space_.current().native, ec) || !space_.canMap(currentDir))
    throw std::logic_error("ScriptedPlatform: no folder for drive C: or " + currentDir);
  Place start = space_.map(currentDir);
  if (!fs::is_directory(start.native, ec)) throw std::logic_error("ScriptedPlatform: no folder for " + currentDir);
  space_.enter(std::move(start));
}

ScriptedPlatform::~ScriptedPlatform() = default;

int ScriptedPlatform::msgBox(const std::string& text, int style, const std::string& title) {
  int answer = kAnswerOk;
  if (style == kYesNo) {
    // Each Yes/No box takes one queued answer; OK boxes take none and answer kAnswerOk.
    if (yesNoAnswers.empty()) throw ScriptError{"unexpected Yes/No box: " + text};
    answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    if (answer != kAnswerYes && answer != kAnswerNo)
      throw ScriptError{"a Yes/No box cannot answer with that value: " + text};
  }
  messageBoxes.push_back({text, style, title, answer});
  return answer;
}

std::string ScriptedPlatform::inputBox(const std::string& prompt, const std::string& title,
                                       const std::string& defaultText, int xTwips, int yTwips) {
  if (inputAnswers.empty()) throw ScriptError{"unexpected input box: " + prompt};
  std::string answer = std::move(inputAnswers.front());
  inputAnswers.pop_front();
  inputBoxes.push_back({prompt, title, defaultText, xTwips, yTwips, answer});
  return answer;
}

std::string ScriptedPlatform::curDir() { return space_.current().windowsText(); }

void ScriptedPlatform::chDir(const std::string& path) {
  // A folder that cannot be found throws before the change is recorded; the process's own
  // directory is never changed.
  space_.enter(space_.folder(path));
  directoryChanges.push_back(path);
}

fs::path ScriptedPlatform::resolve(const std::string& path) { return space_.resolve(path); }

void ScriptedPlatform::startProgram(const Command& command, WindowStyle style) {
  LaunchPlan plan = planLaunch(command, space_, environment);
  if (!plan.documents.empty()) {
    ProcessEnd end;
    if (!openerEnds.empty()) {
      end = openerEnds.front();
      openerEnds.pop_front();
    }
    // The report waits for the event loop and is dropped if openers_ is destroyed first; plan is
    // copied in because the record below moves it.
    QTimer::singleShot(0, openers_.get(), [this, plan, end] {
      if (const auto failure = openerFailure(plan, end)) reportError(*failure);
    });
  }
  programStarts.push_back({command, style, curDir(), std::move(plan)});
}

void ScriptedPlatform::showFileOpenDialog(const FileDialogSettings& settings) {
  fileDialogs.push_back(settings);
}

void ScriptedPlatform::reportError(const RuntimeError& error) { reportedErrors.push_back(error); }

void ScriptedPlatform::showFirstWindow(QWidget& window, WindowStyle fallback) {
  const WindowStyle style = startedWith.value_or(fallback);
  firstWindowStyles.push_back(style);
  if (style == WindowStyle::Maximized) {
    window.showMaximized();
  } else {
    window.showNormal();
  }
}

int ScriptedPlatform::twipsToPixels(int twips) const {
  constexpr int kTwipsPerPixel = 15;
  // Rounds to the nearest pixel at 15 twips each: 22 gives (22+7)/15 = 1, 23 gives 2, and -23
  // gives -30/15 = -2.
  return (twips >= 0 ? twips + kTwipsPerPixel / 2 : twips - kTwipsPerPixel / 2) / kTwipsPerPixel;
}

}  // namespace orvanta::platform
