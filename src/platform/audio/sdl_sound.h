// The sound back end on SDL2 audio. Nothing of it runs while no sound plays: the
// first sound starts a worker thread, which reads and checks the file, opens the
// output device and hands the sound to SDL's audio thread, where it is converted
// to the device format as it plays (so a long file starts as fast as a short one).
// After a while without sound the device is closed, SDL's audio subsystem shut
// down and the worker ends. Without an audio device every sound is silent, and
// nothing fails.
#pragma once
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/core/sound_backend.h"

namespace platform::audio {

// How long the device stays open after the last sound ended: a burst of presses
// reuses it, and a few seconds later nothing wakes up any more.
inline constexpr std::chrono::milliseconds kIdleClose{5000};

// The largest sound file played: six minutes of CD-quality stereo. A sound effect
// is seconds long; the cap bounds the memory a slot can take (the file is held
// whole while it plays) and the time the worker spends reading it.
inline constexpr std::size_t kMaxSoundFileBytes = std::size_t(64) << 20;

class SdlSoundBackend : public SoundBackend {
 public:
  // Touches no audio device yet.
  explicit SdlSoundBackend(std::chrono::milliseconds idleClose = kIdleClose);
  ~SdlSoundBackend() override;
  SdlSoundBackend(const SdlSoundBackend&) = delete;
  SdlSoundBackend& operator=(const SdlSoundBackend&) = delete;

  void play(const std::string& path, bool loop, bool withDefault) override;
  void stop() override;
  bool waitUntilDone() override;

 private:
  class Player;
  std::unique_ptr<Player> player_;
};

}  // namespace platform::audio
