// The pattern cache file: the 13 frames of a first start kept as raw monochrome
// bitmaps, so that later starts load them instead of computing them.
//
// Layout: the identification "WindowsKVL3101" with its NUL, then one record per
// frame: the 14-byte bitmap description (little-endian) and its pixel rows.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "patterns/canvas.h"
#include "patterns/pattern_file.h"
#include "common/profile_keys.h"
#include "resources/texts.h"
#include "shell/NKVL.h"

const char* const KVLID = "WindowsKVL3101";

namespace {

constexpr int kPathSize = 1024;
constexpr std::size_t kIdBytes = 15;  // strlen(KVLID) + 1
constexpr std::size_t kHeaderBytes = 14;
static_assert(kMaxRecordPixelBytes == 2 * ((DIBW + 15) / 16) * DIBH, "the largest well-formed record");
constexpr char kFileName[] = "nkvlbmp.dat";

// The part of the identification before the version digits: a file that starts
// with it is a pattern file of this program, which may be rewritten.
constexpr std::size_t kIdPrefixBytes = 10;  // "WindowsKVL"
// Other names tried in the Windows directory when "nkvlbmp.dat" there is no
// pattern file of ours: "nkvlbmp-1.dat" and on.
constexpr int kMaxOtherNames = 99;

// An existing regular file opened for reading: a directory is no pattern file, and
// a FIFO or a device must never hold the start.
FILE* OpenExisting(const char* path) { return OpenRegularFile(path, "rb"); }

// file = dir, separator, name; false when that does not fit the buffer.
bool JoinPath(char* file, const char* dir, const char* name = kFileName) {
  int n = std::snprintf(file, kPathSize, "%s%c%s", dir, PATH_SEPARATOR, name);
  return n >= 0 && n < kPathSize;
}

// A file the start may overwrite: empty, or a pattern file of any version (its
// first n bytes read).
bool IsStaleCache(const char* head, std::size_t n) {
  return n == 0 || (n >= kIdPrefixBytes && std::memcmp(head, KVLID, kIdPrefixBytes) == 0);
}

// A new pattern file in the Windows directory, next to win.ini: never over a file
// that exists there. file gets its path; null when none can be made.
FILE* CreateInWindowsDirectory(char* file) {
  char dir[kPathSize];
  UINT len = GetWindowsDirectory(dir, sizeof dir);
  if (len == 0 || len >= sizeof dir) return nullptr;
  for (int i = 0; i <= kMaxOtherNames; ++i) {
    char name[32];
    if (i == 0) {
      std::snprintf(name, sizeof name, "%s", kFileName);
    } else {
      std::snprintf(name, sizeof name, "nkvlbmp-%d.dat", i);
    }
    if (!JoinPath(file, dir, name)) return nullptr;
    if (FILE* f = OpenRegularFile(file, "wbx")) return f;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

void CloseStream(FILE*& stream) {
  if (stream) std::fclose(stream);
  stream = nullptr;
}

// A record the reader accepts: one plane, one bit per pixel, at most the canvas
// size, rows padded to 16 bits.
bool WellFormed(const BITMAP& bm) {
  return bm.bmPlanes == 1 && bm.bmBitsPixel == 1 && bm.bmWidth > 0 && bm.bmWidth <= DIBW &&
         bm.bmHeight > 0 && bm.bmHeight <= DIBH && bm.bmWidthBytes == 2 * ((bm.bmWidth + 15) / 16);
}

std::size_t PixelBytes(const BITMAP& bm) {
  return static_cast<std::size_t>(bm.bmWidthBytes) * static_cast<std::size_t>(bm.bmHeight);
}

void Put16(BYTE* out, std::int16_t v) {
  auto u = static_cast<std::uint16_t>(v);
  out[0] = static_cast<BYTE>(u & 0xFF);
  out[1] = static_cast<BYTE>(u >> 8);
}

std::int16_t Get16(const BYTE* in) { return static_cast<std::int16_t>(in[0] | (in[1] << 8)); }

// The stored description; bmBits has no meaning in the file and is stored as 0.
void EncodeHeader(const BITMAP& bm, BYTE (&out)[kHeaderBytes]) {
  Put16(out + 0, 0);  // bmType of every bitmap
  Put16(out + 2, bm.bmWidth);
  Put16(out + 4, bm.bmHeight);
  Put16(out + 6, bm.bmWidthBytes);
  out[8] = bm.bmPlanes;
  out[9] = bm.bmBitsPixel;
  std::memset(out + 10, 0, 4);
}

BITMAP DecodeHeader(const BYTE (&in)[kHeaderBytes]) {
  BITMAP bm{};
  bm.bmType = Get16(in + 0);
  bm.bmWidth = Get16(in + 2);
  bm.bmHeight = Get16(in + 4);
  bm.bmWidthBytes = Get16(in + 6);
  bm.bmPlanes = in[8];
  bm.bmBitsPixel = in[9];
  return bm;
}

}  // namespace

FILE* GetKVLFile(char* file) {
  GetProfileString(profile::kSection, profile::kPatternFileKey, "", file, kPathSize);
  if (file[0] != '\0') {
    if (FILE* f = OpenExisting(file)) return f;
  }
  char dir[kPathSize];
  UINT len = GetWindowsDirectory(dir, sizeof dir);
  if (len > 0 && len < sizeof dir && JoinPath(file, dir)) {
    if (FILE* f = OpenExisting(file)) return f;
  }
  // Without a usable absolute name of the current directory the plain file name
  // still means the same file there.
  len = GetCurrentDirectory(sizeof dir, dir);
  if (len == 0 || len >= sizeof dir || !JoinPath(file, dir)) std::snprintf(file, kPathSize, "%s", kFileName);
  return OpenExisting(file);
}

void MainWindow::InitializeFile() {
  SaveFP = nullptr;
  char filename[kPathSize];
  LoadFP = GetKVLFile(filename);
  bool rewrite = false;
  if (LoadFP) {
    char id[kIdBytes];
    const std::size_t n = std::fread(id, 1, kIdBytes, LoadFP);
    if (n == kIdBytes && std::memcmp(id, KVLID, kIdBytes) == 0) return;
    CloseStream(LoadFP);
    rewrite = IsStaleCache(id, n);
  }
  MessageBox(nullptr, texts::kMsgGeneratePatterns, texts::kCaption, MB_OK);
  // Without a Windows directory there is no profile either, and the lock will say
  // so: the frames are computed, and nothing is kept.
  if (!rewrite && GetWindowsDirectory(nullptr, 0) == 0) return;
  // A stale pattern file is rewritten where it was found; any other file found is
  // the user's and stays as it is, and a new file goes to the Windows directory.
  SaveFP = rewrite ? OpenRegularFile(filename, "wb") : CreateInWindowsDirectory(filename);
  if (!SaveFP) {
    MessageBox(nullptr, texts::kMsgCannotCreatePatternFile, texts::kCaption, MB_OK);
    std::exit(-1);
  }
  std::snprintf(SaveName, sizeof SaveName, "%s", filename);
  SaveFailed = false;
  if (std::fwrite(KVLID, 1, kIdBytes, SaveFP) != kIdBytes) {
    SaveFailed = true;
    CloseSave();
  }
  WriteProfileString(profile::kSection, profile::kPatternFileKey, filename);
}

bool ReadPatternRecord(FILE* in, BITMAP* bm, BYTE* bits) {
  BYTE raw[kHeaderBytes];
  if (std::fread(raw, 1, kHeaderBytes, in) != kHeaderBytes) return false;
  *bm = DecodeHeader(raw);
  if (!WellFormed(*bm)) return false;
  const std::size_t n = PixelBytes(*bm);
  return std::fread(bits, 1, n, in) == n;
}

HBITMAP MainWindow::LoadBitmap() {
  if (!LoadFP) return nullptr;
  // A record that is missing or not well formed ends the reading: this and every
  // later frame of the start are computed, and the file is left as it is.
  BITMAP bm{};
  BYTE bits[kMaxRecordPixelBytes];
  HBITMAP bitmap = ReadPatternRecord(LoadFP, &bm, bits) ? CreateBitmapIndirect(&bm, bits) : nullptr;
  if (!bitmap) CloseStream(LoadFP);
  return bitmap;
}

void MainWindow::SaveBitmap(HBITMAP bitmap) {
  if (!SaveFP) return;
  // A frame that cannot be described or read back ends the file at the last
  // complete record: a record missing in the middle would shift every later one.
  BITMAP bm{};
  BYTE* bits = nullptr;
  bool saved = false;
  if (bitmap && GetObject(bitmap, sizeof bm, &bm) == static_cast<int>(sizeof bm) && WellFormed(bm)) {
    std::size_t n = PixelBytes(bm);
    bits = new (std::nothrow) BYTE[n];
    if (bits && GetBitmapBits(bitmap, static_cast<LONG>(n), bits) == static_cast<LONG>(n)) {
      BYTE raw[kHeaderBytes];
      EncodeHeader(bm, raw);
      saved = std::fwrite(raw, 1, kHeaderBytes, SaveFP) == kHeaderBytes && std::fwrite(bits, 1, n, SaveFP) == n;
      if (!saved) SaveFailed = true;  // part of a record may have gone out
    }
  }
  delete[] bits;
  if (!saved) CloseSave();
}

void MainWindow::CloseSave() {
  // What stdio still holds goes out here: a full disk may show only now.
  if (SaveFP && std::fclose(SaveFP) != 0) SaveFailed = true;
  SaveFP = nullptr;
}

void MainWindow::TerminateFile() {
  CloseStream(LoadFP);
  CloseSave();
  if (!SaveFailed) return;
  // A file cut short would have the next start compute part of the frames and keep
  // a file that is not whole; removed, the next start writes it again. The frames
  // of this run are all there, in memory.
  SaveFailed = false;
  RemoveFile(SaveName);
  char text[kPathSize + 128];
  std::snprintf(text, sizeof text, texts::kFmtPatternFileCut, SaveName);
  MessageBox(nullptr, text, texts::kCaption, MB_OK);
}
