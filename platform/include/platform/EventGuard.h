// The boundary between the event loop and a program's commands.
//
// Every command a program runs for an event (a menu item, a button, a field
// event) goes through its one EventGuard. A RuntimeError that escapes the
// outermost command is shown with the platform's run-time error message,
// the program's invariants are restored, and control returns to the event
// loop: the program goes on running. A command raised inside another one
// (a field's change event fired by a command that sets the field) runs in
// the same guard without a catch of its own, so its failure aborts the
// whole outer command and is reported once.
#pragma once

#include <functional>

#include "platform/Platform.h"

namespace orvanta::platform {

class EventGuard {
 public:
  // `restoreInvariants` runs after a failure has been reported, e.g. the
  // launcher changes back to its home directory.
  EventGuard(Platform& platform, std::function<void()> restoreInvariants);
  EventGuard(const EventGuard&) = delete;
  EventGuard& operator=(const EventGuard&) = delete;

  // Runs one command. Only a RuntimeError is caught, and only by the
  // outermost run; other exceptions pass through untouched.
  void run(const std::function<void()>& command);

  // True while a command runs.
  bool running() const noexcept { return depth_ > 0; }

 private:
  Platform& platform_;
  std::function<void()> restoreInvariants_;
  int depth_ = 0;
};

}  // namespace orvanta::platform
