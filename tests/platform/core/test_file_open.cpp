// The program's file open: code page 932 names, regular files only, never a wait.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/win.h"
#include "support/bounded.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using nkvl_test::ReadFile;
using nkvl_test::TestWorkDir;
using nkvl_test::WriteFile;

TEST(OpenRegularFile, OpensOnlyRegularFilesAndNeverWaits) {
  const std::string dir = TestWorkDir();
  WriteFile(dir + "/file", "bytes");
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir + "/dir").c_str(), 0700), 0);
  ASSERT_EQ(symlink("/dev/zero", (dir + "/device").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir + "/dangling").c_str()), 0);
  struct Case {
    std::string name;
    const char* mode;
    int error;  // 0: opens
  };
  const Case cases[] = {
      {"file", "rb", 0},         {"file", "r+b", 0},       {"fifo", "rb", EINVAL},     {"fifo", "wb", ENXIO},
      {"fifo", "r+b", EINVAL},   {"dir", "rb", EINVAL},    {"device", "rb", EINVAL},   {"device", "wb", EINVAL},
      {"missing", "rb", ENOENT}, {"dangling", "rb", ENOENT}, {"file", "wbx", EEXIST}, {"fifo", "wbx", EEXIST},
      {"dangling", "wbx", EEXIST}, {"new", "wbx", 0},      {"file", "q", EINVAL},      {"file", "rx", EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.mode);
    const std::string path = dir + "/" + c.name;
    const std::optional<int> result = nkvl_test::RunWithin(10s, [&] {
      errno = 0;
      FILE* f = OpenRegularFile(path.c_str(), c.mode);
      const int error = f ? 0 : errno;
      if (f) std::fclose(f);
      return error;
    });
    EXPECT_EQ(result, c.error);
  }
  EXPECT_EQ(ReadFile(dir + "/file"), "bytes") << "no open changed it";
  struct stat st{};
  EXPECT_EQ(stat((dir + "/new").c_str(), &st), 0);

  // A stream that reads and writes as fopen's would.
  FILE* f = OpenRegularFile((dir + "/file").c_str(), "wb");
  ASSERT_TRUE(f);
  std::fputs("new", f);
  std::fclose(f);
  f = OpenRegularFile((dir + "/file").c_str(), "rb");
  ASSERT_TRUE(f);
  char buf[8] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 3u);
  std::fclose(f);
  EXPECT_STREQ(buf, "new");
}

TEST(OpenRegularFile, TakesTheProgramsNamesAndTheDirectoriesAreGivenSo) {
  // 設定 and é: the program writes the one in code page 932, the other as an escape.
  const std::string native = TestWorkDir() + "/設定 é";
  const std::string cp932 = TestWorkDir() + "/\x90\xDD\x92\xE8 \xFD" "C3\xFD" "A9";
  ASSERT_EQ(mkdir(native.c_str(), 0700), 0);
  FILE* f = OpenRegularFile((cp932 + "/\x83t\x83@\x83" "C\x83\x8B").c_str(), "wbx");  // ファイル
  ASSERT_TRUE(f);
  std::fclose(f);
  EXPECT_TRUE(std::filesystem::exists(native + "/ファイル"));
  EXPECT_EQ(OpenRegularFile((TestWorkDir() + "/\x80").c_str(), "wb"), nullptr) << "a name that is no code page 932";
  EXPECT_EQ(errno, ENOENT);

  ASSERT_EQ(chdir(native.c_str()), 0);
  char buf[1024];
  EXPECT_EQ(GetCurrentDirectory(sizeof buf, buf), cp932.size());
  EXPECT_EQ(std::string(buf), cp932);
  setenv("NKVL_WINDIR", native.c_str(), 1);
  EXPECT_EQ(GetWindowsDirectory(buf, sizeof buf), cp932.size());
  EXPECT_EQ(std::string(buf), cp932);
  // Too small a buffer: the size needed, and never half a character.
  const auto cut = static_cast<UINT>(TestWorkDir().size() + 3);  // room up to the middle of 設
  EXPECT_EQ(GetCurrentDirectory(cut, buf), cp932.size() + 1);
  EXPECT_EQ(std::string(buf), TestWorkDir() + "/");

  // The profile lives in that directory, and its values come back as written.
  EXPECT_TRUE(WriteProfileString("S", "Path", (cp932 + "/x").c_str()));
  EXPECT_NE(ReadFile(native + "/win.ini").find(cp932 + "/x"), std::string::npos);
  EXPECT_EQ(GetProfileString("S", "Path", "", buf, sizeof buf), static_cast<int>(cp932.size() + 2));
}

}  // namespace
