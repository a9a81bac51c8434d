/*
 * Mounts a size-limited tmpfs over a directory, fills it until writes fail with ENOSPC or remounts
 * it read-only, and unmounts it on destruction if the mount had succeeded.
 */
#include "support/small_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace nkvl_test {
namespace {

// For 65536 bytes this gives "size=65536,mode=0700".
std::string Options(std::size_t bytes) { return "size=" + std::to_string(bytes) + ",mode=0700"; }

}  // namespace

SmallDisk::SmallDisk(std::string dir, std::size_t bytes) : dir_(std::move(dir)), bytes_(bytes) {
  mounted_ = mount("nkvl-test", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, Options(bytes_).c_str()) == 0;
}

SmallDisk::~SmallDisk() {
  // MNT_DETACH lets the unmount succeed even while files on it are still open.
  if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
}

bool SmallDisk::fill() {
  const int fd = open((dir_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // Whole pages first, then single bytes into the last page's end.
  const std::vector<char> page(4096, 'f');
  while (write(fd, page.data(), page.size()) > 0) {
  }
  bool full = errno == ENOSPC;
  while (full && write(fd, page.data(), 1) == 1) {
  }
  full = full && errno == ENOSPC;
  close(fd);
  return full;
}

bool SmallDisk::makeReadOnly() {
  // A remount replaces the old flags, so nosuid and nodev are passed again.
  return mounted_ && mount("nkvl-test", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                           Options(bytes_).c_str()) == 0;
}

}  // namespace nkvl_test
