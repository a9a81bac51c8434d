// What sndPlaySound asks of a sound back end. Without one installed every call is
// silent.
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"

namespace platform {

class SoundBackend {
 public:
  virtual ~SoundBackend() = default;
  // Starts playing the file (code-page-932 bytes), replacing whatever plays, and
  // returns at once: the file is opened and decoded away from the caller's thread.
  // When it cannot be played, the short default sound plays instead if
  // `withDefault`, else nothing does (the old sound stops either way).
  virtual void play(const std::string& path, bool loop, bool withDefault) = 0;
  virtual void stop() = 0;
  // Returns once the sound asked for last has ended, or at once when it loops or
  // nothing plays; true when it was the file that played.
  virtual bool waitUntilDone() = 0;
};

void SetSoundBackend(SoundBackend* backend);
SoundBackend* CurrentSoundBackend();  // null: no sound
// How many sounds sndPlaySound has asked a back end to play so far.
std::uint64_t SoundPlaysAsked();

}  // namespace platform
