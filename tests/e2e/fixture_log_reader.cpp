/*
 * Answers every query from a fresh read of the whole log, so each sees what the fixture has
 * written by then.
 */
#include <algorithm>
#include <sstream>

#include "desktop.h"
#include "fixture_log.h"
#include "support/temp_dir.h"

namespace e2e {

std::vector<std::string> FixtureLogReader::lines() const {
  std::istringstream in(nkvl_test::ReadFile(path_));
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

bool FixtureLogReader::hasLine(const std::string& line) const {
  const auto all = lines();
  return std::find(all.begin(), all.end(), line) != all.end();
}

std::vector<std::string> FixtureLogReader::linesUntil(std::size_t from, const std::string& last) const {
  std::vector<std::string> out;
  Eventually([&] {
    const auto all = lines();
    // Clamped because the log may still be shorter than `from`: from 5 with 3 lines gives an empty
    // result, not an iterator past the end.
    out.assign(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
    return std::find(out.begin(), out.end(), last) != out.end();
  });
  return out;
}

}  // namespace e2e
