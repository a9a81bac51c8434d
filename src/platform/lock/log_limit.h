// Repeated messages cut down to what a person reads: a kind of message is written
// the first time it comes, and no more than a few lines a minute are written in
// all. What is held back is counted, and the count is said in one line at the
// first message of a later minute. A client that makes the program fail a request
// thousands of times a second (destroying its windows in a loop) fills no disk.
#pragma once
#include <chrono>
#include <cstdint>
#include <unordered_set>

namespace platform::lock {

class LogLimit {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kLinesPerMinute = 5;

  struct Lines {
    bool message = false;  // write this message
    long heldBack = 0;     // first write that so many earlier ones were held back
  };
  Lines note(std::uint32_t kind, Clock::time_point now) {
    Lines out;
    if (!started_ || now - minute_ >= std::chrono::minutes(1)) {
      started_ = true;
      minute_ = now;
      written_ = 0;
      out.heldBack = heldBack_;
      heldBack_ = 0;
      if (out.heldBack > 0) ++written_;
    }
    if (written_ < kLinesPerMinute && seen_.insert(kind).second) {
      ++written_;
      out.message = true;
    } else {
      ++heldBack_;
    }
    return out;
  }

 private:
  bool started_ = false;
  Clock::time_point minute_;
  int written_ = 0;  // lines in this minute
  long heldBack_ = 0;
  std::unordered_set<std::uint32_t> seen_;
};

}  // namespace platform::lock
