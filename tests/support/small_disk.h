// A small tmpfs mounted over a directory for the life of the object, for a Windows
// directory that fills up or turns read-only. Mounting needs root (or the right to
// mount); without it mounted() is false and the test skips.
#pragma once
#include <cstddef>
#include <string>

namespace nkvl_test {

class SmallDisk {
 public:
  SmallDisk(std::string dir, std::size_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  // Writes a file until not one byte more fits; true when the disk ended full.
  bool fill();
  // The files stay, read-only from now on.
  bool makeReadOnly();

 private:
  std::string dir_;
  std::size_t bytes_;
  bool mounted_ = false;
};

}  // namespace nkvl_test
