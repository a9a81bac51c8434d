// A sound back end that records what sndPlaySound asks of it. Files whose name
// starts with "missing" cannot be played.
#pragma once
#include <string>
#include <vector>

#include "platform/core/sound_backend.h"

namespace nkvl_test {

class RecordingSoundBackend : public platform::SoundBackend {
 public:
  RecordingSoundBackend() { platform::SetSoundBackend(this); }
  ~RecordingSoundBackend() override { platform::SetSoundBackend(nullptr); }

  // "play a.wav", "loop a.wav", with " or default" when the default sound stands in.
  void play(const std::string& path, bool loop, bool withDefault) override {
    calls.push_back((loop ? "loop " : "play ") + path + (withDefault ? " or default" : ""));
    last_ = path;
  }
  void stop() override { calls.push_back("stop"); }
  bool waitUntilDone() override {
    calls.push_back("wait");
    return !last_.starts_with("missing");
  }

  std::vector<std::string> calls;

 private:
  std::string last_;
};

}  // namespace nkvl_test
