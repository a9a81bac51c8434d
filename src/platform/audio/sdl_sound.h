// The sound back end on SDL2 audio: one output device fed from SDL's audio thread,
// so a sound keeps playing while the program's thread is busy. Without an audio
// device every sound is silent, and nothing fails.
#pragma once
#include <memory>
#include <string>

#include "platform/core/sound_backend.h"

namespace platform::audio {

class SdlSoundBackend : public SoundBackend {
 public:
  // Opens the default output device (SDL audio only, no video).
  SdlSoundBackend();
  ~SdlSoundBackend() override;
  SdlSoundBackend(const SdlSoundBackend&) = delete;
  SdlSoundBackend& operator=(const SdlSoundBackend&) = delete;

  // path: code-page-932 bytes naming a WAVE file.
  bool play(const std::string& path, bool loop) override;
  void playDefault() override;
  void stop() override;
  void waitUntilDone() override;

  // False when no audio device could be opened: then everything is silent.
  bool hasDevice() const;

 private:
  struct Device;
  std::unique_ptr<Device> device_;
};

}  // namespace platform::audio
