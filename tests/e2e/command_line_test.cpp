// The start-up's own words and its check of the X display, none of which needs
// a display that works.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "child_process.h"
#include "nkvl_version.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

struct Result {
  int status = -1;  // 128 + the signal for a program killed by one
  std::string out, err;
};

Result RunProgram(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
  const std::string out = nkvl_test::TestWorkDir() + "/stdout", err = nkvl_test::TestWorkDir() + "/stderr";
  Result r;
  {
    e2e::ChildProcess p(NKVL_PROGRAM, env, args, {out, err});
    r.status = p.waitForExit(10s).value_or(-1);
  }
  r.out = nkvl_test::ReadFile(out);
  r.err = nkvl_test::ReadFile(err);
  return r;
}

// The terminal's language unset: English, whatever the machine's own.
const std::map<std::string, std::string> kEnglishTerminal = {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "C"}};

std::map<std::string, std::string> With(std::map<std::string, std::string> env,
                                        const std::map<std::string, std::string>& more) {
  for (const auto& [name, value] : more) env[name] = value;
  return env;
}

// The names in a directory, but the captured output of RunProgram.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "stdout" && name != "stderr") names.push_back(name);
  }
  return names;
}

TEST(CommandLine, HelpAndVersionAnswerAndEndWithoutADisplay) {
  const std::string version = std::string("Windows Korvel ") + NKVL_VERSION + "\n";
  const struct {
    std::vector<std::string> args;
    bool help;
  } cases[] = {{{"--help"}, true},      {{"-h"}, true},         {{"-?"}, true},
               {{"-o", "-t", "--help"}, true}, {{"--version"}, false}, {{"--version", "--help"}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Result r = RunProgram(c.args, With(kEnglishTerminal, {{"DISPLAY", ""}}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    if (!c.help) {
      EXPECT_EQ(r.out, version);
      continue;
    }
    for (const char* word : {"Usage: nkvl", "-o ", "-t ", "--hide-desktop", "--exit-after-unlock", "--version",
                             "as it was when it", "live desktop", "--transfer-sleep-lock", "$NKVL_WINDIR",
                             "$XDG_CONFIG_HOME/windows-korvel", "~/.config/windows-korvel", "win.ini",
                             "[Windows-Korvel]", "DefaultPassword", "nkvlbmp.dat", "win.ini.lock", "kill -TERM",
                             "255"})
      EXPECT_NE(r.out.find(word), std::string::npos) << word << " is not in\n" << r.out;
  }
}

TEST(CommandLine, WithoutADisplayOneLineSaysWhereItsNameCameFromAndTheExitCodeIsOne) {
  const std::string absent = ":4711";
  struct stat st;
  ASSERT_NE(stat("/tmp/.X11-unix/X4711", &st), 0) << "display :4711 exists here";
  const struct {
    const char* name;
    std::map<std::string, std::string> env;
    std::vector<std::string> args;
    const char* named;  // where the message says the name came from
  } cases[] = {{"DISPLAY empty", {{"DISPLAY", ""}}, {}, "DISPLAY"},
               {"DISPLAY names no server", {{"DISPLAY", absent}}, {"-o"}, "DISPLAY"},
               {"Qt's -display names no server", {}, {"-display", absent}, "-display"},
               // Qt's options and their values are no program letters: no -t meets
               // --hide-desktop here, and the start goes on to the display.
               {"Qt's options with /t words", {{"DISPLAY", absent}},
                {"-qwindowtitle", "/t", "-stylesheet=/tmp/a.qss", "-title", "-t", "--hide-desktop"}, "DISPLAY"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = RunProgram(c.args, With(kEnglishTerminal, c.env));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "more than one line:\n" << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
  }
}

// A mistyped word of an auto-lock line must not start a lock that behaves
// otherwise (one that stays after the unlock): refused before anything starts,
// on a display that works.
TEST(CommandLine, AnUnknownLongOptionOrAContradictionIsAUsageErrorThatStartsNothing) {
  const struct {
    std::vector<std::string> args;
    const char* named;  // what the first line names
  } cases[] = {{{"-o", "--exit-after-unlok"}, "unknown option '--exit-after-unlok'"},
               {{"--bogus"}, "unknown option '--bogus'"},
               {{"--hide-desktop=yes"}, "unknown option '--hide-desktop=yes'"},
               {{"--o"}, "unknown option '--o'"},
               {{"--"}, "unknown option '--'"},
               {{"-display", "--whatever", "--helpp"}, "unknown option '--helpp'"},
               {{"--hide-desktop", "-o", "-t"}, "-t and --hide-desktop"},
               {{"/T", "--hide-desktop"}, "-t and --hide-desktop"},
               {{"--hide-desktop", "-T"}, "-t and --hide-desktop"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Result r = RunProgram(c.args, kEnglishTerminal);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(std::string("nkvl: ") + c.named, 0), 0) << r.err;
    EXPECT_NE(r.err.find("Usage: nkvl"), std::string::npos) << r.err;
    EXPECT_EQ(FilesIn(nkvl_test::TestWindowsDir()), std::vector<std::string>());
    EXPECT_EQ(FilesIn(nkvl_test::TestWorkDir()), std::vector<std::string>());
  }
}

// Only the whole word is an option: every abbreviation of each long option (the
// shortest ones fit more than one), and near misses of it (another case, an
// underscore, a letter more, a value), are refused as unknown.
TEST(CommandLine, AbbreviationsAndNearMissesOfEachLongOptionAreUsageErrors) {
  std::vector<std::string> words;
  for (const std::string option :
       {"--help", "--version", "--hide-desktop", "--exit-after-unlock", "--display"}) {
    for (std::size_t n = 3; n < option.size(); ++n) words.push_back(option.substr(0, n));
    std::string upper = option, underscore = option;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (std::size_t i = 2; i < underscore.size(); ++i)
      if (underscore[i] == '-') underscore[i] = '_';
    words.insert(words.end(), {upper, option + "s", option + "="});
    if (underscore != option) words.push_back(underscore);
  }
  for (const std::string& word : words) {
    SCOPED_TRACE(word);
    // Without a display: a word taken for an option goes on to say there is none (1).
    const Result r = RunProgram({word, "x"}, With(kEnglishTerminal, {{"DISPLAY", ""}}));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("nkvl: unknown option '" + word + "'", 0), 0) << r.err;
    EXPECT_EQ(FilesIn(nkvl_test::TestWindowsDir()), std::vector<std::string>());
  }
}

// The terminal's language is the one the locale asks for messages; the program's
// own windows are Japanese whatever it is.
TEST(CommandLine, MessagesInTheTerminalAreEnglishUnlessTheLocaleAsksForJapanese) {
  const struct {
    std::map<std::string, std::string> locale;
    bool japanese;
  } locales[] = {{{{"LANG", "C"}}, false},
                 {{{"LANG", "ja_JP.UTF-8"}}, true},
                 {{{"LANG", "en_GB.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, true},
                 {{{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", "C"}}, false},
                 {{{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, false}};
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    int status;
    const char* english;
    const char* japanese;
  } messages[] = {{"usage error", {"--bogus"}, {}, 2, "nkvl: unknown option '--bogus'\nUsage: nkvl",
                   "nkvl: 不明なオプション '--bogus'\n使い方: nkvl"},
                  {"no display", {}, {{"DISPLAY", ""}}, 1, "nkvl: no X display: DISPLAY is not set\n",
                   "nkvl: X ディスプレイがありません: DISPLAY が設定されていません\n"}};
  for (const auto& l : locales) {
    for (const auto& m : messages) {
      SCOPED_TRACE(testing::PrintToString(l.locale) + " " + m.name);
      const Result r = RunProgram(m.args, With(With(kEnglishTerminal, l.locale), m.env));
      EXPECT_EQ(r.status, m.status);
      EXPECT_EQ(r.err.rfind(l.japanese ? m.japanese : m.english, 0), 0) << r.err;
    }
  }
}

}  // namespace
