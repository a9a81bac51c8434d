// The SDL calls the sound back end makes, forwarded to SDL as loaded at the first
// of them. Linked the usual way, SDL and the thirty-odd libraries it brings along
// (sound servers, codecs, Wayland) would be loaded at every start before anything
// else, some 6 ms, though a start locked needs no sound until the first press.
// Without the library every call fails as SDL's own do without a device, so the
// sounds stay silent. The back end's worker thread needs no SDL: it is a plain
// thread, so that SDL is loaded in it, never on the program's thread.
#include <SDL.h>
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>

#include <initializer_list>

// The thread handle the back end holds: ours alone, never given to SDL.
struct SDL_Thread {
  pthread_t id;
  SDL_ThreadFunction fn;
  void* data;
  int status;
};

namespace {

struct Sdl {
  decltype(&SDL_SetHint) SetHint = nullptr;
  decltype(&SDL_SetHintWithPriority) SetHintWithPriority = nullptr;
  decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
  decltype(&SDL_LockAudioDevice) LockAudioDevice = nullptr;
  decltype(&SDL_UnlockAudioDevice) UnlockAudioDevice = nullptr;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
  decltype(&SDL_NewAudioStream) NewAudioStream = nullptr;
  decltype(&SDL_AudioStreamPut) AudioStreamPut = nullptr;
  decltype(&SDL_AudioStreamGet) AudioStreamGet = nullptr;
  decltype(&SDL_AudioStreamFlush) AudioStreamFlush = nullptr;
  decltype(&SDL_AudioStreamClear) AudioStreamClear = nullptr;
  decltype(&SDL_FreeAudioStream) FreeAudioStream = nullptr;
};

template <class F>
bool Load(void* lib, F& f, const char* name) {
  f = reinterpret_cast<F>(dlsym(lib, name));
  return f != nullptr;
}

// Loaded once, by whichever thread asks first; all or nothing.
const Sdl& Library() {
  static const Sdl sdl = [] {
    Sdl s;
    void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return s;
    const bool all =
        Load(lib, s.SetHint, "SDL_SetHint") && Load(lib, s.SetHintWithPriority, "SDL_SetHintWithPriority") &&
        Load(lib, s.InitSubSystem, "SDL_InitSubSystem") && Load(lib, s.QuitSubSystem, "SDL_QuitSubSystem") &&
        Load(lib, s.OpenAudioDevice, "SDL_OpenAudioDevice") && Load(lib, s.PauseAudioDevice, "SDL_PauseAudioDevice") &&
        Load(lib, s.LockAudioDevice, "SDL_LockAudioDevice") &&
        Load(lib, s.UnlockAudioDevice, "SDL_UnlockAudioDevice") &&
        Load(lib, s.CloseAudioDevice, "SDL_CloseAudioDevice") && Load(lib, s.NewAudioStream, "SDL_NewAudioStream") &&
        Load(lib, s.AudioStreamPut, "SDL_AudioStreamPut") && Load(lib, s.AudioStreamGet, "SDL_AudioStreamGet") &&
        Load(lib, s.AudioStreamFlush, "SDL_AudioStreamFlush") &&
        Load(lib, s.AudioStreamClear, "SDL_AudioStreamClear") &&
        Load(lib, s.FreeAudioStream, "SDL_FreeAudioStream");
    return all ? s : Sdl{};
  }();
  return sdl;
}

void* RunThread(void* handle) {
  // As SDL's own threads: the process's signals go to the program's thread.
  sigset_t signals;
  sigemptyset(&signals);
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGCHLD, SIGWINCH, SIGVTALRM, SIGPROF})
    sigaddset(&signals, sig);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  auto* t = static_cast<SDL_Thread*>(handle);
  t->status = t->fn(t->data);
  return nullptr;
}

}  // namespace

extern "C" {

SDL_bool SDL_SetHint(const char* name, const char* value) {
  return Library().SetHint ? Library().SetHint(name, value) : SDL_FALSE;
}
SDL_bool SDL_SetHintWithPriority(const char* name, const char* value, SDL_HintPriority priority) {
  return Library().SetHintWithPriority ? Library().SetHintWithPriority(name, value, priority) : SDL_FALSE;
}
int SDL_InitSubSystem(Uint32 flags) { return Library().InitSubSystem ? Library().InitSubSystem(flags) : -1; }
void SDL_QuitSubSystem(Uint32 flags) {
  if (Library().QuitSubSystem) Library().QuitSubSystem(flags);
}
SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                      SDL_AudioSpec* obtained, int allowed_changes) {
  return Library().OpenAudioDevice ? Library().OpenAudioDevice(device, iscapture, desired, obtained, allowed_changes)
                                   : 0;
}
void SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on) {
  if (Library().PauseAudioDevice) Library().PauseAudioDevice(dev, pause_on);
}
void SDL_LockAudioDevice(SDL_AudioDeviceID dev) {
  if (Library().LockAudioDevice) Library().LockAudioDevice(dev);
}
void SDL_UnlockAudioDevice(SDL_AudioDeviceID dev) {
  if (Library().UnlockAudioDevice) Library().UnlockAudioDevice(dev);
}
void SDL_CloseAudioDevice(SDL_AudioDeviceID dev) {
  if (Library().CloseAudioDevice) Library().CloseAudioDevice(dev);
}
SDL_AudioStream* SDL_NewAudioStream(SDL_AudioFormat src_format, Uint8 src_channels, int src_rate,
                                    SDL_AudioFormat dst_format, Uint8 dst_channels, int dst_rate) {
  return Library().NewAudioStream
             ? Library().NewAudioStream(src_format, src_channels, src_rate, dst_format, dst_channels, dst_rate)
             : nullptr;
}
int SDL_AudioStreamPut(SDL_AudioStream* stream, const void* buf, int len) {
  return Library().AudioStreamPut ? Library().AudioStreamPut(stream, buf, len) : -1;
}
int SDL_AudioStreamGet(SDL_AudioStream* stream, void* buf, int len) {
  return Library().AudioStreamGet ? Library().AudioStreamGet(stream, buf, len) : -1;
}
int SDL_AudioStreamFlush(SDL_AudioStream* stream) {
  return Library().AudioStreamFlush ? Library().AudioStreamFlush(stream) : -1;
}
void SDL_AudioStreamClear(SDL_AudioStream* stream) {
  if (Library().AudioStreamClear) Library().AudioStreamClear(stream);
}
void SDL_FreeAudioStream(SDL_AudioStream* stream) {
  if (Library().FreeAudioStream) Library().FreeAudioStream(stream);
}
SDL_Thread* SDL_CreateThread(SDL_ThreadFunction fn, const char* name, void* data) {
  auto* t = new SDL_Thread{{}, fn, data, 0};
  if (pthread_create(&t->id, nullptr, RunThread, t) != 0) {
    delete t;
    return nullptr;
  }
  if (name) pthread_setname_np(t->id, name);  // short enough: at most 15 bytes are kept
  return t;
}
void SDL_WaitThread(SDL_Thread* thread, int* status) {
  if (!thread) return;
  pthread_join(thread->id, nullptr);
  if (status) *status = thread->status;
  delete thread;
}

}  // extern "C"
