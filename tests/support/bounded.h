// For tests of what must never hang: the body runs in a child process that is
// killed when it outlives its limit, so the test ends and says so either way.
#pragma once
#include <chrono>
#include <functional>
#include <optional>

namespace nkvl_test {

// The body's result as the child's exit code (0 to 255), or null when it did not
// end within the limit or died of a signal.
std::optional<int> RunWithin(std::chrono::milliseconds limit, const std::function<int()>& body);

}  // namespace nkvl_test
