// The keeper's own reading of what the program reads too: the lock's rule for the
// typed text (the keeper unlocks on it once the program has stopped, so it must
// open on exactly what the program's lock opens on), and whether a command line
// locks at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/start/start_words.h"
#include "shell/NKVL.h"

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

}  // namespace
