// Writes the sounds the package ships, computed here from a few oscillators and a
// fixed noise source: the same bytes on every build, nothing recorded.
//   nkvl_make_sounds DIR
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kTau = 2 * std::numbers::pi;

// Noise in [-1, 1] from a fixed linear congruential sequence.
struct Noise {
  std::uint32_t state = 1;
  double operator()() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
  }
};

// A sine whose frequency glides exponentially from `from` to `to` Hz over the
// sound, fading with `decay` (1/s) after an attack of 3 ms.
struct Tone {
  double from, to, level, decay;
};

std::vector<double> Render(double seconds, const std::vector<Tone>& tones, double noiseLevel, double noiseDecay) {
  const int n = static_cast<int>(seconds * kRate);
  std::vector<double> out(static_cast<std::size_t>(n), 0.0);
  for (const Tone& tone : tones) {
    double phase = 0;
    for (int i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / kRate;
      phase += kTau * tone.from * std::pow(tone.to / tone.from, t / seconds) / kRate;
      out[static_cast<std::size_t>(i)] += tone.level * std::exp(-tone.decay * t) * std::sin(phase);
    }
  }
  Noise noise;
  double low = 0;  // one-pole low pass: a thud rather than a hiss
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    low += 0.2 * (noise() - low);
    out[static_cast<std::size_t>(i)] += noiseLevel * std::exp(-noiseDecay * t) * low;
  }
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double attack = std::fmin(1.0, t / 0.003), release = std::fmin(1.0, (seconds - t) / 0.01);
    out[static_cast<std::size_t>(i)] *= attack * release;
  }
  return out;
}

void Put(std::string& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// 16-bit mono PCM, peaks at 90 % of full scale.
bool WriteWave(const std::string& path, const std::vector<double>& samples) {
  double peak = 1e-9;
  for (double s : samples) peak = std::fmax(peak, std::fabs(s));
  std::string data;
  for (double s : samples) Put(data, static_cast<std::uint32_t>(static_cast<std::int16_t>(std::lround(s / peak * 29490.0))), 2);
  std::string file = "RIFF";
  Put(file, static_cast<std::uint32_t>(36 + data.size()), 4);
  file += "WAVEfmt ";
  Put(file, 16, 4);
  Put(file, 1, 2);  // PCM
  Put(file, 1, 2);  // mono
  Put(file, kRate, 4);
  Put(file, kRate * 2, 4);
  Put(file, 2, 2);
  Put(file, 16, 2);
  file += "data";
  Put(file, static_cast<std::uint32_t>(data.size()), 4);
  file += data;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  return std::fclose(f) == 0 && written;
}

struct Sound {
  const char* name;
  double seconds;
  std::vector<Tone> tones;
  double noiseLevel, noiseDecay;
};

const Sound kSounds[] = {
    // A deep blow with a ringing body: the hexagon's wave.
    {"hexagon-impact.wav", 0.9, {{140, 55, 1.0, 5}, {420, 180, 0.35, 9}}, 1.6, 18},
    // Brighter and harder: the octagon's.
    {"octagon-impact.wav", 0.7, {{260, 90, 0.9, 7}, {780, 300, 0.3, 12}}, 1.2, 25},
    // A short crackle for the swarm of small hexagons.
    {"swarm-impact.wav", 0.45, {{900, 600, 0.25, 14}, {1350, 1000, 0.2, 18}}, 1.4, 9},
    // A rising hum as the lock unfolds.
    {"deploy.wav", 1.2, {{110, 440, 0.8, 0.8}, {220, 880, 0.3, 1.2}}, 0.0, 1},
    // A falling shimmer as it goes.
    {"vanish.wav", 1.0, {{1200, 300, 0.6, 2.5}, {1800, 450, 0.3, 3.5}}, 0.15, 4},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: nkvl_make_sounds DIR\n", stderr);
    return 2;
  }
  for (const Sound& s : kSounds) {
    const std::string path = std::string(argv[1]) + "/" + s.name;
    if (!WriteWave(path, Render(s.seconds, s.tones, s.noiseLevel, s.noiseDecay))) {
      std::perror(path.c_str());
      return 1;
    }
  }
  return 0;
}
