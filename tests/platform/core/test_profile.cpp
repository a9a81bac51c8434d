/*
 * Runs GetProfileString and WriteProfileString against a real win.ini in the test's Windows
 * directory. Most tests are tables: WriteFile puts exact bytes in place, the profile calls read or
 * change them, and ReadFile compares the whole file, so a stray change anywhere shows. Others make
 * a write fail, kill the writer or run two at once, in child processes where a limit or a signal
 * would hurt the test itself. The layer remembers a failed read and then refuses writes, so a case
 * that causes one must clear that memory or come last.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/kernel/profile.h"
#include "platform/core/lock/policy.h"
#include "platform/kernel.h"
#include "support/requires.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace {

using namespace std::string_literals;
using nkvl_test::ReadFile;
using nkvl_test::TestWindowsDir;
using nkvl_test::WriteFile;

std::string IniPath() { return TestWindowsDir() + "/win.ini"; }

// Reads one value and checks that the returned count is the text's length without its end mark.
// The '#' filling makes a missing end mark show: strlen then runs on into the filling and differs
// from the count. Not usable for a null section or key, whose result has NULs between the names.
std::string Get(const char* section, const char* key, const char* def = "<default>", int size = 100) {
  std::string buf(static_cast<std::size_t>(size), '#');
  const int n = GetProfileString(section, key, def, buf.data(), size);
  EXPECT_EQ(static_cast<std::size_t>(n), std::strlen(buf.c_str()));
  return buf.substr(0, static_cast<std::size_t>(n));
}

// The mask keeps the permission bits and drops the file type. If stat fails, the test is marked
// failed and the result is 0.
mode_t FileMode(const std::string& path) {
  struct stat st{};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Runs `body` in a child process and gives its exit status.
template <typename F>
int InChild(F body) {
  // The child leaves through _exit, so it runs none of the parent's exit handlers and does not
  // flush output buffers copied by the fork. An EXPECT inside `body` would be lost with the child;
  // the verdict has to be its return value, 0 to 255. A child ended by a signal gives -1.
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The last two keys differ only in their second bytes, 0x41 and 0x61, which alone would be 'A' and
// 'a': folding case byte by byte would make them one key. DefaultPassword stands in two sections,
// so a search that ignores the section is caught.
const std::string kSample =
    "; Windows settings\n"
    "[Windows-Korvel]\n"
    "DefaultPassword=secret\n"
    "  FieldPatternFile  =  /tmp/a b/nkvlbmp.dat \t\n"
    "ApplicationColor(0)=255,136,0\n"
    "Empty=\n"
    "; Hidden=1\n"
    "\n"
    "[Other]\n"
    "DefaultPassword=other\n"
    "[\x83\x5D]\n"  // a section name whose trail byte is ']'
    "\x83\x41=upper\n"
    "\x83\x61=lower\n";

TEST(Profile, ReadsWithWindowsSemantics) {
  WriteFile(IniPath(), kSample);
  struct Case {
    const char* section;
    const char* key;
    std::string expected;
  };
  // Case and outer blanks do not count in the names asked for. A key that is there with nothing
  // after its '=' gives an empty text, not the default; a key behind ';' is not there at all.
  const Case cases[] = {
      {"Windows-Korvel", "DefaultPassword", "secret"},
      {"windows-KORVEL", "defaultpassword", "secret"},
      {"  Windows-Korvel\t", " DefaultPassword ", "secret"},
      {"Windows-Korvel", "FieldPatternFile", "/tmp/a b/nkvlbmp.dat"},
      {"Windows-Korvel", "ApplicationColor(0)", "255,136,0"},
      {"Windows-Korvel", "Empty", ""},
      {"Windows-Korvel", "Hidden", "<default>"},
      {"Windows-Korvel", "Missing", "<default>"},
      {"Missing", "DefaultPassword", "<default>"},
      {"Other", "DefaultPassword", "other"},
      {"\x83\x5D", "\x83\x61", "lower"},  // double-byte names are not case-folded
      {"\x83\x5D", "\x83\x41", "upper"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(Get(c.section, c.key), c.expected);
  }
  // A null default counts as an empty one.
  EXPECT_EQ(Get("Windows-Korvel", "Missing", nullptr), "");
}

TEST(Profile, NoFileGivesTheDefault) {
  EXPECT_EQ(Get("Windows-Korvel", "DefaultPassword", "pw"), "pw");
  // Reading must not create the file.
  EXPECT_FALSE(Exists(IniPath()));
}

TEST(Profile, CopiesStayInsideTheBuffer) {
  WriteFile(IniPath(), "[S]\nA=secret\nJ=\x83\x70\x83\x58\n");
  // The size includes the end mark: 4 bytes hold "sec" and a NUL, 1 byte holds the NUL alone. A
  // default is cut by the same rule.
  EXPECT_EQ(Get("S", "A", "", 4), "sec");
  EXPECT_EQ(Get("S", "A", "", 1), "");
  EXPECT_EQ(Get("S", "Missing", "default", 3), "de");
  EXPECT_EQ(Get("S", "J", "", 4), "\x83\x70");  // never half a double-byte character

  char buf[8];
  // With a size of 0 or less not even an end mark may be written, so all eight bytes must stay
  // '#'.
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(GetProfileString("S", "A", "", buf, 0), 0);
  EXPECT_EQ(GetProfileString("S", "A", "", buf, -5), 0);
  EXPECT_EQ(std::string(buf, sizeof buf), "########");
  // Starting at the second byte leaves a '#' on both sides: four bytes are written, "sec" and the
  // NUL, and the ones before and after must survive.
  EXPECT_EQ(GetProfileString("S", "A", "", buf + 1, 4), 3);
  EXPECT_EQ(std::string(buf, sizeof buf), "#sec\0###"s);
}

TEST(Profile, NullKeyListsTheKeysAndNullSectionTheSections) {
  WriteFile(IniPath(), kSample);
  char buf[100];
  int n = GetProfileString("other", nullptr, "", buf, sizeof buf);
  // Each name ends with a NUL and the list with one more, which the count leaves out: 15 letters
  // and their NUL give 16, so n + 1 bytes are compared to see the last one too.
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n) + 1), "DefaultPassword\0\0"s);
  // DefaultPassword and its NUL take 16 of the 30 bytes. FieldPatternFile would need 17 more, so
  // it is left out whole instead of being cut.
  n = GetProfileString("Windows-Korvel", nullptr, "", buf, 30);  // only whole names that fit
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n) + 1), "DefaultPassword\0\0"s);
  n = GetProfileString(nullptr, nullptr, "", buf, sizeof buf);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n) + 1), "Windows-Korvel\0Other\0\x83\x5D\0\0"s);
}

TEST(Profile, WritesChangeOnlyTheirLine) {
  struct Case {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  };
  // A replaced line keeps everything up to its value, so "  Key = old  " becomes "  Key = new". A
  // new key goes after the last line of its section that is not blank, which keeps the blank lines
  // before the next header. Deletes take every match: "a=dup" goes along with "A=1", and "[s]"
  // along with "[S]".
  const Case cases[] = {
      {"replace keeps the line's place, key spelling and the other bytes",
       "; c\r\n[S]\r\n  Key = old  \r\nB=2\r\n\r\n[T]\r\nKey=t\r\n", "s", "KEY", "new",
       "; c\r\n[S]\r\n  Key = new\r\nB=2\r\n\r\n[T]\r\nKey=t\r\n"},
      {"new key at the end of its section", "[S]\nA=1\n; note\n\n[T]\nX=1\n", "S", "B", "2",
       "[S]\nA=1\n; note\nB=2\n\n[T]\nX=1\n"},
      {"new section at the end, in the file's line ends", "[S]\r\nA=1\r\n", "New", "K", "v",
       "[S]\r\nA=1\r\n[New]\r\nK=v\r\n"},
      {"new key after a last line without line end", "[S]\nA=1", "S", "B", "2", "[S]\nA=1\nB=2\n"},
      {"new section after a last line without line end", "[S]\nA=1", "T", "B", "2", "[S]\nA=1\n[T]\nB=2\n"},
      {"first write", "", " Windows-Korvel ", " DefaultPassword ", "pw", "[Windows-Korvel]\nDefaultPassword=pw\n"},
      {"null value deletes the key in that section only", "[S]\nA=1\nB=2\na=dup\n[T]\nA=3\n", "s", "a", nullptr,
       "[S]\nB=2\n[T]\nA=3\n"},
      {"null key deletes the section", "; top\n[S]\nA=1\n\n[T]\nA=3\n[s]\nC=1\n", "S", nullptr, nullptr,
       "; top\n[T]\nA=3\n"},
      {"deleting what is not there changes nothing", "[S]\nA=1", "S", "Z", nullptr, "[S]\nA=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(IniPath(), c.before);
    EXPECT_TRUE(WriteProfileString(c.section, c.key, c.value));
    EXPECT_EQ(ReadFile(IniPath()), c.after);
    // With a null key the read would list keys instead of giving a value, so the row that deletes
    // a section is checked by the file's bytes alone.
    if (c.key) {
      EXPECT_EQ(Get(c.section, c.key), c.value ? c.value : "<default>");
    }
  }
}

// Files as editors and hands leave them: each reads as its writer meant, and a
// write leaves the rest as it was (the mark kept, no second section).
TEST(Profile, HandWrittenFilesReadAsMeant) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string before;
    std::string valueOfA;
    std::string afterWritingB;  // B=v
  };
  // A mark can stand in the middle of a file too, where it must not hide the header behind it.
  // When a section comes in two parts, a key is looked for in both, but a new one goes to the end
  // of the first. Quotation marks are taken off only as a matching outer pair, and only for the
  // reader: the line in the file keeps them.
  const Case cases[] = {
      {"byte-order mark, LF", bom + "[S]\nA=secret\n", "secret", bom + "[S]\nA=secret\nB=v\n"},
      {"byte-order mark, CRLF", bom + "[S]\r\nA=secret\r\n", "secret", bom + "[S]\r\nA=secret\r\nB=v\r\n"},
      {"byte-order mark, the section missing", bom + "; x\n", "<default>", bom + "; x\n[S]\nB=v\n"},
      {"two files joined, each with its mark", bom + "[T]\nX=1\n" + bom + "[S]\nA=secret\n", "secret",
       bom + "[T]\nX=1\n" + bom + "[S]\nA=secret\nB=v\n"},
      {"lines ended by CR alone", "[S]\rA=secret\r", "secret", "[S]\rA=secret\rB=v\r"},
      {"the section in two parts, the key in the second", "[S]\nC=1\n[T]\nA=t\n[s]\nA=secret\n", "secret",
       "[S]\nC=1\nB=v\n[T]\nA=t\n[s]\nA=secret\n"},
      {"double quotation marks", "[S]\nA = \"secret\" \n", "secret", "[S]\nA = \"secret\" \nB=v\n"},
      {"single ones keep the blanks inside", "[S]\nA=' a b '\n", " a b ", "[S]\nA=' a b '\nB=v\n"},
      {"marks that do not match stay", "[S]\nA=\"secret'\n", "\"secret'", "[S]\nA=\"secret'\nB=v\n"},
      {"a mark inside stays", "[S]\nA=se\"cr\"et\n", "se\"cr\"et", "[S]\nA=se\"cr\"et\nB=v\n"},
      {"a pair of marks holds nothing", "[S]\nA=\"\"\n", "", "[S]\nA=\"\"\nB=v\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(IniPath(), c.before);
    EXPECT_EQ(Get("S", "A"), c.valueOfA);
    EXPECT_TRUE(WriteProfileString("S", "B", "v"));
    EXPECT_EQ(ReadFile(IniPath()), c.afterWritingB);
    EXPECT_FALSE(platform::ProfileReadFailure().has_value());
  }
  // A value whose blanks or marks would be lost is stored in marks, and reads back whole.
  WriteFile(IniPath(), "[S]\nA=1\n");
  // The order counts: the last value is the one checked in the file below. It ends with a mark but
  // does not begin with one, so nothing would be taken off it and it is stored plain.
  for (const char* value : {" lead", "trail\t", "\"quoted\"", "'x'", "\"", "a \"b\""}) {
    SCOPED_TRACE(value);
    EXPECT_TRUE(WriteProfileString("S", "A", value));
    EXPECT_EQ(Get("S", "A"), value);
  }
  EXPECT_EQ(ReadFile(IniPath()), "[S]\nA=a \"b\"\n");
}

// Where the file cannot say which value holds, the key is not read as missing: the
// profile counts as unreadable (locks are refused) and no write changes it.
TEST(Profile, AFileThatCannotSayWhichValueHoldsIsUnreadable) {
  struct Case {
    const char* name;
    std::string text;
    platform::ProfileProblem problem;
  };
  // In the first two rows one line says "secret" and the other nothing, so picking either would be
  // a guess. The UTF-16 rows hold NUL bytes, and the `s` suffix keeps the text from ending at the
  // first of them.
  const Case cases[] = {
      {"the key twice", "[S]\nA=secret\nA=\n", platform::ProfileProblem::kKeyTwice},
      {"in each part of the section", "\xEF\xBB\xBF[S]\r\nA=secret\r\n[S]\r\nA=\r\n", platform::ProfileProblem::kKeyTwice},
      {"UTF-16, little end first", "\xFF\xFE[\0S\0]\0\n\0A\0=\0x\0\n\0"s, platform::ProfileProblem::kUtf16},
      {"UTF-16, big end first", "\xFE\xFF\0[\0S\0]\0\n\0A\0=\0x\0\n"s, platform::ProfileProblem::kUtf16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The failure of the row before would otherwise still stand, and this row would pass without
    // having found anything itself.
    platform::ForgetProfileReadFailure();
    platform::ResetLockPolicy();
    WriteFile(IniPath(), c.text);
    // The caller gets its default, as for a missing key; only ProfileReadFailure tells the two
    // apart.
    EXPECT_EQ(Get("S", "A", ""), "");
    EXPECT_TRUE(platform::ProfileReadFailure().has_value());
    // No refusal becomes an empty text, which then fails the search below.
    const std::string told = platform::LockRefusalForTerminal().value_or("");
    EXPECT_NE(told.find(c.problem == platform::ProfileProblem::kUtf16 ? "UTF-16" : "more than once"),
              std::string::npos)
        << told;
    EXPECT_FALSE(WriteProfileString("S", "A", "new"));
    EXPECT_EQ(ReadFile(IniPath()), c.text);
  }
  // Another key of such a file reads, and no write can choose between the two.
  platform::ForgetProfileReadFailure();
  platform::ResetLockPolicy();
  // Only A is in doubt. Reading C must neither fail nor mark the profile as unreadable, while
  // writing A has no single line to replace.
  WriteFile(IniPath(), "[S]\nA=1\nC=3\n[S]\nA=2\n");
  EXPECT_EQ(Get("S", "C"), "3");
  EXPECT_FALSE(platform::ProfileReadFailure().has_value());
  EXPECT_FALSE(WriteProfileString("S", "A", "new"));
  EXPECT_TRUE(WriteProfileString("S", "A", nullptr));  // removing both leaves no doubt
  EXPECT_EQ(ReadFile(IniPath()), "[S]\nC=3\n[S]\n");
}

TEST(Profile, RefusesWhatCouldNotBeReadBack) {
  const std::string before = "[S]\nA=1\n";
  WriteFile(IniPath(), before);
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  // Stored as given, these would read back as something else or not at all: a line end starts a
  // new line, '=' ends the key early, ']' ends the section name, a leading '[' looks like a
  // header, and a blank name is nothing once trimmed. The last key ends in 0x83, the first half of
  // a double-byte character.
  const Case cases[] = {
      {"S", "A", "1\n[Evil]\nB=2"}, {"S", "A=B", "1"}, {"S]", "A", "1"}, {"S", " ", "1"},
      {"", "A", "1"},               {nullptr, "A", "1"}, {"S", "[A", "1"}, {"S", "A\x83", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key ? c.key : "(null)");
    EXPECT_FALSE(WriteProfileString(c.section, c.key, c.value));
  }
  EXPECT_EQ(ReadFile(IniPath()), before);
}

TEST(Profile, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  const std::string before = "; keep\n[S]\nA=1\n";
  WriteFile(IniPath(), before);
  // The file size limit makes the temporary file's write fail half-way.
  const int result = InChild([] {
    // Passing the size limit raises SIGXFSZ, which would end the child; ignored, the write returns
    // an error that the profile code has to handle. The limit is 4096 bytes and the value 100000.
    // It is set in a child because a lowered hard limit cannot be raised again without privilege.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string big(100000, 'x');
    // Turned round: 1 for a write that wrongly succeeded, so the expected 0 means it was refused.
    return WriteProfileString("S", "Big", big.c_str()) ? 1 : 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFile(IniPath()), before);
  // A temporary file left behind would make it three.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(TestWindowsDir()), {}), 2)
      << "only win.ini and its lock file";

  // A temporary name that cannot be used: the write fails cleanly, and the failure
  // is one line of the layer's log, with the file and the reason.
  std::filesystem::create_directory(IniPath() + ".tmp");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(WriteProfileString("S", "A", "2"));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadFile(IniPath()), before);
  // Searching backwards from position 0 can only match at the very start, so this checks the
  // prefix.
  EXPECT_EQ(log.rfind("nkvl: profile: " + IniPath() + " could not be written: ", 0), 0u) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;

  // A write that works says nothing.
  std::filesystem::remove(IniPath() + ".tmp");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(WriteProfileString("S", "A", "2"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// It holds the password: owner-only whatever mode the old file or the umask had;
// a file its owner made read-only is left alone.
TEST(Profile, FileIsOwnerOnlyWhateverItsModeAndReadOnlyStays) {
  // With nothing masked, the mode 0600 can only come from the profile code.
  const mode_t old = umask(0);
  EXPECT_TRUE(WriteProfileString("S", "A", "1"));
  umask(old);
  EXPECT_EQ(FileMode(IniPath()), 0600u);
  int n = 2;
  for (const mode_t mode : {0644, 0640, 0666, 0604, 0700}) {
    SCOPED_TRACE(mode);
    chmod(IniPath().c_str(), mode);
    // A new value each round makes each round a real write; one the file holds already needs no
    // writing, and the mode might then stay as it was.
    const std::string value = std::to_string(n++);
    EXPECT_TRUE(WriteProfileString("S", "A", value.c_str()));
    EXPECT_EQ(FileMode(IniPath()), 0600u);
    EXPECT_EQ(Get("S", "A"), value);
  }
  // Renaming a new file over this one needs rights on the directory, not on the file, so the
  // system alone would not stop such a write.
  chmod(IniPath().c_str(), 0400);
  EXPECT_FALSE(WriteProfileString("S", "A", "x"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_EQ(FileMode(IniPath()), 0400u);
}

// Every refusal says why, for the box that tells the user; the file stays as it was.
TEST(Profile, AWriteThatFailsSaysWhy) {
  const std::string before = "[S]\nA=1\n";
  // `arrange` runs once the file is in place with mode 0600, and brings about the one thing that
  // makes the write fail.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* key;
    std::string value;
    DWORD error;
  } cases[] = {
      {"a file its owner made read-only", [] { chmod(IniPath().c_str(), 0400); }, "A", "2", ERROR_ACCESS_DENIED},
      {"a line end in the value", [] {}, "A", "2\nB=3", ERROR_INVALID_PARAMETER},
      {"a file that would pass 1 MiB", [] {}, "A", std::string(1 << 20, 'x'), ERROR_FILE_TOO_LARGE},
      {"no Windows directory", [] { setenv("NKVL_WINDIR", (IniPath() + "/below-a-file").c_str(), 1); }, "A", "2",
       ERROR_PATH_NOT_FOUND},
      // Last: the failed read stands for the rest of the run.
      {"a file that could not be read during the run",
       [] {
         // The file is whole again before the write is tried: a directory takes its name just long
         // enough for one read to fail. What refuses the write is the remembered failure, not the
         // state of the disk.
         std::filesystem::rename(IniPath(), IniPath() + ".aside");
         std::filesystem::create_directory(IniPath());  // not a regular file
         Get("S", "A");
         std::filesystem::remove(IniPath());
         std::filesystem::rename(IniPath() + ".aside", IniPath());
       },
       "A", "2", ERROR_INVALID_DATA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(IniPath(), before);
    chmod(IniPath().c_str(), 0600);
    c.arrange();
    // Cleared so that a code left by the row before cannot pass for this one's.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(WriteProfileString("S", c.key, c.value.c_str()));
    EXPECT_EQ(GetLastError(), c.error);
    // The directory and the mode are put back before the file is read, and for the next row.
    setenv("NKVL_WINDIR", TestWindowsDir().c_str(), 1);
    chmod(IniPath().c_str(), 0600);
    EXPECT_EQ(ReadFile(IniPath()), before);
  }
}

// A full disk and a read-only one (a small tmpfs as the Windows directory; needs
// the right to mount): refused with the reason, the old file whole, no temporary
// file left; a value the file holds already needs no writing.
TEST(Profile, AFullOrReadOnlyDiskIsRefusedWithTheReason) {
  nkvl_test::SmallDisk disk(TestWindowsDir(), 64 * 1024);
  NKVL_REQUIRE_TMPFS(disk);
  // Written while there is still room, so that there is an old file to keep.
  ASSERT_TRUE(WriteProfileString("S", "A", "1"));
  const std::string before = ReadFile(IniPath());
  ASSERT_TRUE(disk.fill());
  EXPECT_FALSE(WriteProfileString("S", "A", "2"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_DISK_FULL});
  EXPECT_EQ(ReadFile(IniPath()), before);
  EXPECT_FALSE(Exists(IniPath() + ".tmp"));

  ASSERT_TRUE(disk.makeReadOnly());
  EXPECT_FALSE(WriteProfileString("S", "A", "2"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_WRITE_PROTECT});
  // The same value again succeeds even here, so the profile has to compare before it tries to
  // write anything.
  EXPECT_TRUE(WriteProfileString("S", "A", "1"));
  EXPECT_EQ(ReadFile(IniPath()), before);
}

TEST(Profile, BadInputReadsAndSurvivesAWrite) {
  const std::string longLine = "X=" + std::string(200000, 'x');
  struct Case {
    const char* name;
    std::string before;
    std::string valueOfA;
    std::string afterWritingB;
  };
  // None of these bytes may be lost or moved by a write to another key. In the first row 0x81,
  // which can begin a double-byte character, stands right before a line end and must not swallow
  // it: the new key still gets a line of its own. A value with a NUL inside reads as "ab", while
  // the bytes after the NUL stay in the file.
  const Case cases[] = {
      {"binary garbage", "[S]\nA=1\n\x00\x01\xFF=[\x00]\n\x81\n[T]\nB=0\n"s, "1",
       "[S]\nA=1\n\x00\x01\xFF=[\x00]\n\x81\nB=v\n[T]\nB=0\n"s},
      {"overlong line", "[S]\n" + longLine + "\nA=1\n", "1", "[S]\n" + longLine + "\nA=1\nB=v\n"},
      {"bytes that are not code page 932", "[S]\nA=\x80\xA0\xFD\xFF\n", "\x80\xA0\xFD\xFF",
       "[S]\nA=\x80\xA0\xFD\xFF\nB=v\n"},
      {"NUL inside a value", "[S]\nA=ab\0cd\n"s, "ab", "[S]\nA=ab\0cd\nB=v\n"s},
      {"no final line end, lone CR", "[S]\nA=1\n[T]\rZ=2\nB=2", "1", "[S]\nA=1\nB=v\n[T]\rZ=2\nB=2"},
      {"mixed line ends", "[S]\r\nA=1\nC=3\r\n", "1", "[S]\r\nA=1\nC=3\r\nB=v\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(IniPath(), c.before);
    EXPECT_EQ(Get("S", "A", "<default>", 1024), c.valueOfA);
    EXPECT_TRUE(WriteProfileString("S", "B", "v"));
    EXPECT_EQ(ReadFile(IniPath()), c.afterWritingB);
  }
  WriteFile(IniPath(), "[S]\n" + longLine + "\n");
  // 1023 of the 200000 characters fit, with the end mark as the 1024th byte.
  EXPECT_EQ(Get("S", "X", "", 1024), std::string(1023, 'x'));
}

TEST(Profile, WriterKilledMidWriteLeavesAWholeFile) {
  const std::string head = "; keep me\r\n[S]\r\nA=1\r\n";
  const std::string tail = "\r\n[T]\r\nB=2\r\n";
  const std::size_t valueSize = 300000;
  // Kill points spread over many write cycles, so some fall inside a write: those
  // leave the temporary file behind.
  int landedMidWrite = 0;
  // From 0 to 14500 microseconds in steps of 500, which makes 30 kills.
  for (useconds_t delay = 0; delay < 15000; delay += 500) {
    SCOPED_TRACE(delay);
    WriteFile(IniPath(), head + tail);
    const pid_t pid = fork();
    if (pid == 0) {
      // Each write uses the next letter, so a file mixed from two writes would hold two different
      // letters. The loop has no end; only the kill below stops the child.
      for (int i = 0;; ++i) WriteProfileString("S", "Counter", std::string(valueSize, static_cast<char>('a' + i % 26)).c_str());
    }
    usleep(delay);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    landedMidWrite += Exists(IniPath() + ".tmp");

    const std::string after = ReadFile(IniPath());
    // Still the starting text if the kill came before the first write was complete. Otherwise one
    // whole write must be there.
    if (after != head + tail) {
      // The 8 is the length of "Counter=" and the 2 its line end. The new line stands between head
      // and tail, because tail begins with the blank line before [T]. A wrong size stops the test
      // here, before the cuts below rely on it.
      ASSERT_EQ(after.size(), head.size() + 8 + valueSize + 2 + tail.size());
      EXPECT_EQ(after.substr(0, head.size() + 8), head + "Counter=");
      const char letter = after[head.size() + 8];
      // Built from the first letter found, so any letter will do as long as all 300000 are the
      // same.
      EXPECT_EQ(after.substr(head.size() + 8, valueSize), std::string(valueSize, letter));
      EXPECT_EQ(after.substr(head.size() + 8 + valueSize), "\r\n" + tail);
    }
    // The next writer finds the file whole and clears what the dead one left.
    EXPECT_TRUE(WriteProfileString("T", "C", "3"));
    EXPECT_EQ(Get("S", "A"), "1");
    EXPECT_EQ(Get("T", "B"), "2");
    EXPECT_FALSE(Exists(IniPath() + ".tmp"));
  }
  EXPECT_GT(landedMidWrite, 0) << "no kill landed inside a write: the test showed nothing";
  RecordProperty("kills inside a write (of 30)", landedMidWrite);
}

// Each write reads the whole file and puts back a changed one. If both writers started from the
// same old text, the later one would wipe out the other's key, so the two have to take turns.
TEST(Profile, TwoWritersAtOnceLoseNothing) {
  constexpr int kWrites = 500;
  pid_t pids[2];
  for (int p = 0; p < 2; ++p) {
    pids[p] = fork();
    if (pids[p] == 0) {
      bool ok = true;
      for (int i = 0; i < kWrites; ++i) {
        const std::string n = std::to_string(i);
        // A failure does not stop the loop; it is kept in `ok` and reaches the parent as exit
        // status 1.
        ok &= WriteProfileString("S", ("P" + std::to_string(p) + "K" + n).c_str(), n.c_str()) != FALSE;
        ok &= WriteProfileString("S", ("Last" + std::to_string(p)).c_str(), n.c_str()) != FALSE;
      }
      _exit(ok ? 0 : 1);
    }
  }
  // Both writers must have finished before the file is read.
  for (const pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int p = 0; p < 2; ++p) {
    const std::string prefix = "P" + std::to_string(p) + "K";
    for (int i = 0; i < kWrites; ++i) {
      // Stops at the first key lost, instead of reporting up to a thousand.
      ASSERT_EQ(Get("S", (prefix + std::to_string(i)).c_str()), std::to_string(i)) << prefix << i;
    }
    // This key was replaced 500 times, so it must hold the last number, 499.
    EXPECT_EQ(Get("S", ("Last" + std::to_string(p)).c_str()), std::to_string(kWrites - 1));
  }
}

}  // namespace
