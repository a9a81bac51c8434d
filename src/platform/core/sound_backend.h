// What sndPlaySound asks of a sound back end. Without one installed every call is
// silent.
#pragma once
#include <string>

#include "platform/types.h"

namespace platform {

class SoundBackend {
 public:
  virtual ~SoundBackend() = default;
  // Starts playing the file, replacing whatever plays. Returns false when the file
  // cannot be played; the caller then decides about the default sound.
  virtual bool play(const std::string& path, bool loop) = 0;
  // Plays the short built-in default sound, replacing whatever plays.
  virtual void playDefault() = 0;
  virtual void stop() = 0;
  // Returns once the sound started last has finished (at once when none plays or it
  // loops).
  virtual void waitUntilDone() = 0;
};

void SetSoundBackend(SoundBackend* backend);
SoundBackend* CurrentSoundBackend();  // null: no sound

}  // namespace platform
