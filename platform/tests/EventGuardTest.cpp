/*
 * Checks EventGuard against a ScriptedPlatform over a temporary drive C:, reading what it reported
 * from reportedErrors and the order of events from a log of steps. The cases show that a failing
 * command is reported once and the guard goes on, that the restore step runs before the report and
 * may add to it, that a failure inside raise stays at the inner run, that end-of-event work
 * follows each outermost command, and that failures in the restore or end steps are reported too.
 */
#include "platform/EventGuard.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "testsupport/TempFolder.h"
#include "platform/ScriptedPlatform.h"

namespace orvanta::platform {
namespace {

// Members are built in the order written: the folder before the platform that uses it, and the
// platform before the guard that reports to it.
class EventGuardTest : public ::testing::Test {
 protected:
  testsupport::TempFolder driveC_;
  ScriptedPlatform platform_{driveC_.path()};
  std::vector<std::string> steps_;
  EventGuard guard_{platform_, [this] { steps_.push_back("restore"); }};

  void fail(const std::string& detail) { throw RuntimeError(ErrorKind::TypeMismatch, detail); }
};

TEST_F(EventGuardTest, ReportsAFailureRestoresAndGoesOn) {
  guard_.run([&] {
    steps_.push_back("first");
    fail("Plunge");
    steps_.push_back("never");
  });
  guard_.run([&] { steps_.push_back("second"); });

  EXPECT_EQ(steps_, (std::vector<std::string>{"first", "restore", "second"}));
  ASSERT_EQ(platform_.reportedErrors.size(), 1u);
  EXPECT_EQ(platform_.reportedErrors[0].kind(), ErrorKind::TypeMismatch);
  EXPECT_EQ(platform_.reportedErrors[0].detail(), "Plunge");
  EXPECT_FALSE(guard_.running());
}

// The inner failure must not reach the catch inside raise's callback, yet after raise returns the
// outer command stops, so "outer continued" is never logged.
TEST_F(EventGuardTest, NestedFailureIsKeptAtItsBoundaryAndEndsTheOuterCommandOnce) {
  bool unwoundThroughRaiser = false;
  guard_.run([&] {
    steps_.push_back("outer");
    guard_.raise([&] {
      // Stands for Qt's signal code between the assignment and the change
      // event: no exception may pass through it.
      try {
        guard_.run([&] {
          EXPECT_TRUE(guard_.running());
          steps_.push_back("inner");
          fail("sumk");
        });
      } catch (...) {
        unwoundThroughRaiser = true;
      }
      steps_.push_back("signal code returned");
    });
    steps_.push_back("outer continued");
  });

  EXPECT_FALSE(unwoundThroughRaiser);
  EXPECT_EQ(steps_, (std::vector<std::string>{"outer", "inner", "signal code returned", "restore"}));
  ASSERT_EQ(platform_.reportedErrors.size(), 1u);
  EXPECT_EQ(platform_.reportedErrors[0].detail(), "sumk");
}

// Without raise, the nested run absorbs the failure and the outer command goes on, but the restore
// and the report still follow once, at its end.
TEST_F(EventGuardTest, NestedFailureWithoutRaiseStillFailsTheCommand) {
  guard_.run([&] {
    guard_.run([&] { fail("inner"); });
    steps_.push_back("outer continued");
  });
  EXPECT_EQ(steps_, (std::vector<std::string>{"outer continued", "restore"}));
  EXPECT_EQ(platform_.reportedErrors.size(), 1u);
}

// bad_alloc maps to OutOfMemory; other standard exceptions become InternalError with what() as the
// detail.
TEST_F(EventGuardTest, StandardExceptionsAreFailuresToo) {
  guard_.run([] { throw std::bad_alloc(); });
  guard_.run([] { throw std::length_error("vector too long"); });

  ASSERT_EQ(platform_.reportedErrors.size(), 2u);
  EXPECT_EQ(platform_.reportedErrors[0].kind(), ErrorKind::OutOfMemory);
  EXPECT_EQ(platform_.reportedErrors[1].kind(), ErrorKind::InternalError);
  EXPECT_EQ(platform_.reportedErrors[1].detail(), "vector too long");
  EXPECT_EQ(steps_, (std::vector<std::string>{"restore", "restore"}));
  EXPECT_FALSE(guard_.running());
}

TEST_F(EventGuardTest, EndOfEventRunsAfterEveryOutermostCommand) {
  EventGuard guard(platform_, [this] { steps_.push_back("restore"); }, [this] { steps_.push_back("end"); });
  guard.run([&] {
    steps_.push_back("ok");
    guard.run([&] { steps_.push_back("nested"); });
  });
  guard.run([&] { fail("bad"); });

  // End runs after the outer command only, not after the nested one, and after the restore step
  // when the command fails.
  EXPECT_EQ(steps_, (std::vector<std::string>{"ok", "nested", "end", "restore", "end"}));
}

TEST_F(EventGuardTest, TheRestoreStepRunsBeforeTheReportAndMayAddToIt) {
  // The restore step needs the guard's address, which exists only once the guard is built.
  EventGuard* self = nullptr;
  std::size_t reportsWhenRestoring = 0;
  EventGuard guard(platform_, [&] {
    reportsWhenRestoring = platform_.reportedErrors.size();
    self->addToReport("The output file \"out.txt\" is incomplete.");
  });
  self = &guard;
  guard.run([&] { fail("record 3"); });
  EXPECT_EQ(reportsWhenRestoring, 0u) << "restored before the message";
  guard.run([&] { fail("again"); });

  ASSERT_EQ(platform_.reportedErrors.size(), 2u);
  EXPECT_EQ(platform_.reportedErrors[0].detail(), "record 3\rThe output file \"out.txt\" is incomplete.");
  EXPECT_EQ(platform_.reportedErrors[1].detail(), "again\rThe output file \"out.txt\" is incomplete.");
}

TEST_F(EventGuardTest, AFailingEndOfEventIsReported) {
  EventGuard guard(platform_, {}, [this] { fail("disk full"); });
  guard.run([] {});
  ASSERT_EQ(platform_.reportedErrors.size(), 1u);
  EXPECT_EQ(platform_.reportedErrors[0].detail(), "disk full");
}

TEST_F(EventGuardTest, AFailingRestoreIsReportedToo) {
  // No such folder exists on the temporary drive, so the restore step itself throws PathNotFound.
  EventGuard guard(platform_, [this] { platform_.chDir("C:\\gone"); });
  guard.run([&] { fail("first"); });

  ASSERT_EQ(platform_.reportedErrors.size(), 2u);
  EXPECT_EQ(platform_.reportedErrors[1].kind(), ErrorKind::PathNotFound);
  EXPECT_FALSE(guard.running());
}

}  // namespace
}  // namespace orvanta::platform
