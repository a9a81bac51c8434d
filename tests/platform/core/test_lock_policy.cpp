// A profile that cannot be read is no password: it is neither read as empty nor
// replaced, and locks are refused with a message naming it. The refusal itself,
// as the core applies it when a lock window is restored.
#include <fcntl.h>
#include <sched.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/kernel/codepage.h"
#include "platform/core/lock/policy.h"
#include "platform/core/process_state.h"
#include "platform/headless/headless_backend.h"
#include "platform/win.h"
#include "support/bounded.h"
#include "support/requires.h"
#include "support/temp_dir.h"
#include "support/test_window.h"

namespace {

using namespace std::chrono_literals;
using nkvl_test::ReadFile;
using nkvl_test::TestWindowsDir;
using nkvl_test::WriteFile;

std::string IniPath() { return TestWindowsDir() + "/win.ini"; }

// The process runs as 54321, an id no account has: set by root, or mapped in a
// user namespace of its own (the process must have one thread, as after a fork).
constexpr int kNoSuchUser = 99;
bool BecomeUserWithoutAccount() {
  constexpr uid_t kId = 54321;
  if (geteuid() == 0) return setuid(kId) == 0;
  const uid_t outside = geteuid();
  if (unshare(CLONE_NEWUSER) != 0) return false;
  const std::string map = std::to_string(kId) + " " + std::to_string(outside) + " 1";
  const int fd = open("/proc/self/uid_map", O_WRONLY | O_CLOEXEC);
  const bool mapped = fd >= 0 && write(fd, map.data(), map.size()) == static_cast<ssize_t>(map.size());
  if (fd >= 0) close(fd);
  return mapped && getuid() == kId;
}

// The refusal as the user reads it.
std::string Refusal() { return platform::Cp932ToUtf8(platform::LockRefusal().value_or("")); }

std::string Unreadable(const std::string& path, const std::string& reason) {
  return "設定ファイル " + path + " を読み込めません(" + reason + ")。直してから起動し直すまで、画面はロックしません。";
}

// What a test compares before and after: a file's kind, identity, size and time,
// and a small file's bytes.
std::string Fingerprint(const std::string& path) {
  struct stat st{};
  if (lstat(path.c_str(), &st) != 0) return "missing";
  std::string print = std::to_string(st.st_mode) + "/" + std::to_string(st.st_ino) + "/" + std::to_string(st.st_size) +
                      "/" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  if (S_ISREG(st.st_mode) && st.st_size < (1 << 22)) print += "/" + ReadFile(path);
  return print;
}

void Sparse(const std::string& path, off_t size) {
  WriteFile(path, "[Windows-Korvel]\nDefaultPassword=secret\n");
  ASSERT_EQ(truncate(path.c_str(), size), 0);
}

// The checks of one unreadable profile, run in a child that may not hang: the
// value reads as the default, nothing is written, the refusal names the file.
// Gives which check failed.
int CheckUnreadable(const std::string& expectedRefusal) {
  char value[64];
  GetProfileString("Windows-Korvel", "DefaultPassword", "<default>", value, sizeof value);
  if (std::strcmp(value, "<default>") != 0) return 1;
  if (WriteProfileString("Windows-Korvel", "DefaultPassword", "")) return 2;
  if (Refusal() != expectedRefusal) return 3;
  return 0;
}

TEST(UnreadableProfile, IsNeitherReadNorReplacedAndRefusesLocks) {
  const std::string notRegular = "通常のファイルではありません";
  const struct {
    const char* name;
    std::function<void()> make;
    std::string reason;
  } cases[] = {
      {"a directory", [] { ASSERT_EQ(mkdir(IniPath().c_str(), 0700), 0); }, notRegular},
      {"a FIFO", [] { ASSERT_EQ(mkfifo(IniPath().c_str(), 0600), 0); }, notRegular},
      {"a dangling link", [] { ASSERT_EQ(symlink("/nonexistent/win.ini", IniPath().c_str()), 0); }, notRegular},
      {"a looping link", [] { ASSERT_EQ(symlink("win.ini", IniPath().c_str()), 0); }, notRegular},
      {"a link to a device", [] { ASSERT_EQ(symlink("/dev/zero", IniPath().c_str()), 0); }, notRegular},
      {"one byte over 1 MiB", [] { Sparse(IniPath(), (1 << 20) + 1); }, "1 MB を超えています"},
      {"50 MB", [] { Sparse(IniPath(), 50 << 20); }, "1 MB を超えています"},
      {"a sparse 2 GB file", [] { Sparse(IniPath(), off_t{2} << 30); }, "1 MB を超えています"},
      // Reading a process's memory at address 0 fails: an I/O error on a regular file.
      {"an I/O error", [] { ASSERT_EQ(symlink("/proc/self/mem", IniPath().c_str()), 0); }, "読み込みエラーです"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(IniPath());
    c.make();
    const std::string before = Fingerprint(IniPath());
    const std::string expected = Unreadable(IniPath(), c.reason);
    EXPECT_EQ(nkvl_test::RunWithin(20s, [&] { return CheckUnreadable(expected); }), 0);
    EXPECT_EQ(Fingerprint(IniPath()), before) << "the file was changed";
    EXPECT_FALSE(std::filesystem::exists(IniPath() + ".tmp"));
  }
}

TEST(UnreadableProfile, WithoutReadPermission) {
  WriteFile(IniPath(), "[Windows-Korvel]\nDefaultPassword=secret\n");
  ASSERT_EQ(chmod(IniPath().c_str(), 0), 0);
  const std::string before = Fingerprint(IniPath());
  const std::string expected = Unreadable(IniPath(), "読み取りが許可されていません");
  EXPECT_EQ(nkvl_test::RunWithin(20s,
                                 [&] {
                                   // Permissions do not stop root: read as nobody then.
                                   if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 9;
                                   return CheckUnreadable(expected);
                                 }),
            0);
  EXPECT_EQ(Fingerprint(IniPath()), before);
}

TEST(UnreadableProfile, AWindowsDirectoryThatCannotBeMadeOrNamed) {
  const std::string plain = nkvl_test::TestWorkDir() + "/plain-file";
  WriteFile(plain, "x");
  setenv("NKVL_WINDIR", (plain + "/sub").c_str(), 1);
  EXPECT_EQ(CheckUnreadable("Windows ディレクトリ " + plain +
                            "/sub を作成できません。直してから起動し直すまで、画面はロックしません。"),
            0);
  EXPECT_EQ(ReadFile(plain), "x");

  const std::optional<int> noAccount = nkvl_test::RunWithin(20s, [] {
    platform::ResetProcessState();
    for (const char* v : {"NKVL_WINDIR", "XDG_CONFIG_HOME", "HOME"}) unsetenv(v);
    if (!BecomeUserWithoutAccount()) return kNoSuchUser;
    return CheckUnreadable(
        "Windows ディレクトリが決まりません(HOME が設定されていません)。"
        "設定してから起動し直すまで、画面はロックしません。");
  });
  NKVL_REQUIRE(noAccount != kNoSuchUser,
               "needs a user id without an account: root, or a user namespace (unshare) of one's own");
  EXPECT_EQ(noAccount, 0);
}

TEST(UnreadableProfile, TheRefusalStandsForTheRunAndAReadableProfileHasNone) {
  // A missing file and a file of exactly 1 MiB are readable: no refusal.
  char value[16];
  GetProfileString("Windows-Korvel", "DefaultPassword", "", value, sizeof value);
  EXPECT_EQ(Refusal(), "");
  const std::string head = "[Windows-Korvel]\nDefaultPassword=pw\n;";
  WriteFile(IniPath(), head + std::string((1 << 20) - head.size() - 1, 'x') + "\n");
  ASSERT_EQ(std::filesystem::file_size(IniPath()), 1u << 20);
  GetProfileString("Windows-Korvel", "DefaultPassword", "", value, sizeof value);
  EXPECT_STREQ(value, "pw");
  EXPECT_EQ(Refusal(), "");
  // A write that would make it unreadable is refused.
  EXPECT_FALSE(WriteProfileString("Windows-Korvel", "More", "x"));

  // Once a read failed, what was read then may be a stand-in: mending the file
  // does not make the values already read right.
  std::filesystem::remove(IniPath());
  ASSERT_EQ(mkdir(IniPath().c_str(), 0700), 0);
  GetProfileString("Windows-Korvel", "DefaultPassword", "", value, sizeof value);
  ASSERT_NE(Refusal(), "");
  std::filesystem::remove(IniPath());
  WriteFile(IniPath(), "[Windows-Korvel]\nDefaultPassword=pw\n");
  GetProfileString("Windows-Korvel", "DefaultPassword", "", value, sizeof value);
  EXPECT_EQ(Refusal(), Unreadable(IniPath(), "通常のファイルではありません"));
  // Nor is anything written back: it might be such a stand-in.
  EXPECT_FALSE(WriteProfileString("Windows-Korvel", "ApplicationColor(0)", "255,136,0"));
  EXPECT_EQ(ReadFile(IniPath()), "[Windows-Korvel]\nDefaultPassword=pw\n");
}

TEST(LockPolicy, ARefusedLockStaysAnIconAndSaysWhy) {
  auto& backend = platform::headless::Instance();
  HWND lock = nkvl_test::MakeTestWindow(backend.desktop.right, backend.desktop.bottom, WS_EX_TOPMOST);
  HWND small = nkvl_test::MakeTestWindow(100, 100, WS_EX_TOPMOST);
  HWND plain = nkvl_test::MakeTestWindow(backend.desktop.right, backend.desktop.bottom);
  ASSERT_TRUE(lock && small && plain);
  for (HWND h : {lock, small, plain}) ShowWindow(h, SW_SHOWMINIMIZED);

  // The icon's double click: a system command through the queue.
  const auto restoreFromIcon = [](HWND h) {
    PostMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    DispatchMessage(&msg);
  };
  SetLockRefusal("\x83p\x83X\x83\x8F\x81[\x83h");  // パスワード
  restoreFromIcon(lock);
  EXPECT_TRUE(IsIconic(lock));
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0].text, "パスワード");
  EXPECT_EQ(backend.boxes[0].caption, "Windows Korvel");  // the program's title
  EXPECT_EQ(backend.boxes[0].owner, lock);
  EXPECT_EQ(backend.boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONHAND));
  restoreFromIcon(lock);
  EXPECT_TRUE(IsIconic(lock));
  EXPECT_EQ(backend.boxes.size(), 2u);

  // Windows that are no lock restore as always.
  ShowWindow(small, SW_RESTORE);
  ShowWindow(plain, SW_RESTORE);
  EXPECT_FALSE(IsIconic(small));
  EXPECT_FALSE(IsIconic(plain));
  EXPECT_EQ(backend.boxes.size(), 2u);

  SetLockRefusal(nullptr);
  EXPECT_EQ(Refusal(), "");
  ShowWindow(lock, SW_RESTORE);
  EXPECT_FALSE(IsIconic(lock));
  EXPECT_EQ(backend.boxes.size(), 2u);
  for (HWND h : {lock, small, plain}) DestroyWindow(h);
}

TEST(LockPolicy, TheProfileReasonComesBeforeTheProgramsAndOutlivesItsClearing) {
  SetLockRefusal("program");
  ASSERT_EQ(mkdir(IniPath().c_str(), 0700), 0);
  char value[8];
  GetProfileString("S", "K", "", value, sizeof value);
  const std::string profile = Unreadable(IniPath(), "通常のファイルではありません");
  EXPECT_EQ(Refusal(), profile);
  SetLockRefusal(nullptr);
  EXPECT_EQ(Refusal(), profile);
}

}  // namespace
