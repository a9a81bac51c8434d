// The memory a screen lock holds while locked, beside other lockers, on X servers
// of several sizes (bench/x/memory.sh starts them and installs slock):
//   locker, locked         its resident pages, and the System V shared segments
//                          whole (pages the X server writes for it are not
//                          resident in the locker until it touches them)
//   locker, after waves    the same after presses at five places of the screen
//                          (every press of ours sets off a wave)
//   X server, locked       what the server's resident size grew by from just
//                          before the start (pages of a segment it reads or
//                          writes count there too)
//   X server, after waves  the same after the presses
// Every figure: the median of the runs with the least and the most.
//   bench_x_memory RUNS DISPLAY=SERVER_PID... -- NAME=PATH[ ARG...]...
// A path ending in "/nkvl" is started as this program is: its own Windows
// directory with the frames computed, no sound device.
#include <X11/keysym.h>
#include <sys/types.h>

#include <cctype>
#include <cstdio>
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
#include "first_start.h"
#include "desktop.h"
#include "lockers.h"
#include "timing.h"
#include "x_client.h"

namespace {

using bench::Samples;
using namespace std::chrono_literals;

constexpr auto kLimit = 30s;
// After the grabs: the rest of a start (its windows mapped and painted).
constexpr auto kSettle = 1500ms;
// A wave of ours lasts well under a second.
constexpr auto kWave = 1200ms;

struct Figures {
  Samples locker, lockerWaves, server, serverWaves;
  int failed = 0;
};

class Server {
 public:
  Server(std::string display, pid_t pid, std::size_t lockers) : display_(std::move(display)), pid_(pid) {
    setenv("DISPLAY", display_.c_str(), 1);
    x_ = std::make_unique<e2e::XClient>();
    char dir[] = "/tmp/nkvl-memory-XXXXXX";
    if (mkdtemp(dir)) dir_ = dir;
    figures.resize(lockers);
  }
  ~Server() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool usable() const { return x_->connected() && !dir_.empty() && ResidentKb(pid_) > 0; }
  std::string size() const { return std::to_string(x_->screenWidth()) + "x" + std::to_string(x_->screenHeight()); }

  // The first start asks before it computes the frames into the pattern file.
  bool prepare(const std::string& program) {
    auto first = start(program, {"-o"});
    return AnswerFirstStart(*x_, dir_, kLimit);
  }

  void run(const Locker& l, Figures& f) {
    const long serverBefore = ResidentKb(pid_);
    auto app = start(l.path, l.args);
    if (!e2e::Eventually([&] { return !keyboardFree(); }, kLimit)) {
      ++f.failed;
      return;
    }
    std::this_thread::sleep_for(kSettle);
    const long locked = MemoryKb(app->pid()), server = ResidentKb(pid_);
    const int w = x_->screenWidth(), h = x_->screenHeight();
    for (const auto& [x, y] : {std::pair{w / 2, h / 2}, {w / 8, h / 8}, {w * 7 / 8, h / 8}, {w / 8, h * 7 / 8},
                               {w * 7 / 8, h * 7 / 8}}) {
      x_->click(x, y);
      std::this_thread::sleep_for(kWave);
    }
    const long waves = MemoryKb(app->pid()), serverWaves = ResidentKb(pid_);
    if (locked < 0 || waves < 0 || server < 0 || serverWaves < 0) {
      ++f.failed;
      return;
    }
    f.locker.add(static_cast<double>(locked));
    f.lockerWaves.add(static_cast<double>(waves));
    f.server.add(static_cast<double>(server - serverBefore));
    f.serverWaves.add(static_cast<double>(serverWaves - serverBefore));
    app.reset();
    // Its windows gone before the next one starts.
    e2e::Eventually([&] { return keyboardFree(); }, kLimit);
    std::this_thread::sleep_for(500ms);
  }

  std::vector<Figures> figures;  // one per locker

 private:
  bool keyboardFree() {
    const bool free = x_->grabKeyboard() == e2e::kGrabSuccess;
    if (free) x_->ungrabKeyboard();
    return free;
  }
  std::unique_ptr<e2e::ChildProcess> start(const std::string& path, const std::vector<std::string>& args) {
    return StartLocker(display_, dir_, path, args);
  }

  std::string display_;
  pid_t pid_;
  std::unique_ptr<e2e::XClient> x_;
  std::string dir_;
};

constexpr int kName = 34, kColumn = 30;

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, pid_t>> displays;
  std::vector<Locker> lockers;
  bool peers = false;
  for (int i = 2; i < argc; ++i) {
    const std::string word = argv[i];
    const auto eq = word.find('=');
    if (word == "--") {
      peers = true;
    } else if (!peers && eq != std::string::npos) {
      displays.emplace_back(word.substr(0, eq), static_cast<pid_t>(std::atol(word.c_str() + eq + 1)));
    } else if (auto l = ParseLocker(word); peers && l) {
      lockers.push_back(*l);
    } else {
      std::fprintf(stderr, "bench_x_memory: not %s: %s\n", peers ? "NAME=PATH" : "DISPLAY=PID", argv[i]);
      return 2;
    }
  }
  if (argc < 3 || displays.empty() || lockers.empty()) {
    std::fprintf(stderr, "usage: bench_x_memory RUNS DISPLAY=SERVER_PID... -- NAME=PATH[ ARG...]...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  std::string program;
  for (const Locker& l : lockers)
    if (l.ours() && program.empty()) program = l.path;
  std::vector<std::unique_ptr<Server>> servers;
  for (const auto& [display, pid] : displays) {
    servers.push_back(std::make_unique<Server>(display, pid, lockers.size()));
    if (!servers.back()->usable() || (!program.empty() && !servers.back()->prepare(program))) {
      std::fprintf(stderr, "bench_x_memory: %s is not usable (no server, or the first start failed)\n",
                   display.c_str());
      return 1;
    }
  }
  // Interleaved: every locker on every server in turn, round after round.
  for (int round = 0; round < runs; ++round)
    for (auto& s : servers)
      for (std::size_t i = 0; i < lockers.size(); ++i) s->run(lockers[i], s->figures[i]);

  std::printf("%-*s", kName, "");
  for (auto& s : servers) std::printf("%-*s", kColumn, s->size().c_str());
  std::printf("\n");
  const struct {
    const char* title;
    Samples Figures::*figure;
  } rows[] = {{"locker, locked", &Figures::locker},
              {"locker, after waves", &Figures::lockerWaves},
              {"X server growth, locked", &Figures::server},
              {"X server growth, after waves", &Figures::serverWaves}};
  for (const auto& row : rows) {
    std::printf("%s\n", row.title);
    for (std::size_t i = 0; i < lockers.size(); ++i) {
      std::printf("  %-*s", kName - 2, lockers[i].name.c_str());
      for (auto& s : servers) std::printf("%-*s", kColumn, (s->figures[i].*row.figure).text("kB", 0).c_str());
      std::printf("\n");
    }
  }
  for (std::size_t i = 0; i < lockers.size(); ++i)
    for (auto& s : servers)
      if (s->figures[i].failed)
        std::printf("%s on %s: %d of %d runs did not lock\n", lockers[i].name.c_str(), s->size().c_str(),
                    s->figures[i].failed, runs);
  return 0;
}
