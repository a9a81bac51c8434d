// What the X benchmarks share: a duration in milliseconds, and a set of samples
// told as its median with the least and the most ("missing" when there is none:
// a figure that could not be measured is never printed as a number).
#pragma once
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

}  // namespace bench
