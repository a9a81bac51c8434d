#include "platform/audio/wave_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::audio {
namespace {

using Bytes = std::span<const std::uint8_t>;

std::uint32_t Le16(Bytes b, std::size_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t Le32(Bytes b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}
bool Tag(Bytes b, std::size_t at, const char (&tag)[5]) { return std::memcmp(b.data() + at, tag, 4) == 0; }

std::size_t SampleBytes(SampleType type) {
  constexpr std::size_t bytes[] = {1, 2, 3, 4, 4, 8, 1, 1};  // in the order of SampleType
  return bytes[static_cast<int>(type)];
}

constexpr std::uint16_t kPcm = 1, kFloat = 3, kALaw = 6, kMuLaw = 7, kExtensible = 0xFFFE;
// The extensible form names its sample format by a GUID: the format tag, then these.
constexpr std::uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The fmt chunk's body (its declared length already checked against the file).
std::optional<WaveFormat> ParseFormat(Bytes fmt) {
  if (fmt.size() < 16) return std::nullopt;
  std::uint32_t tag = Le16(fmt, 0);
  const std::uint32_t channels = Le16(fmt, 2), rate = Le32(fmt, 4), align = Le16(fmt, 12), bits = Le16(fmt, 14);
  if (tag == kExtensible) {
    if (fmt.size() < 40 || Le16(fmt, 16) < 22 || std::memcmp(fmt.data() + 26, kGuidTail, sizeof kGuidTail) != 0)
      return std::nullopt;
    tag = Le16(fmt, 24);
  }
  WaveFormat f;
  if (tag == kPcm && bits >= 1 && bits <= 32) {
    // Samples narrower than their container (12 bits in 16) sit in its high bits.
    constexpr SampleType byContainer[] = {SampleType::kU8, SampleType::kS16, SampleType::kS24, SampleType::kS32};
    f.type = byContainer[(bits + 7) / 8 - 1];
  } else if (tag == kFloat && (bits == 32 || bits == 64)) {
    f.type = bits == 32 ? SampleType::kF32 : SampleType::kF64;
  } else if ((tag == kALaw || tag == kMuLaw) && bits == 8) {
    f.type = tag == kALaw ? SampleType::kALaw : SampleType::kMuLaw;
  } else {
    return std::nullopt;
  }
  if (channels < 1 || channels > kMaxChannels || rate < kMinRate || rate > kMaxRate ||
      align != channels * SampleBytes(f.type))
    return std::nullopt;
  f.channels = static_cast<int>(channels);
  f.rate = rate;
  f.frameBytes = align;
  return f;
}

// G.711 expansions to 16-bit values.
int FromMuLaw(std::uint8_t u) {
  u = static_cast<std::uint8_t>(~u);
  const int t = (((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
  return (u & 0x80) ? 0x84 - t : t - 0x84;
}
int FromALaw(std::uint8_t a) {
  a ^= 0x55;
  int t = (a & 0x0F) << 4;
  const int segment = (a & 0x70) >> 4;
  t += segment == 0 ? 8 : 0x108;
  if (segment > 1) t <<= segment - 1;
  return (a & 0x80) ? t : -t;
}

// A float sample as it may come from a file: NaN and infinities become silence and
// full scale, so that nothing downstream sees them.
float Clamp(double v) { return std::isnan(v) ? 0.0f : static_cast<float>(std::clamp(v, -1.0, 1.0)); }

float Sample(SampleType type, const std::uint8_t* p) {
  switch (type) {
    case SampleType::kU8:
      return (p[0] - 128) / 128.0f;
    case SampleType::kS16:
      return static_cast<std::int16_t>(p[0] | p[1] << 8) / 32768.0f;
    case SampleType::kS24: {
      const std::uint32_t u = p[0] << 8 | p[1] << 16 | std::uint32_t(p[2]) << 24;
      return static_cast<float>(static_cast<std::int32_t>(u) / 2147483648.0);
    }
    case SampleType::kS32: {
      const std::uint32_t u = p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
      return static_cast<float>(static_cast<std::int32_t>(u) / 2147483648.0);
    }
    case SampleType::kF32: {
      const std::uint32_t u = p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
      float v;
      std::memcpy(&v, &u, sizeof v);
      return Clamp(v);
    }
    case SampleType::kF64: {
      std::uint64_t u = 0;
      for (int i = 7; i >= 0; --i) u = u << 8 | p[i];
      double v;
      std::memcpy(&v, &u, sizeof v);
      return Clamp(v);
    }
    case SampleType::kALaw:
      return FromALaw(p[0]) / 32768.0f;
    case SampleType::kMuLaw:
      return FromMuLaw(p[0]) / 32768.0f;
  }
  return 0.0f;
}

}  // namespace

std::optional<WaveFormat> ParseWave(Bytes file) {
  const std::size_t size = file.size();
  if (size < 12 || !Tag(file, 0, "RIFF") || !Tag(file, 8, "WAVE")) return std::nullopt;
  // The RIFF length is not used: the chunks are walked over the bytes that exist.
  std::optional<WaveFormat> format;
  std::size_t at = 12;
  while (size - at >= 8) {
    const std::uint32_t length = Le32(file, at + 4);
    const std::size_t body = at + 8;
    const std::size_t present = size - body;
    if (Tag(file, at, "data")) {
      if (!format) return std::nullopt;
      format->dataOffset = body;
      format->frames = std::min<std::size_t>(length, present) / format->frameBytes;
      return format;
    }
    if (Tag(file, at, "fmt ")) {
      if (length > present) return std::nullopt;
      format = ParseFormat(file.subspan(body, length));
      if (!format) return std::nullopt;
    }
    // Chunks are padded to an even length; one that runs past the end ends the walk.
    const std::uint64_t next = std::uint64_t(body) + length + (length & 1);
    if (next > size) return std::nullopt;
    at = static_cast<std::size_t>(next);
  }
  return std::nullopt;
}

int DecodedChannels(const WaveFormat& format) { return std::min(format.channels, 2); }

std::size_t DecodeFrames(const WaveFormat& format, Bytes file, std::size_t first, std::size_t count, float* out) {
  if (format.channels < 1 || format.frameBytes != std::size_t(format.channels) * SampleBytes(format.type)) return 0;
  // Only frames that are both in the format and in these bytes.
  const std::size_t inFile =
      file.size() > format.dataOffset ? (file.size() - format.dataOffset) / format.frameBytes : 0;
  const std::size_t frames = std::min(format.frames, inFile);
  if (first >= frames) return 0;
  count = std::min(count, frames - first);
  const int channels = DecodedChannels(format);
  const std::size_t sampleBytes = SampleBytes(format.type);
  const std::uint8_t* frame = file.data() + format.dataOffset + first * format.frameBytes;
  for (std::size_t i = 0; i < count; ++i, frame += format.frameBytes)
    for (int c = 0; c < channels; ++c) *out++ = Sample(format.type, frame + c * sampleBytes);
  return count;
}

}  // namespace platform::audio
