#include "first_start_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "support/temp_dir.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFiles[] = {"nkvlbmp.dat", "win.ini"};

// A directory for this build of the program (its time and size), so that a
// rebuilt program computes its frames anew.
std::string Kept(const std::string& kind) {
  struct stat st{};
  stat(NKVL_PROGRAM, &st);
  return std::string(NKVL_FIRST_START_CACHE) + "/" + kind + "-" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + "-" + std::to_string(st.st_size);
}

}  // namespace

bool CopyFirstStart(const std::string& kind, const std::string& windowsDir) {
  const std::string kept = Kept(kind);
  std::error_code error;
  for (const char* name : kFiles) {
    fs::copy_file(kept + "/" + name, windowsDir + "/" + name, fs::copy_options::overwrite_existing, error);
    if (error) return false;
  }
  const std::string madeIn = nkvl_test::ReadFile(kept + "/made-in");
  std::string ini = nkvl_test::ReadFile(windowsDir + "/win.ini");
  for (std::size_t at = 0; (at = ini.find(madeIn, at)) != std::string::npos; at += windowsDir.size())
    ini.replace(at, madeIn.size(), windowsDir);
  nkvl_test::WriteFile(windowsDir + "/win.ini", ini);
  return true;
}

void KeepFirstStart(const std::string& kind, const std::string& windowsDir) {
  // Made whole under another name, then renamed: a reader never sees half of it.
  const std::string kept = Kept(kind), making = kept + ".making-" + std::to_string(getpid());
  std::error_code error;
  fs::create_directories(making, error);
  for (const char* name : kFiles) fs::copy_file(windowsDir + "/" + name, making + "/" + name, error);
  nkvl_test::WriteFile(making + "/made-in", windowsDir);
  if (error || rename(making.c_str(), kept.c_str()) != 0) fs::remove_all(making, error);
}

}  // namespace e2e
