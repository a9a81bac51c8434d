#include "platform/audio/sdl_sound.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

#include "platform/audio/regular_file.h"
#include "platform/audio/wave_file.h"
#include "platform/core/kernel/codepage.h"

namespace platform::audio {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The device format; every sound is converted to it as it plays.
constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr SDL_AudioFormat kFormat = AUDIO_S16SYS;
constexpr int kFrameBytes = kChannels * sizeof(Sint16);
// About 23 ms: short enough that a click's sound starts with its animation.
constexpr Uint16 kBufferFrames = 1024;
// What the device may still hold when the last samples have been handed over.
constexpr auto kDeviceTail = std::chrono::milliseconds(2 * kBufferFrames * 1000 / kRate + 1);
// Source frames decoded at a time on the audio thread.
constexpr std::size_t kPieceFrames = 4096;
// The sounds kept for the next press while the device is open: enough for every
// slot, and at most twice the largest file.
constexpr std::size_t kCachedSounds = 5;
constexpr std::size_t kCacheBytes = 2 * kMaxSoundFileBytes;
// How long SND_SYNC waits for the worker to read a file and open the device, in
// case the file system hangs.
constexpr auto kStartLimit = 5s;

// A sound ready to play: the file's bytes and where its samples lie in them.
struct Sound {
  std::vector<std::uint8_t> bytes;
  WaveFormat format;
  bool fromFile = true;

  std::chrono::milliseconds length() const {
    return std::chrono::milliseconds(format.frames * 1000 / format.rate);
  }
};

// The built-in default sound: 150 ms of 880 Hz, ramped at both ends so it does not
// click.
std::shared_ptr<const Sound> DefaultTone() {
  constexpr int frames = kRate * 150 / 1000;
  constexpr int ramp = kRate * 5 / 1000;
  auto tone = std::make_shared<Sound>();
  tone->fromFile = false;
  tone->format = {SampleType::kS16, 1, kRate, sizeof(Sint16), 0, frames};
  tone->bytes.resize(frames * sizeof(Sint16));
  for (int i = 0; i < frames; ++i) {
    const double envelope = std::min({1.0, double(i) / ramp, double(frames - 1 - i) / ramp});
    const double wave = std::sin(2 * std::numbers::pi * 880 * i / kRate);
    const auto value = static_cast<std::uint16_t>(std::lround(0.3 * 32767 * envelope * wave));
    tone->bytes[2 * i] = static_cast<std::uint8_t>(value & 0xFF);
    tone->bytes[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
  }
  return tone;
}

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card the ALSA library prints its probing on stderr, although
// nothing is wrong (we are then silent, by design). SDL loads the library itself;
// this sets the library's message handler first. The handle is kept for the
// process's life so that the handler stays.
void QuietAlsa() {
  static std::once_flag once;
  std::call_once(once, [] {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
      set(IgnoreAlsaMessage);
  });
}

struct StreamDeleter {
  void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
};

// What the audio thread plays: one sound, decoded and converted a piece at a time.
// Touched only under the device lock.
struct Voice {
  std::shared_ptr<const Sound> sound;
  std::unique_ptr<SDL_AudioStream, StreamDeleter> stream;
  std::vector<float> piece;
  std::uint64_t serial = 0;  // of the request that started it
  bool loop = false;
  std::size_t next = 0;       // the next source frame to convert
  bool flushed = false;       // the source has been fed whole
  bool produced = false;      // some output since the start of this pass
  bool ended = false;
};

}  // namespace

class SdlSoundBackend::Player {
 public:
  struct Request {
    enum Kind { kPlay, kStop } kind = kPlay;
    std::string path;
    bool loop = false, withDefault = false;
    std::uint64_t serial = 0;
  };

  explicit Player(std::chrono::milliseconds idleClose) : idleClose_(idleClose) {}
  ~Player() {
    {
      std::lock_guard lock(m_);
      quit_ = true;
      pending_.reset();
    }
    cv_.notify_all();
    if (worker_) SDL_WaitThread(worker_, nullptr);
  }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  void post(Request request) {
    bool start = false;
    {
      std::lock_guard lock(m_);
      // While no worker runs no device is open and nothing sounds.
      if (request.kind == Request::kStop && !running_) return;
      request.serial = ++asked_;
      pending_ = std::move(request);
      start = !running_;
      running_ = true;
    }
    cv_.notify_all();
    if (!start) return;
    // A worker that ended has made its last SDL call already.
    if (worker_) SDL_WaitThread(worker_, nullptr);
    worker_ = SDL_CreateThread(&Player::Run, "nkvl-sound", this);
    if (worker_) return;
    {
      std::lock_guard lock(m_);
      running_ = false;
      pending_.reset();
      settled_ = asked_;
      settledPlayed_ = false;
    }
    cv_.notify_all();
  }

  bool waitUntilDone() {
    std::unique_lock lock(m_);
    const std::uint64_t serial = asked_;
    if (!cv_.wait_for(lock, kStartLimit, [&] { return settled_ >= serial || started_ >= serial; })) return false;
    const bool sounded = started_ >= serial;
    if (settled_ < serial) cv_.wait_until(lock, startedAt_ + startedLength_ + 1s, [&] { return settled_ >= serial; });
    const bool played = settled_ == serial ? settledPlayed_ : started_ == serial && startedFromFile_;
    lock.unlock();
    if (sounded) std::this_thread::sleep_for(kDeviceTail);
    return played;
  }

 private:
  static int SDLCALL Run(void* self) {
    static_cast<Player*>(self)->run();
    return 0;
  }

  void run() {
    std::unique_lock lock(m_);
    for (;;) {
      if (quit_) break;
      if (pending_) {
        Request request = std::move(*pending_);
        pending_.reset();
        lock.unlock();
        handle(request);
        lock.lock();
      } else if (voiceEnded_) {
        voiceEnded_ = false;
        lock.unlock();
        releaseEndedVoice();
        lock.lock();
      } else if (sounding_) {
        cv_.wait(lock);
      } else if (device_ == 0) {
        // Nothing plays and no device is open: the thread ends.
        cache_.clear();
        running_ = false;
        return;
      } else if (Clock::now() >= idleSince_ + idleClose_) {
        lock.unlock();
        closeDevice();
        lock.lock();
      } else {
        cv_.wait_until(lock, idleSince_ + idleClose_);
      }
    }
    lock.unlock();
    closeDevice();
  }

  void handle(const Request& request) {
    if (request.kind == Request::kStop) {
      swapVoice(nullptr);
      settle(request.serial, false);
      return;
    }
    std::shared_ptr<const Sound> sound = load(request.path);
    if (!sound && request.withDefault) {
      if (!tone_) tone_ = DefaultTone();
      sound = tone_;
    }
    {
      std::lock_guard lock(m_);
      // Replaced already while the file was read.
      if (pending_) return;
    }
    std::unique_ptr<Voice> voice = sound && openDevice() ? makeVoice(sound, request) : nullptr;
    if (!voice) {
      swapVoice(nullptr);
      settle(request.serial, false);
      return;
    }
    {
      std::lock_guard lock(m_);
      sounding_ = true;
      started_ = request.serial;
      startedAt_ = Clock::now();
      startedLength_ = sound->length();
      startedFromFile_ = sound->fromFile;
    }
    swapVoice(std::move(voice));
  }

  // The file as a sound, or null when it cannot be played. A file played a moment
  // ago is not read again while it is unchanged: a press costs no reading, and no
  // big allocation to disturb the program's thread.
  std::shared_ptr<const Sound> load(const std::string& cp932Path) {
    const RegularFile file(Cp932ToUtf8(cp932Path), kMaxSoundFileBytes);
    if (!file.isOpen()) return nullptr;
    const auto cached =
        std::find_if(cache_.begin(), cache_.end(), [&](const auto& c) { return c.first == file.identity(); });
    if (cached != cache_.end()) {
      std::rotate(cache_.begin(), cached, cached + 1);
      return cache_.front().second;
    }
    std::optional<std::vector<std::uint8_t>> bytes = file.read();
    if (!bytes) return nullptr;
    const std::optional<WaveFormat> format = ParseWave(*bytes);
    if (!format) return nullptr;
    auto sound = std::make_shared<Sound>();
    sound->bytes = std::move(*bytes);
    sound->format = *format;
    cache_.insert(cache_.begin(), {file.identity(), sound});
    std::size_t total = 0, kept = 0;
    while (kept < cache_.size() && kept < kCachedSounds && total + cache_[kept].second->bytes.size() <= kCacheBytes)
      total += cache_[kept++].second->bytes.size();
    cache_.erase(cache_.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(kept, 1)), cache_.end());
    return sound;
  }

  std::unique_ptr<Voice> makeVoice(std::shared_ptr<const Sound> sound, const Request& request) {
    auto voice = std::make_unique<Voice>();
    const WaveFormat& f = sound->format;
    voice->stream.reset(SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(DecodedChannels(f)),
                                           static_cast<int>(f.rate), kFormat, kChannels, kRate));
    if (!voice->stream) return nullptr;
    voice->piece.resize(kPieceFrames * static_cast<std::size_t>(DecodedChannels(f)));
    voice->sound = std::move(sound);
    voice->serial = request.serial;
    voice->loop = request.loop;
    return voice;
  }

  // The outcome of a request: nothing sounds for it (any more).
  void settle(std::uint64_t serial, bool played) {
    {
      std::lock_guard lock(m_);
      settled_ = std::max(settled_, serial);
      if (settled_ == serial) settledPlayed_ = played;
      if (serial >= started_) {
        sounding_ = false;
        idleSince_ = Clock::now();
      }
    }
    cv_.notify_all();
  }

  // The old voice is freed here, outside the device lock.
  void swapVoice(std::unique_ptr<Voice> voice) {
    if (device_ == 0) return;
    SDL_LockAudioDevice(device_);
    voice_.swap(voice);
    SDL_UnlockAudioDevice(device_);
  }

  void releaseEndedVoice() {
    if (device_ == 0) return;
    std::unique_ptr<Voice> old;
    SDL_LockAudioDevice(device_);
    if (voice_ && voice_->ended) old = std::move(voice_);
    SDL_UnlockAudioDevice(device_);
  }

  bool openDevice() {
    if (device_ != 0) return true;
    // A failed attempt probes every driver: not again at every press.
    if (Clock::now() < noDeviceUntil_) return false;
    QuietAlsa();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Windows Korvel", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want{};
      want.freq = kRate;
      want.format = kFormat;
      want.channels = kChannels;
      want.samples = kBufferFrames;
      want.callback = &Player::Fill;
      want.userdata = this;
      // No allowed changes: SDL converts to the hardware's format itself.
      device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
      if (device_ != 0) {
        SDL_PauseAudioDevice(device_, 0);
        return true;
      }
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    noDeviceUntil_ = Clock::now() + idleClose_;
    return false;
  }

  void closeDevice() {
    cache_.clear();
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    voice_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  static void SDLCALL Fill(void* self, Uint8* out, int length) { static_cast<Player*>(self)->fill(out, length); }

  // On SDL's audio thread, under the device lock.
  void fill(Uint8* out, int length) {
    int done = 0;
    Voice* v = voice_ && !voice_->ended ? voice_.get() : nullptr;
    while (v && done < length) {
      const int got = SDL_AudioStreamGet(v->stream.get(), out + done, length - done);
      if (got > 0) {
        done += got;
        v->produced = true;
      } else if (got == 0 && v->next < v->sound->format.frames) {
        feed(*v, static_cast<std::size_t>(length - done) / kFrameBytes);
      } else if (got == 0 && !v->flushed) {
        SDL_AudioStreamFlush(v->stream.get());
        v->flushed = true;
      } else if (got == 0 && v->loop && v->produced) {
        SDL_AudioStreamClear(v->stream.get());
        v->next = 0;
        v->flushed = v->produced = false;
      } else {
        // The end (a pass that gave nothing ends a loop too).
        v->ended = true;
        {
          std::lock_guard lock(m_);
          voiceEnded_ = true;
        }
        settle(v->serial, v->sound->fromFile);
        v = nullptr;
      }
    }
    std::memset(out + done, 0, static_cast<std::size_t>(length - done));
  }

  // Decodes about as many source frames as `wanted` output frames need.
  static void feed(Voice& v, std::size_t wanted) {
    const WaveFormat& f = v.sound->format;
    const std::size_t frames = std::clamp<std::size_t>(wanted * f.rate / kRate + 16, 64, kPieceFrames);
    const std::size_t n = DecodeFrames(f, v.sound->bytes, v.next, frames, v.piece.data());
    v.next = n == 0 ? f.frames : v.next + n;
    const int bytes = static_cast<int>(n * static_cast<std::size_t>(DecodedChannels(f)) * sizeof(float));
    if (bytes > 0) SDL_AudioStreamPut(v.stream.get(), v.piece.data(), bytes);
  }

  const std::chrono::milliseconds idleClose_;

  // Between the program's thread, the worker and the audio thread. Nobody calls
  // SDL while holding it (the audio thread takes it under SDL's device lock).
  std::mutex m_;
  std::condition_variable cv_;
  std::optional<Request> pending_;  // the newest request, not yet taken
  std::uint64_t asked_ = 0;         // serial of the newest request
  std::uint64_t settled_ = 0;       // the newest request that nothing sounds for
  bool settledPlayed_ = false;      // whether it was its file that played
  std::uint64_t started_ = 0;       // the newest request whose sound started
  Clock::time_point startedAt_;
  std::chrono::milliseconds startedLength_{0};
  bool startedFromFile_ = false;
  bool sounding_ = false;
  bool voiceEnded_ = false;         // the audio thread is done with its voice
  Clock::time_point idleSince_;
  bool running_ = false;            // a worker runs
  bool quit_ = false;

  // The program thread's: it starts and joins the worker.
  SDL_Thread* worker_ = nullptr;
  // The worker's own.
  SDL_AudioDeviceID device_ = 0;
  Clock::time_point noDeviceUntil_;
  std::shared_ptr<const Sound> tone_;
  std::vector<std::pair<FileIdentity, std::shared_ptr<const Sound>>> cache_;  // the newest first
  // The audio thread's, under the device lock.
  std::unique_ptr<Voice> voice_;
};

SdlSoundBackend::SdlSoundBackend(std::chrono::milliseconds idleClose)
    : player_(std::make_unique<Player>(idleClose)) {}

SdlSoundBackend::~SdlSoundBackend() = default;

void SdlSoundBackend::play(const std::string& path, bool loop, bool withDefault) {
  player_->post({Player::Request::kPlay, path, loop, withDefault});
}

void SdlSoundBackend::stop() { player_->post({Player::Request::kStop, {}}); }

bool SdlSoundBackend::waitUntilDone() { return player_->waitUntilDone(); }

}  // namespace platform::audio
