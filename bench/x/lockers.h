// The screen lockers an X benchmark starts, as its command line names them:
// "NAME=PATH ARG..." each; a path ending in "/nkvl" is this program; and the memory
// a locker holds.
#pragma once
#include <sys/types.h>

#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"

inline bool IsThisProgram(const std::string& path) {
  return path.size() >= 5 && path.compare(path.size() - 5, 5, "/nkvl") == 0;
}

struct Locker {
  std::string name, path;
  std::vector<std::string> args;
  bool ours() const { return IsThisProgram(path); }
};

// Starts a locker on the display, its output dropped (a peer's warnings about the
// session would bury the figures); this program in the Windows directory given, on
// X, with a silent sound driver.
inline std::unique_ptr<e2e::ChildProcess> StartLocker(const std::string& display, const std::string& windowsDir,
                                                      const std::string& path, const std::vector<std::string>& args) {
  std::map<std::string, std::string> env{{"DISPLAY", display}};
  if (IsThisProgram(path))
    env.insert({{"NKVL_WINDIR", windowsDir}, {"QT_QPA_PLATFORM", "xcb"}, {"SDL_AUDIODRIVER", "dummy"}});
  return std::make_unique<e2e::ChildProcess>(path, env, args, e2e::ChildProcess::Output{"/dev/null", "/dev/null"});
}

inline std::optional<Locker> ParseLocker(const std::string& word) {
  const auto eq = word.find('=');
  if (eq == std::string::npos || eq == 0) return std::nullopt;
  Locker l;
  l.name = word.substr(0, eq);
  std::istringstream rest(word.substr(eq + 1));
  rest >> l.path;
  for (std::string arg; rest >> arg;) l.args.push_back(arg);
  if (l.path.empty()) return std::nullopt;
  return l;
}

// A process's own resident size in kB (shared pages it touched included), -1 when
// it is gone.
inline long ResidentKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// What a locker holds, in kB: the resident pages of every mapping but the System V
// shared segments, which count whole (pages the X server has written for it are
// not resident in the process until it touches them), of the process and of what
// it started (this program's keeper starts the program it holds the lock for);
// -1 when the process is gone.
inline long MemoryKb(pid_t pid, long* segmentsKb = nullptr) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  long kb = 0, segments = 0;
  bool segment = false;
  bool any = false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    // A mapping starts with its address range in lower-case hex; its fields with
    // a capitalised name.
    if (std::islower(static_cast<unsigned char>(line[0])) || std::isdigit(static_cast<unsigned char>(line[0]))) {
      segment = line.find("/SYSV") != std::string::npos;
      any = true;
      continue;
    }
    if (segment && line.rfind("Size:", 0) == 0) segments += std::stol(line.substr(5));
    if (!segment && line.rfind("Rss:", 0) == 0) kb += std::stol(line.substr(4));
  }
  if (!any) return -1;
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  for (pid_t child; children >> child;) {
    long childSegments = 0;
    const long childKb = MemoryKb(child, &childSegments);
    if (childKb < 0) continue;
    kb += childKb - childSegments;
    segments += childSegments;
  }
  if (segmentsKb) *segmentsKb = segments;
  return kb + segments;
}
