// unexpected_modal_default.cc - compiled into every test program: each test starts under the unexpected-modal
// watch, so a dialog, message box, file dialog or popup menu that nobody answers fails the test at once with its
// caption and contents instead of hanging it until the test runner gives up.
#include <gtest/gtest.h>

#include "testkit/automation_guard.h"

namespace testkit {
namespace {

class UnexpectedModalDefault : public ::testing::EmptyTestEventListener {
  // Set again for each test: a test may have changed or dropped the watch.
  void OnTestStart(const ::testing::TestInfo&) override { FailOnUnexpectedModal(); }
};

const bool kUnexpectedModalDefaultInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new UnexpectedModalDefault);
  return true;
}();

}  // namespace
}  // namespace testkit
