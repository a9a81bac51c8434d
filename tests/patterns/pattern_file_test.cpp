// The pattern cache file over whole starts: where it is looked for, when it is
// written, what it holds, and how a damaged file is met.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "pattern_support.h"
#include "platform/core/crt/random.h"
#include "platform/core/lock/policy.h"
#include "platform/headless/headless_backend.h"
#include "support/bounded.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace nkvl_test {
namespace {

using namespace std::chrono_literals;

// Generator numbers taken by a start that computes every frame: those for the frames, then those
// for the swarm's offsets. Any change in how often the drawing code calls the generator shows up
// here.
constexpr unsigned long long kAllFramesDraws = 140616 + 140;
// The offsets are drawn on every start, loaded or not. A count of exactly 140 therefore proves
// that no frame was computed.
constexpr unsigned long long kOffsetDraws = 140;
constexpr char kMsgGenerate[] = "パターン生成します";

// Regression guard for cross-build identity: the FNV-1a 64 of the complete file,
// taken from a build checked against the record table and the drawing reaches.
constexpr char kGoldenFileHash[] = "e34b3a659c528d27";

// Empty when getcwd fails, for instance when the directory has been removed.
std::string Cwd() {
  char buf[1024];
  return getcwd(buf, sizeof buf) ? buf : "";
}

std::string PatternPathIn(const std::string& dir) { return dir + "/nkvlbmp.dat"; }

void SetProfilePath(const std::string& path) {
  WriteProfileString(profile::kSection, profile::kPatternFileKey, path.c_str());
}

std::vector<platform::headless::RecordedBox>& Boxes() { return platform::headless::Instance().boxes; }

// A complete file as a first start writes it, made apart from any profile.
const std::string& ComputedFile() {
  // Computed once for the whole process, as drawing all frames is the slow part. The bytes are
  // read into the string before the temporary directory goes away.
  static const std::string bytes = [] {
    TempDir dir;
    // The same seed as in RunStart; with another one the frames, and so the bytes, would differ
    // from those of a start.
    platform::SeedRandom(1);
    Harness w;
    // The Create calls write each frame through SaveFP as they make it, so the file must be open
    // and its identification written before the first of them. Their order is the order of the
    // records.
    w.SaveFP = std::fopen(dir.file("nkvlbmp.dat").c_str(), "wb");
    std::fwrite(KVLID, 1, 15, w.SaveFP);
    w.CreateKVL1();
    w.CreateKVL2();
    w.CreateKVL3();
    // Has to come before ReadFile: until the file is finished, its last bytes may still sit in the
    // stdio buffer.
    w.TerminateFile();
    return ReadFile(dir.file("nkvlbmp.dat"));
  }();
  return bytes;
}

struct Start {
  unsigned long long draws = 0;
  std::size_t boxes = 0;
};

// One start's pattern part on a fresh generator, with what it drew and showed.
Start RunStart(Harness& w) {
  // The list of boxes is shared by all harnesses in the process, so it is emptied to count this
  // start's boxes only. Seeding likewise starts the draw count afresh, which lets a second start
  // in the same test be compared with the plain totals.
  Boxes().clear();
  platform::SeedRandom(1);
  w.BuildPatterns();
  return {platform::RandomDrawCount(), Boxes().size()};
}

TEST(PatternFile, FirstStartWritesTheFileInTheWindowsDirectory) {
  Harness w;
  Start s = RunStart(w);
  EXPECT_EQ(s.draws, kAllFramesDraws);
  ASSERT_EQ(s.boxes, 1u);
  EXPECT_EQ(Boxes()[0].text, kMsgGenerate);
  EXPECT_EQ(Boxes()[0].caption, "Windows Korvel");
  EXPECT_EQ(Boxes()[0].type, static_cast<UINT>(MB_OK));
  EXPECT_EQ(Boxes()[0].owner, nullptr);

  // Next to win.ini, not in the current directory, which may be any.
  const std::string path = PatternPathIn(TestWindowsDir());
  EXPECT_EQ(ProfilePatternFile(), path);
  EXPECT_FALSE(std::ifstream(PatternPathIn(Cwd())).good());
  const std::string file = ReadFile(path);
  // The last record begins at 108983 and takes 14 header bytes and 40 rows of 6 bytes: 108983 + 14
  // + 240 = 109237.
  ASSERT_EQ(file.size(), 109237u);
  EXPECT_EQ(file.substr(0, 15), StoredId());

  struct Expected {
    int w, h, widthBytes;
    std::size_t offset;
  };
  // Rows are padded to 16 bits: 100 pixels need (100 + 15) / 16 * 2 = 14 bytes. Each offset is the
  // one before plus 14 header bytes and the rows, so the second record begins at 15 + 14 + 14 *
  // 100 = 1429.
  const Expected table[13] = {{100, 100, 14, 15},     {200, 200, 26, 1429},   {300, 300, 38, 6643},
                              {400, 400, 50, 18057},  {300, 300, 38, 38071},  {300, 300, 38, 49485},
                              {80, 100, 10, 60899},   {160, 200, 20, 61913},  {240, 300, 30, 65927},
                              {320, 400, 40, 74941},  {240, 300, 30, 90955},  {240, 300, 30, 99969},
                              {40, 40, 6, 108983}};
  std::vector<Record> records = ParseRecords(file);
  ASSERT_EQ(records.size(), 13u);
  for (int i = 0; i < 13; ++i) {
    SCOPED_TRACE(i);
    const Record& r = records[i];
    EXPECT_EQ(r.offset, table[i].offset);
    EXPECT_EQ(r.width, table[i].w);
    EXPECT_EQ(r.height, table[i].h);
    EXPECT_EQ(r.widthBytes, table[i].widthBytes);
    EXPECT_EQ(r.planes, 1);
    EXPECT_EQ(r.bitsPixel, 1);
    // bmType and bmBits are stored as zeros. A real bmBits would be a memory address, and the file
    // would then differ from run to run.
    EXPECT_EQ(file.substr(r.offset, 2), std::string(2, '\0')) << "bmType";
    EXPECT_EQ(file.substr(r.offset + 10, 4), std::string(4, '\0')) << "bmBits";
    // The record is the registered frame, byte for byte.
    Frame f = ReadFrame(w.BitmapInUse[i]);
    EXPECT_EQ(std::string(f.bits.begin(), f.bits.end()), r.pixels);
  }
  EXPECT_EQ(file, ComputedFile());
  // The comparison above would miss a change that alters both files alike, since the same code
  // makes them. The fixed hash catches that.
  EXPECT_EQ(Fnv1a64Hex(file), kGoldenFileHash);
}

TEST(PatternFile, SecondStartLoadsEveryFrameFromTheProfilePath) {
  Harness first;
  RunStart(first);
  const std::string path = PatternPathIn(TestWindowsDir());
  const std::string written = ReadFile(path);

  TempDir elsewhere;  // a later start from another directory
  // Shows that finding the file does not depend on the directory the program is started from.
  ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
  Harness second;
  Start s = RunStart(second);
  EXPECT_EQ(s.draws, kOffsetDraws) << "no frame computed";
  EXPECT_EQ(s.boxes, 0u);
  EXPECT_EQ(ReadFile(path), written);
  EXPECT_FALSE(std::ifstream(PatternPathIn(elsewhere.path())).good());
  // Stops the test here if a frame is missing, as the loop below uses 13 bitmaps by index.
  ASSERT_EQ(second.BitmapCount, 13);

  // The loaded frames, saved again, give the same file: computed and loaded frames
  // are one and the same.
  const std::string again = elsewhere.file("again.dat");
  second.SaveFP = std::fopen(again.c_str(), "wb");
  // SaveBitmap adds records only, so the identification is written by hand first.
  std::fwrite(KVLID, 1, 15, second.SaveFP);
  for (int i = 0; i < 13; ++i) second.SaveBitmap(second.BitmapInUse[i]);
  second.TerminateFile();
  EXPECT_EQ(ReadFile(again), written);

  // With every frame loaded, the swarm takes the generator's first 140 numbers.
  platform::SeedRandom(1);
  // Repeats the draws in the order the program must take them: x, then y, for each point. A number
  // is mapped to -40 to 39, so 79 gives 39 and 80 gives -40 again. Swapping the two draws would
  // move the whole swarm.
  for (int i = 0; i < 69; ++i) {
    EXPECT_EQ(second.pattern3[i].x, Random() % 80 - 40);
    EXPECT_EQ(second.pattern3[i].y, Random() % 80 - 40);
  }
}

TEST(PatternFile, ProfilePathThatIsNoFileFallsBackToTheWindowsDirectory) {
  const std::string windowsFile = PatternPathIn(TestWindowsDir());
  const std::string missingDir = TestWorkDir() + "/gone";
  const std::string directory = TestWorkDir() + "/a-directory";
  ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
  // Two ways a named path can fail to be a file: its directory does not exist, or it is itself a
  // directory. In both the start must go on to the valid file in the Windows directory, compute
  // nothing and show no box.
  for (const std::string& profilePath : {missingDir + "/nkvlbmp.dat", directory}) {
    SCOPED_TRACE(profilePath);
    // Written anew in each round, so the comparison at the end of the round always starts from a
    // whole file.
    WriteFile(windowsFile, ComputedFile());
    SetProfilePath(profilePath);
    Harness w;
    Start s = RunStart(w);
    EXPECT_EQ(s.draws, kOffsetDraws);
    EXPECT_EQ(s.boxes, 0u);
    EXPECT_EQ(ProfilePatternFile(), profilePath) << "not rewritten";
    EXPECT_EQ(ReadFile(windowsFile), ComputedFile());
    EXPECT_FALSE(std::ifstream(PatternPathIn(Cwd())).good());
  }
}

// A matching identification is enough for the file to be accepted, so it is neither announced nor
// rewritten although it holds no record. The frames are then computed for this run only, and the
// next start would have to compute them again.
TEST(PatternFile, IdentificationOnlyFileIsKeptAndEveryFrameComputed) {
  const std::string path = PatternPathIn(Cwd());
  WriteFile(path, StoredId());
  Harness w;
  Start s = RunStart(w);
  EXPECT_EQ(s.boxes, 0u);
  EXPECT_EQ(s.draws, kAllFramesDraws);
  EXPECT_EQ(ReadFile(path), StoredId());
  EXPECT_EQ(w.BitmapCount, 13);
  EXPECT_EQ(ProfilePatternFile(), "") << "nothing was created";
}

// A file that is empty, stops within the identification or differs in its last character counts as
// an old pattern file and is replaced in place. Other text, such as a user's notes, is left alone;
// a later test covers that.
TEST(PatternFile, StaleFileIsRewrittenWhereItWasFound) {
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"last character differs", std::string("WindowsKVL3100", 15) + ComputedFile().substr(15)},
      {"shorter than the identification", "WindowsKVL31"},
      {"empty", ""},
  };
  // Neither the name nor the directory is the default one, so a rewrite in the wrong place cannot
  // pass unnoticed.
  const std::string path = TestWorkDir() + "/kept/elsewhere.dat";
  ASSERT_EQ(mkdir((TestWorkDir() + "/kept").c_str(), 0700), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(path, c.content);
    SetProfilePath(path);
    Harness w;
    Start s = RunStart(w);
    ASSERT_EQ(s.boxes, 1u);
    EXPECT_EQ(Boxes()[0].text, kMsgGenerate);
    EXPECT_EQ(s.draws, kAllFramesDraws);
    EXPECT_EQ(ReadFile(path), ComputedFile());
    EXPECT_EQ(ProfilePatternFile(), path);
  }
}

// Stores the low byte first, as the record header has it. Negative values come out in two's
// complement: -100 becomes 9C FF. Both bytes must already lie within the string.
void Put16(std::string& file, std::size_t at, int v) {
  file[at] = static_cast<char>(v & 0xFF);
  file[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// Reading stops at the first bad record: the frames before it come from the file, and that frame
// and all later ones are computed. The file keeps its damage, because its identification still
// matches.
TEST(PatternFile, RecordThatIsNotWellFormedIsComputedFromThereOn) {
  const std::vector<Record> valid = ParseRecords(ComputedFile());
  ASSERT_EQ(valid.size(), 13u);
  // Position of a header field in the file. Within a record, width is at 2, height at 4, row bytes
  // at 6, planes at 8, bits per pixel at 9 and the first pixel byte at 14; at(3, 4) is 18057 + 4 =
  // 18061.
  auto at = [&](int record, std::size_t field) { return valid[record].offset + field; };
  const struct {
    const char* name;
    int record;  // first record that cannot be read
    // Changes the marked copy of the file. Offsets come from the undamaged file, so they hold
    // whatever a case does.
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"width 0", 2, [&](std::string& f) { Put16(f, at(2, 2), 0); }},
      {"negative width", 0, [&](std::string& f) { Put16(f, at(0, 2), -100); }},
      {"negative height", 8, [&](std::string& f) { Put16(f, at(8, 4), -300); }},
      {"wider than the canvas", 3,
       [&](std::string& f) {
         Put16(f, at(3, 2), 417);
         // Agrees with the width, (417 + 15) / 16 * 2 = 54, so that the limit of the canvas is the
         // only reason to refuse the record.
         Put16(f, at(3, 6), 54);
       }},
      {"taller than the canvas", 3, [&](std::string& f) { Put16(f, at(3, 4), 401); }},
      {"largest header values", 4,
       [&](std::string& f) {
         Put16(f, at(4, 2), 32767);
         Put16(f, at(4, 4), 32767);
         // Again consistent: (32767 + 15) / 16 * 2 = 4096. A reader that trusted this header would
         // go on to read 4096 * 32767 bytes, over 134 million, into its pixel buffer.
         Put16(f, at(4, 6), 4096);
       }},
      {"row bytes not 2 x ceil(width / 16)", 1, [&](std::string& f) { Put16(f, at(1, 6), 28); }},
      {"two planes", 5, [&](std::string& f) { f[at(5, 8)] = 2; }},
      {"4 bits per pixel", 12, [&](std::string& f) { f[at(12, 9)] = 4; }},
      {"pixel rows cut short", 9, [&](std::string& f) { f.resize(at(9, 14 + 100)); }},
      {"header cut short", 6, [&](std::string& f) { f.resize(at(6, 7)); }},
      {"records missing", 7, [&](std::string& f) { f.resize(at(7, 0)); }},
  };
  const std::string path = PatternPathIn(Cwd());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = ComputedFile();
    // Inverts the first pixel byte of frame 0. A computed frame would have the original byte, so
    // finding the inverted one proves that the frame was loaded.
    file[at(0, 14)] = static_cast<char>(~file[at(0, 14)]);  // a loaded first frame shows this mark
    c.damage(file);
    WriteFile(path, file);
    Harness w;
    Start s = RunStart(w);
    EXPECT_EQ(s.boxes, 0u);
    EXPECT_EQ(ReadFile(path), file) << "left unchanged";
    // With the first record bad, every frame is computed and the exact total is known. For a later
    // record the test only asks for more draws than the offsets take.
    if (c.record == 0) {
      EXPECT_EQ(s.draws, kAllFramesDraws);
    } else {
      EXPECT_GT(s.draws, kOffsetDraws) << "later frames computed";
    }
    ASSERT_EQ(w.BitmapCount, 13);
    // Parsed from the damaged file, so only the entries before c.record are used.
    const std::vector<Record> kept = ParseRecords(file);
    for (int i = 0; i < 13; ++i) {
      SCOPED_TRACE(i);
      Frame f = ReadFrame(w.BitmapInUse[i]);
      EXPECT_EQ(f.bm.bmWidth, valid[i].width);
      EXPECT_EQ(f.bm.bmHeight, valid[i].height);
      // Computed frames are checked for size only. The loaded frames before them took no numbers
      // from the generator, so the computed ones start from another point in its sequence and need
      // not match the complete file.
      if (i < c.record) {
        EXPECT_EQ(std::string(f.bits.begin(), f.bits.end()), kept[i].pixels) << "loaded";
      }
    }
  }
}

// Reports each message box on stderr, where a death test can see it.
struct BoxReporter : platform::headless::HeadlessBackend {
  // Passes the call on to the base class, so the box is still recorded and answered as usual.
  int messageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
    std::fprintf(stderr, "[box %s | %s]\n", text.c_str(), caption.c_str());
    return HeadlessBackend::messageBox(owner, text, caption, type);
  }
};

// The statement runs in a child process, so the replaced back end and the changed environment do
// not reach later tests. The expected output also fixes the order: the announcement first, then
// the failure, then the exit.
TEST(PatternFileDeathTest, FileThatCannotBeCreatedEndsTheProgram) {
  // A Windows directory where no file can be made, even by a user whom
  // permissions do not stop.
  EXPECT_EXIT(
      {
        static BoxReporter reporter;
        platform::SetBackend(&reporter);
        setenv("NKVL_WINDIR", "/proc/self", 1);
        Harness w;
        w.BuildPatterns();
      },
      ::testing::ExitedWithCode(255),
      "\\[box パターン生成します \\| Windows Korvel\\].*\\[box パターンファイルが生成できません \\| Windows Korvel\\]");
  // Runs in the parent, where NKVL_WINDIR still names the test's own directory.
  EXPECT_EQ(ProfilePatternFile(), "");
}

TEST(PatternFile, WithoutAWindowsDirectoryTheFramesAreComputedAndNothingIsKept) {
  const std::string plain = TestWorkDir() + "/plain-file";
  WriteFile(plain, "x");
  // No directory can be made below a regular file, not even by root. Unlike a directory that
  // exists but takes no files, this must not end the program: the frames are computed and the
  // start goes on.
  setenv("NKVL_WINDIR", (plain + "/sub").c_str(), 1);
  Harness w;
  Start s = RunStart(w);
  EXPECT_EQ(s.draws, kAllFramesDraws);
  EXPECT_EQ(w.BitmapCount, 13);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(TestWorkDir()), {}), 1) << "only the plain file";
  EXPECT_TRUE(platform::LockRefusal()) << "the lock will say why";
}

// Entries of the file system that a start meets where it looks for the pattern file.
enum class Entry { kUserFile, kFifo, kDirectory, kDanglingLink, kEmpty };

// A failed ASSERT here leaves only this function, not the test that called it.
void Make(Entry entry, const std::string& path) {
  switch (entry) {
    case Entry::kUserFile: WriteFile(path, "my notes, not a pattern file\n"); break;
    case Entry::kFifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
    case Entry::kDirectory: ASSERT_EQ(mkdir(path.c_str(), 0700), 0); break;
    case Entry::kDanglingLink: ASSERT_EQ(symlink("/nonexistent/target", path.c_str()), 0); break;
    case Entry::kEmpty: WriteFile(path, ""); break;
  }
}

// What the entry is now: its kind, and a regular file's bytes.
std::string Describe(const std::string& path) {
  struct stat st{};
  // lstat looks at the link itself. With stat, a dangling link would be reported as missing, and a
  // start that replaced or removed it could not be told from one that left it.
  if (lstat(path.c_str(), &st) != 0) return "missing";
  // The kind is settled before any reading: opening a FIFO to read would wait for a writer that
  // never comes.
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISDIR(st.st_mode)) return "directory";
  if (S_ISLNK(st.st_mode)) return "link";
  return "file:" + ReadFile(path);
}

TEST(PatternFile, WhatIsNoPatternFileIsNeverOverwrittenNorWaitedFor) {
  const std::string profileNamed = TestWorkDir() + "/named.dat";
  const std::string windowsFile = PatternPathIn(TestWindowsDir());
  // One round per case. An empty named means no profile entry, and an empty windows means nothing
  // stands at the default name. When that name is taken by something else, the new file goes
  // beside it as nkvlbmp-1.dat.
  const struct {
    const char* name;
    std::optional<Entry> named;    // what the profile entry names
    std::optional<Entry> windows;  // what nkvlbmp.dat in the Windows directory is
    std::string created;           // where the new file goes
  } cases[] = {
      {"the profile names a user's file", Entry::kUserFile, std::nullopt, windowsFile},
      {"the profile names a FIFO", Entry::kFifo, std::nullopt, windowsFile},
      {"the profile names a directory", Entry::kDirectory, std::nullopt, windowsFile},
      {"nkvlbmp.dat in the Windows directory is a FIFO", std::nullopt, Entry::kFifo,
       TestWindowsDir() + "/nkvlbmp-1.dat"},
      {"nkvlbmp.dat in the Windows directory is a user's file", std::nullopt, Entry::kUserFile,
       TestWindowsDir() + "/nkvlbmp-1.dat"},
      {"nkvlbmp.dat in the Windows directory is a dangling link", std::nullopt, Entry::kDanglingLink,
       TestWindowsDir() + "/nkvlbmp-1.dat"},
      {"both taken", Entry::kUserFile, Entry::kDirectory, TestWindowsDir() + "/nkvlbmp-1.dat"},
      {"an empty file the profile names is rewritten", Entry::kEmpty, std::nullopt, profileNamed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(profileNamed);
    // Empties the Windows directory, win.ini included, so the profile entry of the round before is
    // gone too.
    for (const auto& e : std::filesystem::directory_iterator(TestWindowsDir())) std::filesystem::remove_all(e);
    if (c.named) {
      Make(*c.named, profileNamed);
      SetProfilePath(profileNamed);
    }
    if (c.windows) Make(*c.windows, windowsFile);
    // Taken after the entries are in place and before the start, as the state that must still hold
    // afterwards.
    const std::string namedBefore = Describe(profileNamed), windowsBefore = Describe(windowsFile);

    // Opening a FIFO can block for good, so the start runs under a time limit. The lambda folds
    // its checks into one number, 0 for success; an empty result also fails the comparison below.
    const std::optional<int> result = RunWithin(20s, [] {
      Harness w;
      RunStart(w);
      return w.BitmapCount == 13 && Boxes().size() == 1 && Boxes()[0].text == kMsgGenerate ? 0 : 1;
    });
    ASSERT_EQ(result, 0) << "the start hung or failed";
    EXPECT_EQ(ReadFile(c.created), ComputedFile());
    EXPECT_EQ(ProfilePatternFile(), c.created);
    // Where the new file replaces the entry itself, as with the empty file, a change is expected
    // and the comparison is left out.
    if (c.created != profileNamed) {
      EXPECT_EQ(Describe(profileNamed), namedBefore) << "left as it was";
    }
    if (c.created != windowsFile) {
      EXPECT_EQ(Describe(windowsFile), windowsBefore) << "left as it was";
    }
  }
}

TEST(PatternFile, AStartFromADirectoryThatIsGoneStillKeepsTheFile) {
  const std::string gone = TestWorkDir() + "/gone";
  ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
  ASSERT_EQ(chdir(gone.c_str()), 0);
  // The process stays in a directory that no longer has a name. Looking there must fail quietly,
  // and the path in the Windows directory, being absolute, still works.
  ASSERT_EQ(rmdir(gone.c_str()), 0);
  Harness w;
  RunStart(w);
  EXPECT_EQ(ReadFile(PatternPathIn(TestWindowsDir())), ComputedFile());
  EXPECT_EQ(ProfilePatternFile(), PatternPathIn(TestWindowsDir()));
}

TEST(PatternFile, AHomeDirectoryWithJapaneseAndAccentedLettersWorks) {
  // "é" has no code page 932 form: the program's name of the directory carries it
  // as an escape, and the file lands where the file system says.
  const std::string home = TestWindowsDir() + "/設定 é";
  const std::string native = home + "/.config/windows-korvel";
  // The first four bytes are the two Japanese letters in code page 932. The accented letter is C3
  // A9 in UTF-8, and each of these bytes becomes FD followed by its two hex digits. The literal is
  // split after \xFD because the compiler would otherwise take C3 and A9 as part of the escape.
  const std::string cp932 = TestWindowsDir() + "/\x90\xDD\x92\xE8 \xFD" "C3\xFD" "A9/.config/windows-korvel";
  const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  // The destructor puts HOME back even when an ASSERT leaves the test early. It holds a reference,
  // so oldHome is declared first and outlives it.
  struct RestoreHome {
    const std::string& value;
    ~RestoreHome() { setenv("HOME", value.c_str(), 1); }
  } restore{oldHome};
  setenv("HOME", home.c_str(), 1);
  // With this variable set, HOME would not decide where the Windows directory is.
  unsetenv("NKVL_WINDIR");
  char dir[1024];
  // The result counts bytes without the closing NUL, so it must equal the length of the code page
  // 932 form and not that of the UTF-8 path.
  ASSERT_EQ(GetWindowsDirectory(dir, sizeof dir), cp932.size());
  EXPECT_EQ(std::string(dir), cp932);

  Harness first;
  Start s = RunStart(first);
  EXPECT_EQ(s.draws, kAllFramesDraws);
  EXPECT_EQ(ReadFile(native + "/nkvlbmp.dat"), ComputedFile());
  EXPECT_EQ(ProfilePatternFile(), cp932 + "/nkvlbmp.dat");
  EXPECT_NE(ReadFile(native + "/win.ini").find("FieldPatternFile=" + cp932 + "/nkvlbmp.dat"), std::string::npos);

  // The next start finds the file through its profile entry, from anywhere.
  TempDir elsewhere;
  ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
  // Moved away from the default name, so the file can be found only if the path in the profile is
  // turned back into the file system's own spelling.
  ASSERT_EQ(rename((native + "/nkvlbmp.dat").c_str(), (native + "/moved.dat").c_str()), 0);
  SetProfilePath(cp932 + "/moved.dat");
  Harness second;
  s = RunStart(second);
  EXPECT_EQ(s.draws, kOffsetDraws) << "every frame loaded";
  EXPECT_EQ(s.boxes, 0u);
}

// A disk that fills up while the frames are written: the file cut short is removed
// and said, and the start has every frame all the same.
TEST(PatternFile, AFileTheDiskCannotHoldWholeIsRemovedAndSaid) {
  // 61440 bytes, well short of the 109237 a complete file needs, so writing must fail part of the
  // way through.
  SmallDisk disk(TestWindowsDir(), 60 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  Harness w;
  const Start s = RunStart(w);
  EXPECT_EQ(s.draws, kAllFramesDraws);
  const std::string path = PatternPathIn(TestWindowsDir());
  // The first box announces the computing, the second tells of the removal.
  ASSERT_EQ(s.boxes, 2u);
  EXPECT_EQ(Boxes()[1].text, "パターンファイル " + path + " を最後まで書き込めなかったので、削除しました");
  EXPECT_EQ(Boxes()[1].caption, "Windows Korvel");
  EXPECT_FALSE(std::filesystem::exists(path)) << ReadFile(path).size() << " bytes left";
  const std::vector<Record> whole = ParseRecords(ComputedFile());
  ASSERT_EQ(whole.size(), 13u);
  // A failed write must not touch the frames in memory. The seed is the same as for the complete
  // file, so every pixel can be compared with it.
  for (int i = 0; i < 13; ++i) {
    SCOPED_TRACE(i);
    const Frame f = ReadFrame(w.BitmapInUse[i]);
    EXPECT_EQ(std::string(f.bits.begin(), f.bits.end()), whole[i].pixels);
  }
}

// Records carry no number: a reader knows a frame only by its place in the file. Leaving out one
// record and going on would therefore give every later frame the wrong place, so writing ends for
// good at the first frame that cannot be stored.
TEST(PatternFile, FrameThatCannotBeDescribedEndsTheFileAtTheLastRecord) {
  Harness w;
  HDC dc = GetDC(w.hWnd);
  HBITMAP good = CreateBitmap(40, 40, 1, 1, nullptr);
  HBITMAP deleted = CreateBitmap(40, 40, 1, 1, nullptr);
  // The handle is kept after the deletion: it is not null, yet it names no bitmap any more.
  DeleteObject(deleted);
  // Made for the window's device context, so it is a colour bitmap, while records are monochrome
  // only.
  HBITMAP colour = CreateCompatibleBitmap(dc, 40, 40);
  HBITMAP tooWide = CreateBitmap(500, 10, 1, 1, nullptr);
  ASSERT_TRUE(good && colour && tooWide);
  const struct {
    const char* name;
    HBITMAP bitmap;
  } cases[] = {{"no bitmap", nullptr}, {"deleted", deleted}, {"colour", colour}, {"wider than the canvas", tooWide}};
  const std::string path = PatternPathIn(Cwd());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Mode "wb" empties the file left by the case before.
    w.SaveFP = std::fopen(path.c_str(), "wb");
    std::fwrite(KVLID, 1, 15, w.SaveFP);
    w.SaveBitmap(good);
    w.SaveBitmap(c.bitmap);
    EXPECT_EQ(w.SaveFP, nullptr) << "writing stopped";
    // Must do nothing, as SaveFP is null by now. The same holds for TerminateFile after it.
    w.SaveBitmap(good);
    w.TerminateFile();
    const std::string file = ReadFile(path);
    // The identification, one header and 40 rows of (40 + 15) / 16 * 2 = 6 bytes: 269 bytes in
    // all. A second record would make it 523.
    EXPECT_EQ(file.size(), 15u + 14 + 6 * 40);
    EXPECT_EQ(ParseRecords(file).size(), 1u);
  }

  // A frame bitmap that could not be created is no record either.
  BITMAPINFO* info = w.CreateDIB();
  Canvas canvas;
  w.SaveFP = std::fopen(path.c_str(), "wb");
  std::fwrite(KVLID, 1, 15, w.SaveFP);
  // The null is the bitmap that could not be created. It comes first in this file, so nothing but
  // the identification remains.
  w.DIBToBitmap(info, canvas.data(), dc, nullptr, 40, 40);
  EXPECT_EQ(w.SaveFP, nullptr);
  w.TerminateFile();
  EXPECT_EQ(ReadFile(path), StoredId());
  ReleaseDIB(info);

  // The bitmap deleted at the start is not in this list, as its handle is no longer valid.
  for (HBITMAP b : {good, colour, tooWide}) DeleteObject(b);
  ReleaseDC(w.hWnd, dc);
}

}  // namespace
}  // namespace nkvl_test
