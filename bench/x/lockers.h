// The screen lockers an X benchmark starts, as its command line names them:
// "NAME=PATH ARG..." each; a path ending in "/nkvl" is this program.
#pragma once
#include <optional>
#include <sstream>
#include <string>
#include <vector>

struct Locker {
  std::string name, path;
  std::vector<std::string> args;
  bool ours() const { return path.size() >= 5 && path.compare(path.size() - 5, 5, "/nkvl") == 0; }
};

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
