#include "platform/audio/sdl_sound.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <vector>

#include "platform/core/codepage.h"

namespace platform::audio {
namespace {

// Every sound is converted to this one format when it is loaded, so the audio
// thread only copies bytes.
constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr SDL_AudioFormat kFormat = AUDIO_S16SYS;
constexpr std::size_t kFrameBytes = kChannels * sizeof(Sint16);
// About 23 ms: short enough that a click's sound starts with its animation.
constexpr Uint16 kBufferFrames = 1024;

using Samples = std::vector<Uint8>;

// The built-in default sound: 150 ms of 880 Hz, ramped at both ends so it does not
// click.
Samples DefaultTone() {
  constexpr int frames = kRate * 150 / 1000;
  constexpr int ramp = kRate * 5 / 1000;
  Samples bytes(frames * kFrameBytes);
  for (int i = 0; i < frames; ++i) {
    const double envelope = std::min({1.0, double(i) / ramp, double(frames - 1 - i) / ramp});
    const double wave = std::sin(2 * std::numbers::pi * 880 * i / kRate);
    const auto value = static_cast<Sint16>(std::lround(0.3 * 32767 * envelope * wave));
    for (int c = 0; c < kChannels; ++c) std::memcpy(&bytes[i * kFrameBytes + c * sizeof value], &value, sizeof value);
  }
  return bytes;
}

// The whole WAVE file in the device format; null when it cannot be read.
std::optional<Samples> LoadWave(const std::string& utf8Path) {
  SDL_AudioSpec source;
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(utf8Path.c_str(), &source, &data, &length)) return std::nullopt;
  std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> wave(data, SDL_FreeWAV);
  const Uint32 sourceFrame = SDL_AUDIO_BITSIZE(source.format) / 8 * source.channels;
  length -= length % sourceFrame;
  if (length == 0) return Samples{};
  // The converter takes the whole sound at once; SDL's audio stream drops the last
  // 1024 frames of a resampled sound.
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, source.format, source.channels, source.freq, kFormat, kChannels, kRate) < 0)
    return std::nullopt;
  Samples out(std::size_t(length) * std::size_t(std::max(cvt.len_mult, 1)));
  std::memcpy(out.data(), wave.get(), length);
  cvt.buf = out.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return std::nullopt;
  const auto converted = static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len);
  out.resize(converted - converted % kFrameBytes);
  return out;
}

}  // namespace

struct SdlSoundBackend::Device {
  SDL_AudioDeviceID id = 0;
  bool subsystem = false;
  Samples tone = DefaultTone();
  // The sound playing; shared with the audio thread under SDL_LockAudioDevice.
  Samples sound;
  std::size_t position = 0;
  bool loop = false;

  static void SDLCALL Fill(void* user, Uint8* out, int length) {
    auto& d = *static_cast<Device*>(user);
    const auto wanted = static_cast<std::size_t>(length);
    std::size_t done = 0;
    while (done < wanted && d.position < d.sound.size()) {
      const std::size_t n = std::min(wanted - done, d.sound.size() - d.position);
      std::memcpy(out + done, d.sound.data() + d.position, n);
      done += n;
      d.position += n;
      if (d.loop && d.position == d.sound.size()) d.position = 0;
    }
    std::memset(out + done, 0, wanted - done);
  }

  // Replaces the sound playing at once; the old samples are freed outside the lock.
  void start(Samples samples, bool repeat) {
    SDL_LockAudioDevice(id);
    sound.swap(samples);
    position = 0;
    loop = repeat;
    SDL_UnlockAudioDevice(id);
  }
};

SdlSoundBackend::SdlSoundBackend() : device_(std::make_unique<Device>()) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHintWithPriority(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Windows Korvel", SDL_HINT_DEFAULT);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  device_->subsystem = true;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = kFormat;
  want.channels = kChannels;
  want.samples = kBufferFrames;
  want.callback = Device::Fill;
  want.userdata = device_.get();
  // No allowed changes: SDL converts to the hardware's format itself.
  device_->id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device_->id != 0) SDL_PauseAudioDevice(device_->id, 0);
}

SdlSoundBackend::~SdlSoundBackend() {
  if (device_->id != 0) SDL_CloseAudioDevice(device_->id);
  if (device_->subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSoundBackend::hasDevice() const { return device_->id != 0; }

bool SdlSoundBackend::play(const std::string& path, bool loop) {
  if (!hasDevice()) return false;
  std::optional<Samples> samples = LoadWave(Cp932ToUtf8(path));
  if (!samples) return false;
  device_->start(std::move(*samples), loop);
  return true;
}

void SdlSoundBackend::playDefault() {
  if (hasDevice()) device_->start(device_->tone, false);
}

void SdlSoundBackend::stop() {
  if (hasDevice()) device_->start({}, false);
}

void SdlSoundBackend::waitUntilDone() {
  if (!hasDevice()) return;
  constexpr Uint64 kBufferMs = kBufferFrames * 1000 / kRate + 1;
  SDL_LockAudioDevice(device_->id);
  const std::size_t left = device_->loop ? 0 : device_->sound.size() - device_->position;
  SDL_UnlockAudioDevice(device_->id);
  if (left == 0) return;
  // Bounded, in case the device stalls: the rest of the sound plus a second.
  const Uint64 deadline = SDL_GetTicks64() + left / kFrameBytes * 1000 / kRate + 1000;
  for (;;) {
    SDL_LockAudioDevice(device_->id);
    const bool busy = !device_->loop && device_->position < device_->sound.size();
    SDL_UnlockAudioDevice(device_->id);
    if (!busy || SDL_GetTicks64() >= deadline) break;
    SDL_Delay(5);
  }
  // The device still holds up to two buffers of the tail.
  SDL_Delay(static_cast<Uint32>(2 * kBufferMs));
}

}  // namespace platform::audio
