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

  bool play(const std::string& path, bool loop) override {
    if (path.starts_with("missing")) {
      calls.push_back("fail " + path);
      return false;
    }
    calls.push_back((loop ? "loop " : "play ") + path);
    return true;
  }
  void playDefault() override { calls.push_back("default"); }
  void stop() override { calls.push_back("stop"); }
  void waitUntilDone() override { calls.push_back("wait"); }

  std::vector<std::string> calls;
};

}  // namespace nkvl_test
