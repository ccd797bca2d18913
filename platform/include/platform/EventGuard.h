// The boundary between the event loop and a program's commands.
//
// Every command a program runs for an event (a menu item, a button, a field
// event) goes through its one EventGuard. A failure that escapes the
// outermost command is shown with the platform's run-time error message,
// the program's invariants are restored, and control returns to the event
// loop: the program goes on running. A failure is a RuntimeError, or any
// standard exception (std::bad_alloc is "Out of memory", others an
// "Internal error" naming what went wrong).
//
// A command raised inside another one (a field's change event fired by a
// command that assigns the field) is a nested event: it is entered from
// Qt's signal code, which exceptions must not cross. Its failure is caught
// at the nested boundary and kept; the assignment that raised it, made
// through raise(), then ends the outer command with that failure, so the
// whole outer command fails once with one message.
//
// After every outermost command, failed or not, the end-of-event step runs:
// programs write out their pending file output there, so that a program
// that is killed loses at most the event in progress.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "platform/Platform.h"

namespace orvanta::platform {

class EventGuard {
 public:
  // `restoreInvariants` runs after a failure, before it is reported, e.g.
  // the launcher changes back to its home directory. `endOfEvent` runs after
  // every outermost command. A failure of either is reported too.
  EventGuard(Platform& platform, std::function<void()> restoreInvariants,
             std::function<void()> endOfEvent = {});
  EventGuard(const EventGuard&) = delete;
  EventGuard& operator=(const EventGuard&) = delete;

  // Runs one command for an event.
  void run(const std::function<void()>& command);

  // Makes a change that may raise nested events, e.g. assigning a field's
  // text; when one of them failed, its failure ends the calling command
  // here.
  void raise(const std::function<void()>& change);

  // True while a command runs.
  bool running() const noexcept { return depth_ > 0; }

  // Called by the restore step: a line that the failure's message adds
  // after its detail, e.g. what an output file holds after a failed run, so
  // the user reads one message for one failure.
  void addToReport(std::string line);

 private:
  // Reports a failure caught at the outermost boundary and restores.
  void fail(const std::exception_ptr& failure);
  void report(const std::exception_ptr& failure);
  void endEvent();

  Platform& platform_;
  std::function<void()> restoreInvariants_;
  std::function<void()> endOfEvent_;
  int depth_ = 0;
  std::exception_ptr nestedFailure_;  // caught in a nested event, not yet passed on
  std::string addedLines_;            // from the restore step, for the report
};

}  // namespace orvanta::platform
