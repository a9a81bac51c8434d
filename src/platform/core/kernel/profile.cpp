// The profile store: win.ini in the Windows directory. Several instances may run at
// once, so every change is a read-modify-write under an exclusive lock on a lock file
// that is never replaced, and lands by renaming a complete, synced temporary file over
// win.ini: a reader or a crash sees the old file or the new one, never a mix.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/kernel/codepage.h"
#include "platform/core/kernel/file_open.h"
#include "platform/core/kernel/profile.h"
#include "platform/core/kernel/profile_lines.h"
#include "platform/core/kernel/profile_text.h"
#include "platform/core/kernel/windows_dir.h"
#include "platform/core/log.h"
#include "platform/kernel.h"

namespace {

constexpr char kProfileName[] = "/win.ini";

std::optional<platform::ProfileUnreadable>& ReadFailure() {
  static std::optional<platform::ProfileUnreadable> failure;
  return failure;
}

// Only the first failure is kept: the one the lock tells.
void NoteUnreadable(std::string path, platform::ProfileProblem problem) {
  if (!ReadFailure()) ReadFailure() = platform::ProfileUnreadable{std::move(path), problem};
}
constexpr char kLockName[] = "/win.ini.lock";

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor& operator=(FileDescriptor&&) = delete;

  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Closes now and reports the error a delayed write may only show here.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

// Held for the life of the object; released by the kernel if the process dies.
std::optional<FileDescriptor> LockProfile(const std::string& dir, int operation) {
  FileDescriptor fd(open((dir + kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!fd.ok()) return std::nullopt;
  while (flock(fd.get(), operation) != 0) {
    if (errno != EINTR) return std::nullopt;
  }
  return fd;
}

constexpr off_t kMaxProfileBytes = NKVL_PROFILE_MAX_BYTES;

struct ProfileFile {
  std::string path;                // where the bytes live (a symbolic link's target)
  std::string bytes;               // empty when there is no file yet
  std::optional<mode_t> mode;      // the existing file's permissions
};

platform::ProfileProblem ProblemOf(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return platform::ProfileProblem::kNoPermission;
    case EINVAL:  // not a regular file
    case ELOOP:
    case ENOENT:  // a link that leads nowhere
      return platform::ProfileProblem::kNotRegularFile;
    default: return platform::ProfileProblem::kReadError;
  }
}

// The file's bytes, or why they cannot be had: such a file must not be replaced.
std::variant<ProfileFile, platform::ProfileProblem> ReadProfile(const std::string& dir) {
  ProfileFile file{dir + kProfileName, {}, std::nullopt};
  FileDescriptor fd(platform::OpenRegular(file.path, O_RDONLY));
  if (!fd.ok()) {
    const int error = errno;
    struct stat link{};
    if (error == ENOENT && lstat(file.path.c_str(), &link) != 0) return file;  // no file yet
    return ProblemOf(error);
  }
  struct stat st{};
  if (fstat(fd.get(), &st) != 0) return platform::ProfileProblem::kReadError;
  if (st.st_size > kMaxProfileBytes) return platform::ProfileProblem::kTooLarge;
  file.mode = st.st_mode & 0777;
  // Replace a linked file where it is, keeping the link.
  if (char* real = realpath(file.path.c_str(), nullptr)) {
    file.path = real;
    std::free(real);
  }
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd.get(), buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return platform::ProfileProblem::kReadError;
    }
    file.bytes.append(buf, static_cast<std::size_t>(n));
    // The size was checked, but a file may grow while it is read.
    if (file.bytes.size() > static_cast<std::size_t>(kMaxProfileBytes)) return platform::ProfileProblem::kTooLarge;
  }
  return file;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void SyncDirectory(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  FileDescriptor fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.ok()) fsync(fd.get());  // durability only: the rename has already happened
}

// Call with the exclusive lock held: the temporary name is then ours alone, and a
// leftover from a writer that died is simply replaced. Gives 0, or the errno of
// the step that failed; the old file is then as it was.
int ReplaceProfile(const ProfileFile& file, std::string_view bytes) {
  const std::string temp = file.path + ".tmp";
  unlink(temp.c_str());
  FileDescriptor fd(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd.ok()) return errno;
  // Owner-only whatever the old file's mode or the umask: it holds the password.
  if (fchmod(fd.get(), 0600) != 0 || !WriteAll(fd.get(), bytes) || fsync(fd.get()) != 0 || !fd.Close() ||
      rename(temp.c_str(), file.path.c_str()) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    return error;
  }
  SyncDirectory(file.path);
  return 0;
}

// The reason GetLastError gives for a file that could not be replaced.
DWORD ErrorOf(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    default: return ERROR_WRITE_FAULT;
  }
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Copies `text` up to its first NUL, bounded by the buffer and never splitting a
// double-byte character; returns the bytes copied without the NUL.
int CopyValue(std::string_view text, LPSTR out, int size) {
  text = text.substr(0, text.find('\0'));
  return static_cast<int>(platform::CopyCp932(text, out, static_cast<std::size_t>(size)));
}

// Names, each ending in NUL, then one more NUL; only whole names that fit are copied.
// Returns the bytes copied without the final NUL.
int CopyList(const std::vector<std::string_view>& names, LPSTR out, int size) {
  std::size_t used = 0;
  const auto room = static_cast<std::size_t>(size);
  for (std::string_view name : names) {
    name = name.substr(0, name.find('\0'));
    if (used + name.size() + 2 > room) break;
    std::memcpy(out + used, name.data(), name.size());
    used += name.size();
    out[used++] = '\0';
  }
  out[used] = '\0';
  if (used == 0 && room > 1) out[1] = '\0';
  return static_cast<int>(used);
}

// Why the text cannot say for sure what `key` holds: read as code page 932, a
// UTF-16 file or a key given twice would give the default for a value it holds.
std::optional<platform::ProfileProblem> Doubt(std::string_view text, LPCSTR section, LPCSTR key) {
  if (platform::profile::IsUtf16(text)) return platform::ProfileProblem::kUtf16;
  if (section && key && platform::profile::HeldMoreThanOnce(text, section, key))
    return platform::ProfileProblem::kKeyTwice;
  return std::nullopt;
}

}  // namespace

namespace platform {

const std::optional<ProfileUnreadable>& ProfileReadFailure() { return ReadFailure(); }
void ForgetProfileReadFailure() { ReadFailure().reset(); }

}  // namespace platform

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  std::string text;
  if (const std::optional<std::string> dir = platform::WindowsDirectory()) {
    // Renaming already makes every read see a whole file; the shared lock makes a
    // read wait for a write in progress, so it sees that write's result.
    const auto lock = LockProfile(*dir, LOCK_SH);
    auto file = ReadProfile(*dir);
    if (auto* read = std::get_if<ProfileFile>(&file)) {
      text = std::move(read->bytes);
      if (const auto unsure = Doubt(text, section, key)) {
        NoteUnreadable(*dir + kProfileName, *unsure);
        text.clear();
      }
    } else {
      // The default given below stands in for a value the file may hold.
      NoteUnreadable(*dir + kProfileName, std::get<platform::ProfileProblem>(file));
    }
  } else {
    NoteUnreadable(platform::ChosenWindowsDirectory(), platform::ProfileProblem::kNoWindowsDirectory);
  }
  namespace profile = platform::profile;
  if (!section) return CopyList(profile::SectionNames(text), out, size);
  if (!key) return CopyList(profile::KeyNames(text, section), out, size);
  const std::optional<std::string_view> value = profile::FindValue(text, section, key);
  return CopyValue(value ? *value : std::string_view(defaultValue ? defaultValue : ""), out, size);
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
  if (!section) return Fail(ERROR_INVALID_PARAMETER);
  if (ReadFailure()) return Fail(ERROR_INVALID_DATA);
  const std::optional<std::string> dir = platform::WindowsDirectory();
  if (!dir) return Fail(ERROR_PATH_NOT_FOUND);
  // Without the lock (a read-only file system) nothing can be written, but a value
  // the file holds already needs no writing.
  const auto lock = LockProfile(*dir, LOCK_EX);
  const int lockError = lock ? 0 : errno != 0 ? errno : EIO;
  const auto read = ReadProfile(*dir);
  const ProfileFile* file = std::get_if<ProfileFile>(&read);
  if (!file || platform::profile::IsUtf16(file->bytes)) return Fail(ERROR_INVALID_DATA);
  // A file its owner made read-only stays as it is, as it would on the original.
  if (file->mode && !(*file->mode & S_IWUSR)) return Fail(ERROR_ACCESS_DENIED);
  const auto optional = [](LPCSTR s) { return s ? std::optional<std::string_view>(s) : std::nullopt; };
  const std::optional<std::string> edited = platform::profile::Edit(file->bytes, section, optional(key), optional(value));
  if (!edited) return Fail(ERROR_INVALID_PARAMETER);
  // Never a file that the next read would refuse.
  if (edited->size() > static_cast<std::size_t>(kMaxProfileBytes)) return Fail(ERROR_FILE_TOO_LARGE);
  if (*edited == file->bytes) return TRUE;  // nothing to change: leave the file (or its absence) alone
  const int error = lock ? ReplaceProfile(*file, *edited) : lockError;
  if (error == 0) return TRUE;
  // The program may not say it; whoever reads the log learns why the value was lost.
  platform::LogFailure("profile", "%s could not be written: %s", file->path.c_str(), std::strerror(error));
  return Fail(ErrorOf(error));
}
