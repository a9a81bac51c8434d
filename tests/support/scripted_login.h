// A lock window that takes the login password (--login-password), whose login
// helper is a shell script of the test's, found as the program finds it
// ($NKVL_LOGIN_CHECK), with the PAM service's file in the test's own directory.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/lock/login_password.h"
#include "platform/core/lock/policy.h"
#include "platform/win.h"
#include "support/temp_dir.h"
#include "support/test_window.h"

namespace nkvl_test {

class ScriptedLoginTest : public ::testing::Test {
 protected:
  // `script`: the helper's lines after "#!/bin/sh".
  void UseHelper(const std::string& script) {
    const std::string services = dir.file("pam.d");
    std::filesystem::create_directories(services);
    WriteFile(services + "/windows-korvel", "auth required pam_deny.so\n");
    helper = dir.file("helper");
    WriteFile(helper, "#!/bin/sh\n" + script);
    ::chmod(helper.c_str(), 0700);
    ::setenv("NKVL_LOGIN_CHECK", helper.c_str(), 1);
    ::setenv("PAM_WRAPPER", "1", 1);
    ::setenv("PAM_WRAPPER_SERVICE_DIR", services.c_str(), 1);
    platform::ResetLoginPassword();
    platform::UseLoginPassword();
    ASSERT_FALSE(platform::LockRefusal()) << *platform::LockRefusal();
    lock = MakeTestWindow(1024, 768, WS_EX_TOPMOST);
    ShowWindow(lock, SW_RESTORE);
  }
  void TearDown() override {
    DestroyWindow(lock);
    platform::ResetLoginPassword();
    platform::ResetLockPolicy();
    for (const char* name : {"NKVL_LOGIN_CHECK", "PAM_WRAPPER", "PAM_WRAPPER_SERVICE_DIR"}) ::unsetenv(name);
  }

  TempDir dir;
  std::string helper;
  HWND lock = nullptr;
};

}  // namespace nkvl_test
