// Timing of the running lock as the X server shows it. The program is started
// locked (-o, its pattern file made by a first start) over a solid window of ours,
// pressed at the screen's centre through XTEST, and the 400 x 400 box around the
// press is read back through shared memory until the field wave has come and gone.
//   BM_RoundTrip, BM_ReadBox*  what a round trip and our reads of the box cost
//   BM_PressToFirstFrame       from the XTEST press (flushed) to the first field-colour pixel
//                              (mean; median_ms and max_ms of the presses too)
//   BM_Wave/<type>             the whole call, from the press until the program waits
//                              in its message loop again (the last, empty step
//                              restores the background and then waits); shown_ms,
//                              the span from the first frame to the restored
//                              background
//   cpu_share                  the CPU time of the program (all threads) and of the
//                              X server over that span (/proc/<pid>/stat); the
//                              program's alone as program_share
//   BM_IdleSwitches            context switches of all the program's threads in 20 s
//                              without input, locked and then iconic (after the sound
//                              of the presses before has ended and its device closed);
//                              each thread's share goes to stderr
// The impact slots are empty unless NKVL_BENCH_SOUND_MS gives the length of a sound
// for them (a square wave of 48 kHz stereo with a loud first 100 ms, so that each
// start shows). NKVL_BENCH_AUDIO names SDL's audio driver (default dummy); with
// "disk" the output is captured and BM_PressToFirstFrame also gives sound_ms, the
// press to the start of the impact sound, and sound_missed, presses whose sound had
// not started when the wave was gone.
// Needs $DISPLAY: bench/x/run.sh starts a private server.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "desktop.h"
#include "platform/audio/sdl_sound.h"
#include "platform/kernel.h"
#include "support/audio_capture.h"
#include "support/field.h"
#include "support/temp_dir.h"
#include "timing.h"
#include "x_client.h"

namespace {

using bench::Clock;
using bench::Ms;
using e2e::Eventually;
using namespace std::chrono_literals;

constexpr char kTitle[] = "Windows K.V.L";  // the lock window and its icon
using nkvl_test::kFieldPixel;
using nkvl_test::kWaveBox;  // the box read around the press
constexpr std::uint32_t kBackground = 0x204060;
// Columns of the lit pixels reach 140 from the press in the hexagon wave, 120 in
// the octagon wave and 79 in the swarm.
constexpr int kOctagonReach = 120;
constexpr auto kSwarmAtLeast = 550ms;  // 74 steps of 10 ms; the waves show 18 of 20 ms

// Until the first frame the box is read without a pause; after it every few ms, so
// that our reads hardly delay the program's own requests on the server.
constexpr auto kPoll = 2ms;

enum Type { kHexagon, kOctagon, kSwarm };

constexpr std::chrono::seconds kIdleTime{20};
constexpr int kSoundLeadMs = 100;
constexpr std::int16_t kLeadLevel = 20000, kSoundLevel = 6000;

int SoundMs() {
  const char* ms = std::getenv("NKVL_BENCH_SOUND_MS");
  return ms ? std::atoi(ms) : 0;
}
std::string AudioDriver() {
  const char* driver = std::getenv("NKVL_BENCH_AUDIO");
  return driver ? driver : "dummy";
}

// The program's user + system time in seconds, all threads.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream rest(all.substr(all.rfind(')') + 2));  // the name may hold spaces
  std::string field;
  for (int i = 3; i < 14; ++i) rest >> field;  // fields 3 .. 13
  unsigned long long utime = 0, stime = 0;
  rest >> utime >> stime;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The X server of $DISPLAY, from its lock file (a local server's), or 0.
pid_t ServerPid() {
  const char* display = std::getenv("DISPLAY");
  if (!display || display[0] != ':') return 0;
  std::ifstream lock("/tmp/.X" + std::string(display + 1, std::strcspn(display + 1, ".")) + "-lock");
  long pid = 0;
  return lock >> pid ? static_cast<pid_t>(pid) : 0;
}

// Whether the program's main thread waits in its message loop: in poll on more
// than one descriptor (a reply from the X server is awaited on one alone).
bool WaitsInLoop(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string fds, count;
  if (!(in >> number >> fds >> count)) return false;
  constexpr long kPoll = 7, kPpoll = 271;
  return (number == kPoll || number == kPpoll) && std::stoul(count, nullptr, 16) >= 2;
}

// Voluntary and involuntary context switches of each thread, by thread id, with
// its name.
struct ThreadSwitches {
  std::string name;
  long long switches = 0;
};
std::map<std::string, ThreadSwitches> Switches(pid_t pid) {
  std::map<std::string, ThreadSwitches> threads;
  std::error_code ignored;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
    std::ifstream in(task.path() / "status");
    ThreadSwitches t;
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("Name:")) t.name = line.substr(line.find_first_not_of(" \t", 5));
      if (line.find("ctxt_switches:") != std::string::npos) t.switches += std::stoll(line.substr(line.find(':') + 1));
    }
    threads[task.path().filename().string()] = t;
  }
  return threads;
}

// A connection of our own for the timed part: presses, and the box read through
// shared memory (a plain XGetImage of it costs the server about 2 ms, which the
// program's own requests would wait behind).
class Probe {
 public:
  Probe() : d_(XOpenDisplay(nullptr)) {
    if (!d_ || !XShmQueryExtension(d_)) return;
    const int screen = DefaultScreen(d_);
    image_ = XShmCreateImage(d_, DefaultVisual(d_, screen), static_cast<unsigned>(DefaultDepth(d_, screen)), ZPixmap,
                             nullptr, &shm_, kWaveBox, kWaveBox);
    if (!image_) return;
    shm_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * kWaveBox, IPC_CREAT | 0600);
    if (shm_.shmid < 0) return;
    shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
    shmctl(shm_.shmid, IPC_RMID, nullptr);  // gone once both sides have let go
    shm_.readOnly = False;
    attached_ = image_->data != reinterpret_cast<char*>(-1) && XShmAttach(d_, &shm_);
    XSync(d_, False);
  }
  ~Probe() {
    if (attached_) XShmDetach(d_, &shm_);
    if (image_) {
      if (shm_.shmaddr && shm_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm_.shmaddr);
      image_->data = nullptr;
      XDestroyImage(image_);
    }
    if (d_) XCloseDisplay(d_);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  bool usable() const { return attached_ && image_->bits_per_pixel == 32; }

  void moveTo(int x, int y) {
    XTestFakeMotionEvent(d_, -1, x, y, CurrentTime);
    XSync(d_, False);
  }
  void roundTrip() { XSync(d_, False); }
  void button(bool down) {
    XTestFakeButtonEvent(d_, 1, down ? True : False, CurrentTime);
    XFlush(d_);
  }

  struct Look {
    bool ok = false, lit = false, background = true;
    int reach = 0;  // the farthest lit column from the box's centre
  };
  // Reads the box of kWaveBox centred at (cx, cy).
  Look read(int cx, int cy) {
    Look look;
    if (!XShmGetImage(d_, DefaultRootWindow(d_), image_, cx - kWaveBox / 2, cy - kWaveBox / 2, AllPlanes))
      return look;
    look.ok = true;
    for (int y = 0; y < kWaveBox; ++y) {
      const auto* row =
          reinterpret_cast<const std::uint32_t*>(image_->data + static_cast<std::ptrdiff_t>(y) * image_->bytes_per_line);
      for (int x = 0; x < kWaveBox; ++x) {
        const std::uint32_t p = row[x] & 0x00FFFFFFu;
        if (p != kBackground) look.background = false;
        if (p == kFieldPixel) {
          look.lit = true;
          look.reach = std::max(look.reach, std::abs(x - kWaveBox / 2));
        }
      }
    }
    return look;
  }
  // The same box read the plain way, for comparison.
  void readPlain(int cx, int cy) {
    if (XImage* img = XGetImage(d_, DefaultRootWindow(d_), cx - kWaveBox / 2, cy - kWaveBox / 2, kWaveBox, kWaveBox,
                                AllPlanes, ZPixmap))
      XDestroyImage(img);
  }

 private:
  Display* d_;
  XShmSegmentInfo shm_{};
  XImage* image_ = nullptr;
  bool attached_ = false;
};

// What one press showed.
struct Press {
  Type type = kHexagon;
  double latencyMs = 0;  // press to the first frame
  double shownMs = 0;    // first frame to the background again
  double wallMs = 0;     // press to the message loop again
  double cpuSeconds = 0;
  std::optional<double> serverCpuSeconds;
  std::optional<double> soundMs;  // press to the impact sound (captured only)
};

// The program running locked over our background, on a screen that is ours alone.
class Session {
 public:
  static Session& get() {
    static Session session;
    return session;
  }
  const std::string& error() const { return error_; }
  Probe::Look readBox() { return probe_.read(cx_, cy_); }
  void readBoxPlain() { probe_.readPlain(cx_, cy_); }
  void roundTrip() { probe_.roundTrip(); }
  bool capturing() const { return !capture_.empty(); }

  // The switches of every thread of the program over `time` without input; each
  // thread's share on stderr.
  long long idleSwitches(std::chrono::seconds time, const char* what) {
    const auto before = Switches(program_->pid());
    std::this_thread::sleep_for(time);
    long long total = 0;
    for (const auto& [tid, t] : Switches(program_->pid())) {
      const auto was = before.find(tid);
      const long long n = t.switches - (was == before.end() ? 0 : was->second.switches);
      std::fprintf(stderr, "%s: thread %s (%s): %lld switches%s\n", what, tid.c_str(), t.name.c_str(), n,
                   was == before.end() ? " (new)" : "");
      total += n;
    }
    for (const auto& [tid, t] : before)
      if (!std::filesystem::exists("/proc/" + std::to_string(program_->pid()) + "/task/" + tid))
        std::fprintf(stderr, "%s: thread %s (%s) ended\n", what, tid.c_str(), t.name.c_str());
    return total;
  }
  // Return with the empty password: the lock becomes the icon.
  bool unlock() {
    x_.key(XK_Return);
    return Eventually([&] { return !lockShown() && !x_.viewableWindows(kTitle).empty(); }, 5s);
  }

  // One press at the centre, observed until the screen is back to the background
  // and the call has surely returned.
  std::optional<Press> press() {
    Press p;
    const double cpuBefore = CpuSeconds(program_->pid());
    const double serverBefore = server_ ? CpuSeconds(server_) : 0;
    const std::size_t capturedBefore = capturing() ? nkvl_test::ReadCapture(capture_).frames() : 0;
    const auto start = Clock::now();
    probe_.button(true);
    Probe::Look look;
    while (!(look = probe_.read(cx_, cy_)).lit) {
      if (!look.ok || Clock::now() - start > 2s) return fail("no field frame appeared after a press");
    }
    const auto first = Clock::now();
    int reach = look.reach;
    for (;;) {
      std::this_thread::sleep_for(kPoll);
      look = probe_.read(cx_, cy_);
      reach = std::max(reach, look.reach);
      if (look.background) break;
      if (!look.ok || Clock::now() - first > 3s) return fail("the screen did not come back after a wave");
    }
    const auto background = Clock::now();
    // The call ends once the last step's wait is over.
    if (!Eventually([&] { return WaitsInLoop(program_->pid()); }, 3s))
      return fail("the program did not return to its message loop after a wave");
    const auto end = Clock::now();
    p.cpuSeconds = CpuSeconds(program_->pid()) - cpuBefore;
    if (server_) p.serverCpuSeconds = CpuSeconds(server_) - serverBefore;
    if (capturing()) {
      // The capture grows in real time while the device is open, and starts afresh
      // when it opens again.
      const nkvl_test::Capture c = nkvl_test::ReadCapture(capture_);
      const std::size_t from = c.frames() >= capturedBefore ? capturedBefore : 0;
      const std::size_t sound = c.startOfSound(from, kLeadLevel - 1000);
      if (sound < c.frames()) p.soundMs = Ms(Clock::now() - start) - c.msBefore(sound);
    }
    probe_.button(false);
    std::this_thread::sleep_for(50ms);  // the release handled
    p.latencyMs = Ms(first - start);
    p.shownMs = Ms(background - first);
    p.wallMs = Ms(end - start);
    p.type = background - first > kSwarmAtLeast ? kSwarm : reach > kOctagonReach ? kHexagon : kOctagon;
    return p;
  }

 private:
  Session() {
    if (!std::getenv("DISPLAY")) {
      error_ = bench::kNeedsDisplay;
      return;
    }
    if (!x_.connected()) {
      error_ = "cannot connect to $DISPLAY";
      return;
    }
    if (!probe_.usable()) {
      error_ = "the X server offers no shared-memory images of 32 bits per pixel";
      return;
    }
    dir_ = bench::EnterTemporaryDirectory();
    if (dir_.empty()) {
      error_ = "no temporary directory";
      return;
    }
    // Our own profile calls (the sound slots) go to the program's Windows directory.
    setenv("NKVL_WINDIR", dir_.c_str(), 1);
    if (AudioDriver() == "disk") capture_ = dir_ + "/capture.raw";
    cx_ = x_.screenWidth() / 2;
    cy_ = x_.screenHeight() / 2;
    x_.mapWindow(0, 0, x_.screenWidth(), x_.screenHeight(), kBackground, false);
    if (!firstStart()) return;
    if (SoundMs() > 0) writeImpactSound(SoundMs());
    program_ = start();
    if (!Eventually([&] { return lockShown() && x_.pixel(cx_, cy_) == kBackground; }, 15s)) {
      error_ = "the program did not lock the screen over the background";
      return;
    }
    probe_.moveTo(cx_, cy_);
  }
  ~Session() {
    program_.reset();
    if (dir_.empty()) return;
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(dir_, ignored);
  }

  std::unique_ptr<e2e::ChildProcess> start() {
    std::map<std::string, std::string> env{
        {"NKVL_WINDIR", dir_}, {"QT_QPA_PLATFORM", "xcb"}, {"SDL_AUDIODRIVER", AudioDriver()}};
    if (capturing()) env["SDL_DISKAUDIOFILE"] = capture_;
    return std::make_unique<e2e::ChildProcess>(NKVL_PROGRAM, env, std::vector<std::string>{"-o"});
  }
  // The file in the three impact slots: 48 kHz stereo (so that it is resampled to
  // the device's 44.1 kHz), loud at first.
  void writeImpactSound(int ms) {
    constexpr std::uint32_t rate = 48000;
    std::vector<std::int16_t> samples = nkvl_test::SquareWave(kSoundLeadMs, kLeadLevel, rate, 2);
    const std::vector<std::int16_t> rest = nkvl_test::SquareWave(std::max(ms - kSoundLeadMs, 0), kSoundLevel, rate, 2);
    samples.insert(samples.end(), rest.begin(), rest.end());
    const std::string path = dir_ + "/impact.wav";
    nkvl_test::WriteFile(path, nkvl_test::WaveBytes(samples, rate, 2));
    for (int slot = 0; slot < 3; ++slot)
      WriteProfileString("Windows-Korvel", ("ApplicationSound(" + std::to_string(slot) + ")").c_str(),
                         ("1" + path).c_str());
  }
  bool lockShown() {
    for (const e2e::WindowInfo& w : x_.viewableWindows(kTitle))
      if (w.width == x_.screenWidth() && w.height == x_.screenHeight()) return true;
    return false;
  }
  // The first start asks before it makes the pattern file, then locks.
  bool firstStart() {
    auto first = start();
    // Locked at once, it asks over the lock: Return goes to the box once it has the focus.
    if (!Eventually(
            [&] {
              const auto boxes = x_.viewableWindows("Windows Korvel");
              return !boxes.empty() && x_.focusWindow() == boxes.front().id;
            },
            15s)) {
      error_ = "the first start showed no message box with the keyboard focus";
      return false;
    }
    x_.key(XK_Return);
    const auto made = [&] {
      std::error_code e;
      return std::filesystem::file_size(dir_ + "/nkvlbmp.dat", e) == 109237u;
    };
    if (!Eventually([&] { return lockShown() && made(); }, 30s)) {
      error_ = "the first start did not make the pattern file and lock";
      return false;
    }
    first.reset();
    return Eventually([&] { return !lockShown(); }, 5s);
  }

  std::optional<Press> fail(const char* why) {
    error_ = why;
    return std::nullopt;
  }

  e2e::XClient x_;
  Probe probe_;
  std::string dir_, error_, capture_;
  int cx_ = 0, cy_ = 0;
  pid_t server_ = ServerPid();
  std::unique_ptr<e2e::ChildProcess> program_;
};

// Presses until one of the wanted type has been seen.
std::optional<Press> PressOf(Type type) {
  for (int tries = 0; tries < 30; ++tries) {
    std::optional<Press> p = Session::get().press();
    if (!p || p->type == type) return p;
  }
  return std::nullopt;
}

void Skip(benchmark::State& state) {
  const std::string& why = Session::get().error();
  state.SkipWithError(why.empty() ? "the presses never gave the wanted wave" : why.c_str());
}

// What the polling itself costs: one read of the 400 x 400 box and its scan, and
// a plain XGetImage of it.
void BM_ReadBox(benchmark::State& state) {
  if (!Session::get().error().empty()) return Skip(state);
  for (auto _ : state) benchmark::DoNotOptimize(Session::get().readBox());
}
void BM_ReadBoxPlain(benchmark::State& state) {
  if (!Session::get().error().empty()) return Skip(state);
  for (auto _ : state) Session::get().readBoxPlain();
}

void BM_PressToFirstFrame(benchmark::State& state) {
  if (!Session::get().error().empty()) return Skip(state);
  std::vector<double> latency, sound;
  for (auto _ : state) {
    const std::optional<Press> p = Session::get().press();
    if (!p) return Skip(state);
    state.SetIterationTime(p->latencyMs / 1000);
    latency.push_back(p->latencyMs);
    if (p->soundMs) sound.push_back(*p->soundMs);
  }
  std::sort(latency.begin(), latency.end());
  state.counters["median_ms"] = latency[latency.size() / 2];
  state.counters["max_ms"] = latency.back();
  if (!Session::get().capturing() || SoundMs() == 0) return;
  std::sort(sound.begin(), sound.end());
  state.counters["sound_missed"] = static_cast<double>(state.iterations() - sound.size());
  if (sound.empty()) {
    std::printf("BM_PressToFirstFrame: sound_ms missing (no press's sound started in time)\n");
    return;
  }
  state.counters["sound_ms"] = sound[sound.size() / 2];
  state.counters["sound_max_ms"] = sound.back();
}

void BM_Wave(benchmark::State& state, Type type) {
  if (!Session::get().error().empty()) return Skip(state);
  double shown = 0, wall = 0, cpu = 0, server = 0;
  bool serverKnown = true;
  for (auto _ : state) {
    const std::optional<Press> p = PressOf(type);
    if (!p) return Skip(state);
    state.SetIterationTime(p->wallMs / 1000);
    shown += p->shownMs;
    wall += p->wallMs;
    cpu += p->cpuSeconds;
    serverKnown = serverKnown && p->serverCpuSeconds;
    server += p->serverCpuSeconds.value_or(0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["shown_ms"] = shown / n;
  state.counters["program_share"] = cpu * 1000 / wall;
  // Without the server's own figure the share is not known: no number for it.
  if (serverKnown) {
    state.counters["cpu_share"] = (cpu + server) * 1000 / wall;
  } else {
    constexpr const char* kNames[] = {"hexagon", "octagon", "swarm"};
    std::printf("BM_Wave/%s: cpu_share missing (the X server's process is not known)\n", kNames[type]);
  }
}

// A request with a reply and nothing to do: what every round trip costs at least.
void BM_RoundTrip(benchmark::State& state) {
  if (!Session::get().error().empty()) return Skip(state);
  for (auto _ : state) Session::get().roundTrip();
}

// Last: it unlocks. Starts once the sound of the presses before has ended and the
// device has been idle long enough to close.
void BM_IdleSwitches(benchmark::State& state) {
  if (!Session::get().error().empty()) return Skip(state);
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::milliseconds(SoundMs()) + platform::audio::kIdleClose + 2s);
    state.counters["locked"] = static_cast<double>(Session::get().idleSwitches(kIdleTime, "locked"));
    if (!Session::get().unlock()) return state.SkipWithError("the empty password did not unlock");
    std::this_thread::sleep_for(2s);
    state.counters["iconic"] = static_cast<double>(Session::get().idleSwitches(kIdleTime, "iconic"));
    state.SetIterationTime(1);
  }
}

BENCHMARK(BM_RoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadBox)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadBoxPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PressToFirstFrame)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Wave, hexagon, kHexagon)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Wave, octagon, kOctagon)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Wave, swarm, kSwarm)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleSwitches)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
