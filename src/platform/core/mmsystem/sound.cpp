// sndPlaySound on top of the installed sound back end.
#include <atomic>

#include "platform/core/sound_backend.h"
#include "platform/mmsystem.h"

namespace platform {
namespace {
std::atomic<SoundBackend*> g_backend{nullptr};
std::atomic<std::uint64_t> g_plays{0};
}

void SetSoundBackend(SoundBackend* backend) { g_backend.store(backend); }
SoundBackend* CurrentSoundBackend() { return g_backend.load(); }
std::uint64_t SoundPlaysAsked() { return g_plays.load(); }

}  // namespace platform

BOOL sndPlaySound(LPCSTR soundName, UINT flags) {
  platform::SoundBackend* backend = platform::CurrentSoundBackend();
  if (soundName == nullptr) {
    if (backend) backend->stop();
    return TRUE;
  }
  if (!backend) return FALSE;
  const bool loop = (flags & SND_LOOP) != 0;
  platform::g_plays.fetch_add(1);
  backend->play(soundName, loop, (flags & SND_NODEFAULT) == 0);
  // A looping sound never ends, so it always returns at once.
  if (flags & SND_ASYNC || loop) return TRUE;
  return backend->waitUntilDone() ? TRUE : FALSE;
}
