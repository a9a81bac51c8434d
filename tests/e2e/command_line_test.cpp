// The start-up's own words and its check of the X display, none of which needs
// a display that works.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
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

TEST(CommandLine, HelpAndVersionAnswerAndEndWithoutADisplay) {
  const std::string version = std::string("Windows Korvel ") + NKVL_VERSION + "\n";
  const struct {
    std::vector<std::string> args;
    bool help;
  } cases[] = {{{"--help"}, true}, {{"-o", "-t", "--help"}, true}, {{"--version"}, false}, {{"--version", "--help"}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Result r = RunProgram(c.args, {{"DISPLAY", ""}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    if (!c.help) {
      EXPECT_EQ(r.out, version);
      continue;
    }
    for (const char* word : {"Usage: nkvl", "-o ", "-t ", "--exit-after-unlock", "--version", "$NKVL_WINDIR",
                             "$XDG_CONFIG_HOME/windows-korvel", "~/.config/windows-korvel", "win.ini",
                             "[Windows-Korvel]", "DefaultPassword", "nkvlbmp.dat"})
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
               {"Qt's -display names no server", {}, {"-display", absent}, "-display"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = RunProgram(c.args, c.env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "more than one line:\n" << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
  }
}

}  // namespace
