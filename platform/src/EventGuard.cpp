#include "platform/EventGuard.h"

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

}  // namespace

EventGuard::EventGuard(Platform& platform, std::function<void()> restoreInvariants)
    : platform_(platform), restoreInvariants_(std::move(restoreInvariants)) {}

void EventGuard::run(const std::function<void()>& command) {
  if (depth_ > 0) {
    DepthScope scope(depth_);
    command();
    return;
  }
  try {
    DepthScope scope(depth_);
    command();
  } catch (const RuntimeError& error) {
    platform_.reportError(error);
    // Restoring may fail in turn (the home folder was removed meanwhile);
    // that failure is shown too, and the program still goes on.
    try {
      DepthScope scope(depth_);
      if (restoreInvariants_) restoreInvariants_();
    } catch (const RuntimeError& restoreError) {
      platform_.reportError(restoreError);
    }
  }
}

}  // namespace orvanta::platform
