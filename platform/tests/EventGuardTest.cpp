#include "platform/EventGuard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "testsupport/TempFolder.h"
#include "platform/ScriptedPlatform.h"

namespace orvanta::platform {
namespace {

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

TEST_F(EventGuardTest, NestedFailureAbortsTheOuterCommandAndIsReportedOnce) {
  guard_.run([&] {
    steps_.push_back("outer");
    guard_.run([&] {
      EXPECT_TRUE(guard_.running());
      steps_.push_back("inner");
      fail("sumk");
    });
    steps_.push_back("outer continued");
  });

  EXPECT_EQ(steps_, (std::vector<std::string>{"outer", "inner", "restore"}));
  EXPECT_EQ(platform_.reportedErrors.size(), 1u);
}

TEST_F(EventGuardTest, OtherExceptionsPassThroughUntouched) {
  EXPECT_THROW(guard_.run([] { throw std::logic_error("a bug"); }), std::logic_error);
  EXPECT_TRUE(steps_.empty());
  EXPECT_TRUE(platform_.reportedErrors.empty());
  EXPECT_FALSE(guard_.running());
}

TEST_F(EventGuardTest, AFailingRestoreIsReportedToo) {
  EventGuard guard(platform_, [this] { platform_.chDir("C:\\gone"); });
  guard.run([&] { fail("first"); });

  ASSERT_EQ(platform_.reportedErrors.size(), 2u);
  EXPECT_EQ(platform_.reportedErrors[1].kind(), ErrorKind::PathNotFound);
  EXPECT_FALSE(guard.running());
}

}  // namespace
}  // namespace orvanta::platform
