// The base of the tests that run a modal dialog on the headless back end: an owner
// window, and a person's input laid out in steps that run once the dialog is up.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "platform/headless/headless_backend.h"
#include "platform/win.h"
#include "support/test_window.h"

namespace nkvl_test {

class DialogTest : public ::testing::Test {
 public:
  void SetUp() override {
    owner = MakeTestWindow(640, 480);
    ASSERT_NE(owner, nullptr);
  }
  void TearDown() override { DestroyWindow(owner); }

  static platform::headless::HeadlessBackend& backend() { return platform::headless::Instance(); }

  // A step of the user's, given the topmost dialog. A step that fails closes that
  // dialog with 0 (cancel: a settings dialog writes nothing) and drops the steps
  // still laid out, or the modal loop would wait for ever; a failure from before
  // the step does not.
  void then(std::function<void(HWND)> step) {
    backend().then([step = std::move(step)] {
      const HWND dlg = backend().topDialog();
      if (!dlg) {
        backend().script.clear();
        FAIL() << "no dialog is up for this step";
      }
      const int before = Parts();
      step(dlg);
      if (FailedSince(before)) {
        backend().script.clear();
        EndDialog(dlg, 0);
      }
    });
  }

  HWND owner = nullptr;

 private:
  static const ::testing::TestResult& Result() {
    return *::testing::UnitTest::GetInstance()->current_test_info()->result();
  }
  static int Parts() { return Result().total_part_count(); }
  static bool FailedSince(int part) {
    for (int i = part; i < Parts(); ++i)
      if (Result().GetTestPartResult(i).failed()) return true;
    return false;
  }
};

}  // namespace nkvl_test
