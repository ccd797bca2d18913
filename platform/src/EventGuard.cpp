#include "platform/EventGuard.h"

#include <new>
#include <stdexcept>
#include <utility>

namespace orvanta::platform {

namespace {

class DepthScope {
 public:
  explicit DepthScope(int& depth) : depth_(depth) { ++depth_; }
  ~DepthScope() { --depth_; }
  DepthScope(const DepthScope&) = delete;
  DepthScope& operator=(const DepthScope&) = delete;

 private:
  int& depth_;
};

// A failure as the run-time error the user is shown.
RuntimeError asRuntimeError(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const RuntimeError& error) {
    return error;
  } catch (const std::bad_alloc&) {
    return RuntimeError(ErrorKind::OutOfMemory, "the command needed more memory than there is");
  } catch (const std::exception& error) {
    return RuntimeError(ErrorKind::InternalError, error.what());
  }
}

}  // namespace

EventGuard::EventGuard(Platform& platform, std::function<void()> restoreInvariants,
                       std::function<void()> endOfEvent)
    : platform_(platform),
      restoreInvariants_(std::move(restoreInvariants)),
      endOfEvent_(std::move(endOfEvent)) {}

void EventGuard::run(const std::function<void()>& command) {
  if (depth_ > 0) {
    // A nested event: nothing may unwind into the signal code that raised
    // it. The first failure is kept for the outer command.
    DepthScope scope(depth_);
    try {
      command();
    } catch (const RuntimeError&) {
      if (!nestedFailure_) nestedFailure_ = std::current_exception();
    } catch (const std::exception&) {
      if (!nestedFailure_) nestedFailure_ = std::current_exception();
    }
    return;
  }
  nestedFailure_ = nullptr;
  std::exception_ptr failure;
  try {
    DepthScope scope(depth_);
    command();
  } catch (const RuntimeError&) {
    failure = std::current_exception();
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  // A nested failure that no raise() passed on still fails the command.
  if (!failure) failure = std::exchange(nestedFailure_, nullptr);
  nestedFailure_ = nullptr;
  if (failure) fail(failure);
  endEvent();
}

void EventGuard::raise(const std::function<void()>& change) {
  change();
  if (nestedFailure_) std::rethrow_exception(std::exchange(nestedFailure_, nullptr));
}

void EventGuard::addToReport(std::string line) {
  addedLines_ += kLineBreak;
  addedLines_ += line;
}

void EventGuard::report(const std::exception_ptr& failure) {
  platform_.reportError(asRuntimeError(failure));
}

void EventGuard::fail(const std::exception_ptr& failure) {
  // The program's invariants come back first, so that the message can say
  // what the restore step found (and the user sees a program in order).
  // Restoring may fail in turn (the home folder was removed meanwhile);
  // that failure is shown too, and the program still goes on.
  addedLines_.clear();
  std::exception_ptr restoreFailure;
  if (restoreInvariants_) {
    try {
      DepthScope scope(depth_);
      restoreInvariants_();
    } catch (const RuntimeError&) {
      restoreFailure = std::current_exception();
    } catch (const std::exception&) {
      restoreFailure = std::current_exception();
    }
  }
  nestedFailure_ = nullptr;
  const RuntimeError original = asRuntimeError(failure);
  RuntimeError error = original;
  if (!addedLines_.empty())
    error = RuntimeError(error.kind(), error.detail() + addedLines_);
  addedLines_.clear();
  platform_.reportError(error);
  // The restore step may meet the same failure again (a file that could
  // not be written fails once more as it closes): one failure, one message.
  if (restoreFailure) {
    const RuntimeError again = asRuntimeError(restoreFailure);
    if (again.kind() != original.kind() || again.detail() != original.detail()) platform_.reportError(again);
  }
}

void EventGuard::endEvent() {
  if (!endOfEvent_) return;
  try {
    DepthScope scope(depth_);
    endOfEvent_();
  } catch (const RuntimeError&) {
    report(std::current_exception());
  } catch (const std::exception&) {
    report(std::current_exception());
  }
  nestedFailure_ = nullptr;
}

}  // namespace orvanta::platform
