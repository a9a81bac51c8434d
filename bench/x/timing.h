// What the X benchmarks share: a duration in milliseconds, a set of samples told
// as its median with the least and the most ("missing" when there is none: a
// figure that could not be measured is never printed as a number), and the
// benchmark's own directory.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Samples {
  std::vector<double> values;
  void add(double v) { values.push_back(v); }
  void clear() { values.clear(); }
  std::optional<double> median() const {
    if (values.empty()) return std::nullopt;
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }
  std::string text(const char* unit, int decimals = 1) const {
    if (values.empty()) return "missing";
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    char out[96];
    std::snprintf(out, sizeof out, "%.*f (%.*f-%.*f) %s", decimals, *median(), decimals, *least, decimals, *most, unit);
    return out;
  }
};

// Why a benchmark that drives the program cannot run without a server.
inline constexpr char kNeedsDisplay[] = "needs an X display in $DISPLAY (bench/x/run.sh starts a private one)";

// A new temporary directory, made the working directory: the program's Windows
// directory and working directory are the benchmark's own, never the user's.
// Empty when none can be had.
inline std::string EnterTemporaryDirectory() {
  char dir[] = "/tmp/nkvl-xbench-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) return {};
  return dir;
}

}  // namespace bench
