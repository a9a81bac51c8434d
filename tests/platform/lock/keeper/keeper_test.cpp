// The keeper's own reading of what the program reads too: the lock's rule for the
// typed text (the keeper unlocks on it once the program has stopped, so it must
// open on exactly what the program's lock opens on), and whether a command line
// locks at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/profile_keys.h"
#include "platform/core/kernel/profile.h"
#include "platform/core/lock/policy.h"
#include "platform/lock/keeper/start_look.h"
#include "platform/start/start_words.h"
#include "shell/NKVL.h"
#include "support/temp_dir.h"

extern "C" {
#include "platform/lock/keeper/typed_keys.h"
}

namespace {

TEST(KeeperRule, OpensOnExactlyWhatTheProgramsLockOpensOn) {
  const std::string longRun(120, 'a');
  const struct {
    const char* password;
    std::string typed;
  } rows[] = {
      {"kvl", "kvl\r"},
      {"kvl", "xxkvlyy\r"},                      // the password anywhere in the text
      {"kvl", "kv\r"},                           // too short
      {"kvl", "kvl\rkv\r"},                      // every Return empties the text
      {"kvl", "k\bvl\r"},                        // BackSpace is a character like any other
      {"kvl", longRun + "kvl\r"},                // the oldest characters dropped
      {"kvl", "kvl" + std::string(97, 'a') + "\r"},  // the password pushed out at 100
      {"kvl", "kvl" + std::string(96, 'a') + "\r"},  // still in
      {"", "\r"},                                // no password: Return alone
      {"", "abc\r"},
      {"\x83\x41", "\x83\x41\r"},                // a double-byte character
      {"kvl", "kvl"},                            // no Return: nothing yet
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("password '") + row.password + "', typed '" + row.typed + "'");
    char program[kTypedTextSize] = "";
    char keeper[TYPED_TEXT_SIZE] = "";
    for (std::size_t i = 0; i < row.typed.size(); ++i) {
      const char c = row.typed[i];
      const bool programOpens = TypeCharacter(program, static_cast<unsigned char>(c), row.password);
      const bool keeperOpens = typed_text_add(keeper, c, row.password);
      ASSERT_EQ(keeperOpens, programOpens) << "at byte " << i;
      ASSERT_STREQ(keeper, program) << "at byte " << i;
    }
  }
}

TEST(KeeperStart, LocksAtOnceOnlyWhereTheProgramWouldLock) {
  const struct {
    std::vector<const char*> words;
    bool locks;
    bool hide;
    bool seeThrough;
  } rows[] = {
      {{"-o"}, true, false, false},
      {{"-O"}, true, false, false},
      {{"/o"}, true, false, false},
      {{"-ot"}, true, false, false},  // the letter after the prefix only
      {{"-o", "-t"}, true, false, true},
      {{"--hide-desktop", "-o"}, true, true, false},
      {{"-o", "--exit-after-unlock", "--login-password"}, true, false, false},
      {{"-display", ":1", "-o"}, true, false, false},
      {{"--display", ":1", "-o"}, true, false, false},
      {{"-title=-x", "-o"}, true, false, false},
      {{}, false, false, false},
      {{"-t"}, false, false, true},
      {{"-title", "-o"}, false, false, false},  // a toolkit option's value
      {{"-o", "--help"}, false, false, false},
      {{"-o", "-h"}, false, false, false},
      {{"-o", "-?"}, false, false, false},
      {{"-o", "--version"}, false, false, false},
      {{"-o", "--exit-after"}, false, false, false},  // a usage error: nothing starts
      {{"-o", "-t", "--hide-desktop"}, false, true, true},
  };
  for (const auto& row : rows) {
    std::vector<char*> argv{const_cast<char*>("nkvl")};
    std::string shown;
    for (const char* w : row.words) {
      argv.push_back(const_cast<char*>(w));
      shown += std::string(w) + ' ';
    }
    argv.push_back(nullptr);
    SCOPED_TRACE(shown);
    bool hide = false, seeThrough = false;
    EXPECT_EQ(nkvl_start_locks_at_once(static_cast<int>(argv.size()) - 1, argv.data(), &hide, &seeThrough), row.locks);
    if (row.locks) {
      EXPECT_EQ(hide, row.hide);
      EXPECT_EQ(seeThrough, row.seeThrough);
    }
  }
}

std::string Ini() { return nkvl_test::TestWindowsDir() + "/win.ini"; }

std::function<void()> Holding(std::string text) {
  return [text] { nkvl_test::WriteFile(Ini(), text); };
}

std::string Section(const std::string& lines) { return "[Windows-Korvel]\n" + lines; }

// The keeper covers at once only where the program's start will hold the lock:
// its look at the settings must never pass what the program refuses (the other
// way round a lock only comes later, from the program).
TEST(KeeperLook, CoversAtOnceOnlyWhereTheProgramKeepsTheLock) {
  ASSERT_STREQ(NKVL_LOOK_SECTION, profile::kSection);
  ASSERT_STREQ(NKVL_LOOK_PASSWORD_KEY, profile::kPasswordKey);
  std::string manyKeys;
  for (int i = 0; i <= NKVL_LOOK_MAX_ENTRIES; ++i) manyKeys += "Key" + std::to_string(i) + "=x\n";
  const struct {
    const char* what;
    std::function<void()> setUp;
    bool looksSure;
    bool programRefuses;
  } rows[] = {
      {"no win.ini (a first start)", [] {}, true, false},
      {"an ASCII password", Holding(Section("DefaultPassword=secret1\n")), true, false},
      {"katakana of the kana layout", Holding(Section("DefaultPassword=\x83\x41\n")), true, false},
      {"99 bytes", Holding(Section("DefaultPassword=" + std::string(99, 'p') + "\n")), true, false},
      {"a byte-order mark, CRLF lines", Holding("\xEF\xBB\xBF[Windows-Korvel]\r\nDefaultPassword=a\r\n"), true, false},
      {"the key twice in another section",
       Holding("[Other]\nDefaultPassword=a\nDefaultPassword=b\n" + Section("DefaultPassword=x\n")), true, false},
      {"hiragana", Holding(Section("DefaultPassword=\x82\xA0\n")), false, true},
      {"a kanji", Holding(Section("DefaultPassword=\x8A\xBF\n")), false, true},
      {"100 bytes", Holding(Section("DefaultPassword=" + std::string(100, 'p') + "\n")), false, true},
      {"UTF-8 text", Holding(Section("DefaultPassword=caf\xC3\xA9\n")), false, true},
      {"a control character", Holding(Section("DefaultPassword=a\x1c\n")), false, true},
      {"the key twice", Holding(Section("DefaultPassword=a\nDefaultPassword=b\n")), false, true},
      {"the key in two parts of the section",
       Holding(Section("DefaultPassword=a\n[Other]\n[windows-korvel]\ndefaultpassword=b\n")), false, true},
      {"a colour's key twice", Holding(Section("ApplicationColor(0)=1\nApplicationColor(0)=2\n")), false, true},
      {"UTF-16", Holding(std::string("\xFF\xFE[\0W\0]\0", 8)), false, true},
      {"a directory", [] { std::filesystem::create_directory(Ini()); }, false, true},
      {"a FIFO", [] { mkfifo(Ini().c_str(), 0600); }, false, true},
      {"a link that leads nowhere", [] { std::filesystem::create_symlink("/nonexistent/win.ini", Ini()); }, false, true},
      {"larger than 1 MiB",
       [] {
         nkvl_test::WriteFile(Ini(), Section("DefaultPassword=a\n"));
         std::filesystem::resize_file(Ini(), (1u << 20) + 1);
       },
       false, true},
      {"more entries than the program writes", Holding(Section(manyKeys)), false, false},
  };
  WNDCLASS wc{};
  wc.lpfnWndProc = WNDPROC;
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.lpszClassName = MainWindow::szClassName;
  RegisterClass(&wc);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove_all(Ini());
    row.setUp();
    EXPECT_EQ(nkvl_start_look_holds(false), row.looksSure);
    platform::ForgetProfileReadFailure();
    {
      MainWindow w(0);
      EXPECT_EQ(platform::LockRefusal().has_value(), row.programRefuses) << platform::LockRefusal().value_or("");
    }
    SetLockRefusal(nullptr);
    std::filesystem::remove_all(Ini());
  }
}

// Without a Windows directory it can make, or under the login password without
// what checks it, the program decides.
TEST(KeeperLook, LeavesTheStartToTheProgramWhereItCannotSay) {
  const std::string blocked = nkvl_test::TestWindowsDir() + "/file";
  nkvl_test::WriteFile(blocked, "");
  setenv("NKVL_WINDIR", (blocked + "/windows").c_str(), 1);
  EXPECT_FALSE(nkvl_start_look_holds(false));
  setenv("NKVL_WINDIR", nkvl_test::TestWindowsDir().c_str(), 1);
  setenv("NKVL_LOGIN_CHECK", "/nonexistent/nkvl-login-check", 1);
  EXPECT_FALSE(nkvl_start_look_holds(true));
  EXPECT_TRUE(nkvl_start_look_holds(false));
  unsetenv("NKVL_LOGIN_CHECK");
  // Without HOME only the account database names the directory; asking it could
  // load name-service modules into the keeper before its cover.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  unsetenv("NKVL_WINDIR");
  unsetenv("HOME");
  EXPECT_FALSE(nkvl_start_look_holds(false));
  if (!home.empty()) setenv("HOME", home.c_str(), 1);
  setenv("NKVL_WINDIR", nkvl_test::TestWindowsDir().c_str(), 1);
}

}  // namespace
