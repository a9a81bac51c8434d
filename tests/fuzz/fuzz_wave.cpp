// The WAVE reader on any bytes: no crash, what it accepts lies inside the file, and
// every decoded sample is a finite value in [-1, 1].
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_check.h"
#include "platform/audio/wave_file.h"

// Parses the input as a WAVE file and, if ParseWave accepts it, checks the format's limits before
// decoding every frame in chunks of up to 512. Each DecodeFrames call starts where the one before
// stopped.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::audio;
  const std::span<const std::uint8_t> file(data, size);
  const auto format = ParseWave(file);
  if (!format) return 0;
  FUZZ_CHECK(format->channels >= 1 && format->channels <= kMaxChannels);
  FUZZ_CHECK(format->rate >= kMinRate && format->rate <= kMaxRate);
  FUZZ_CHECK(format->frameBytes > 0);
  FUZZ_CHECK(format->dataOffset <= size);
  // Dividing the bytes left avoids the overflow that frames * frameBytes could have; the two
  // checks above rule out a zero divisor and a wrapped subtraction.
  FUZZ_CHECK(format->frames <= (size - format->dataOffset) / format->frameBytes);
  const int channels = DecodedChannels(*format);
  FUZZ_CHECK(channels == 1 || channels == 2);
  constexpr std::size_t kChunk = 512;
  std::vector<float> out(kChunk * static_cast<std::size_t>(channels));
  std::size_t decoded = 0;
  while (decoded < format->frames) {
    const std::size_t n = DecodeFrames(*format, file, decoded, kChunk, out.data());
    // A count of 0 would keep this loop from ending.
    FUZZ_CHECK(n > 0 && n <= kChunk);
    for (std::size_t i = 0; i < n * static_cast<std::size_t>(channels); ++i)
      FUZZ_CHECK(std::isfinite(out[i]) && out[i] >= -1.0f && out[i] <= 1.0f);
    decoded += n;
  }
  FUZZ_CHECK(decoded == format->frames);
  FUZZ_CHECK(DecodeFrames(*format, file, format->frames, kChunk, out.data()) == 0);
  return 0;
}
