// The WAVE reader on its own: what it takes, what it refuses, and the samples it
// decodes, from bytes made here.
#include "platform/audio/wave_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::audio::DecodeFrames;
using platform::audio::ParseWave;
using platform::audio::SampleType;
using platform::audio::WaveFormat;

// Gives the low `size` bytes of `value`, least significant first, as WAVE headers store their
// numbers: Le(22050, 2), which is 0x5622, gives 22 56. Higher bytes are dropped without notice.
std::string Le(std::uint64_t value, int size) {
  std::string s;
  for (int i = 0; i < size; ++i) s.push_back(char(value >> (8 * i) & 0xFF));
  return s;
}

// A chunk; `declared` stands in for its true length when given.
std::string Chunk(const std::string& id, const std::string& body, std::optional<std::uint32_t> declared = {}) {
  // `declared` changes only the length field, while the body is still written whole. That lets a
  // case claim 2 GB over 200 real bytes.
  std::string c = id + Le(declared.value_or(static_cast<std::uint32_t>(body.size())), 4) + body;
  // Chunks start at even offsets, so an odd body gets a pad byte that its length field does not
  // count: "LIST" with "abc" declares 3 but takes 8 + 3 + 1 = 12 bytes.
  if (body.size() % 2) c.push_back('\0');
  return c;
}
// The RIFF length covers what follows the length field itself, hence the 4 for "WAVE" on top of
// the chunks.
std::string Riff(const std::string& chunks) { return "RIFF" + Le(4 + chunks.size(), 4) + "WAVE" + chunks; }
// Block align is passed in, not worked out from channels and bits, so that a case can make them
// contradict each other. Without `extra` the body is the plain 16 bytes.
std::string Fmt(int tag, int channels, std::uint32_t rate, int align, int bits, const std::string& extra = "") {
  return Chunk("fmt ", Le(tag, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * align, 4) + Le(align, 2) + Le(bits, 2) +
                           extra);
}
// The extensible form: its size field, valid bits, channel mask and the GUID of `tag`.
std::string Extensible(int tag, int cbSize = 22) {
  // After its own 2 bytes, the size field counts 2 for valid bits, 4 for the mask and 16 for the
  // GUID: 22. The tag fills the GUID's first two bytes and the 14 fixed bytes complete it.
  return Le(cbSize, 2) + Le(16, 2) + Le(3, 4) + Le(tag, 2) +
         std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
}
const std::string kPcm16 = Fmt(1, 1, 22050, 2, 16);
const std::string kSamples(200, '\x11');  // 100 mono 16-bit frames

// The result holds an offset into the file, not the samples, so decoding needs the same bytes
// passed again.
std::optional<WaveFormat> Parse(const std::string& file) {
  return ParseWave({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
}

TEST(WaveFile, TakesWhatIsThereWhateverTheHeaderSays) {
  const struct {
    const char* what;
    std::string file;
    std::size_t frames;
    // Counted from the start of the file: 12 bytes of RIFF header, 24 of plain fmt chunk and 8 of
    // data header make 44. The padded LIST chunk adds 12, giving 56; the extensible fmt body is 24
    // bytes longer, giving 68.
    std::size_t dataOffset;
  } cases[] = {
      {"plain", Riff(kPcm16 + Chunk("data", kSamples)), 100, 44},
      {"data declares 2 GB in a small file", Riff(kPcm16 + Chunk("data", kSamples, 0x80000000u)), 100, 44},
      {"data of unknown length", Riff(kPcm16 + Chunk("data", kSamples, 0xFFFFFFFFu)), 100, 44},
      {"data cut in a frame", Riff(kPcm16 + Chunk("data", kSamples + "\x22")), 100, 44},
      {"empty data", Riff(kPcm16 + Chunk("data", "")), 0, 44},
      {"odd chunk with its pad byte before data", Riff(kPcm16 + Chunk("LIST", "abc") + Chunk("data", kSamples)), 100,
       56},
      {"RIFF length wrong", "RIFF" + Le(0, 4) + "WAVE" + kPcm16 + Chunk("data", kSamples), 100, 44},
      {"extensible PCM", Riff(Fmt(0xFFFE, 1, 22050, 2, 16, Extensible(1)) + Chunk("data", kSamples)), 100, 68},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<WaveFormat> f = Parse(c.file);
    // Fatal, because the lines below dereference the result; the remaining cases are then not run.
    ASSERT_TRUE(f);
    EXPECT_EQ(f->frames, c.frames);
    EXPECT_EQ(f->dataOffset, c.dataOffset);
    EXPECT_EQ(f->rate, 22050u);
    EXPECT_EQ(f->channels, 1);
    EXPECT_EQ(f->type, SampleType::kS16);
  }
}

TEST(WaveFile, RefusesDamagedHeaders) {
  // A valid data chunk shared by most cases, so that a refusal comes from the damage the case
  // names. A false length is forgiven on the data chunk itself, but not on a chunk the reader must
  // step over to reach it.
  const std::string data = Chunk("data", kSamples);
  const struct {
    const char* what;
    // The unknown GUID differs from the PCM one in a single byte near its end; its tag still says
    // 1, so a reader looking at the tag alone would accept it.
    std::string file;
  } cases[] = {
      {"nothing", ""},
      {"shorter than the RIFF header", "RIFF\x10\x00\x00\x00WAV"},
      {"not RIFF", "RIFX" + Riff(kPcm16 + data).substr(4)},
      {"not WAVE", "RIFF" + Le(100, 4) + "AVI " + kPcm16 + data},
      {"no fmt", Riff(data)},
      {"data before fmt", Riff(data + kPcm16)},
      {"no data", Riff(kPcm16)},
      {"fmt too short", Riff(Chunk("fmt ", std::string(14, '\0')) + data)},
      {"fmt longer than the file", Riff(Chunk("fmt ", kPcm16.substr(8), 0x7FFFFFF0u))},
      {"chunk before data declares 2 GB", Riff(kPcm16 + Chunk("LIST", "abcd", 0x80000000u) + data)},
      {"chunk header cut", Riff(kPcm16 + "LIS")},
      {"no channels", Riff(Fmt(1, 0, 22050, 0, 16) + data)},
      {"33 channels", Riff(Fmt(1, 33, 22050, 66, 16) + data)},
      {"rate 0", Riff(Fmt(1, 1, 0, 2, 16) + data)},
      {"rate 999", Riff(Fmt(1, 1, 999, 2, 16) + data)},
      {"rate 400 kHz", Riff(Fmt(1, 1, 400000, 2, 16) + data)},
      {"0 bits", Riff(Fmt(1, 1, 22050, 0, 0) + data)},
      {"33 bits", Riff(Fmt(1, 1, 22050, 5, 33) + data)},
      {"block align not channels x sample size", Riff(Fmt(1, 2, 22050, 2, 16) + data)},
      {"block align 0", Riff(Fmt(1, 1, 22050, 0, 16) + data)},
      {"compressed (ADPCM)", Riff(Fmt(2, 1, 22050, 256, 4) + data)},
      {"16-bit float", Riff(Fmt(3, 1, 22050, 2, 16) + data)},
      {"16-bit A-law", Riff(Fmt(6, 1, 22050, 2, 16) + data)},
      {"extensible, fmt too short", Riff(Fmt(0xFFFE, 1, 22050, 2, 16, Le(0, 2)) + data)},
      {"extensible, size field too small", Riff(Fmt(0xFFFE, 1, 22050, 2, 16, Extensible(1, 10)) + data)},
      {"extensible, unknown GUID",
       Riff(Fmt(0xFFFE, 1, 22050, 2, 16, Extensible(1).substr(0, 21) + "?" + Extensible(1).substr(22)) + data)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Parse(c.file));
  }
}

TEST(WaveFile, DecodesEverySampleTypeToFloats) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The float cases are built from the host's own representation, which matches the file's byte
  // order on a little-endian machine.
  std::string nanBytes(4, '\0'), halfBytes(4, '\0');
  std::memcpy(nanBytes.data(), &nan, 4);
  const float half = 0.5f;
  std::memcpy(halfBytes.data(), &half, 4);
  double quarter = -0.25;
  std::string quarterBytes(8, '\0');
  std::memcpy(quarterBytes.data(), &quarter, 8);
  const struct {
    const char* what;
    std::string fmt;
    std::string samples;
    // Interleaved samples, scaled so that the lowest integer gives -1. 8-bit samples are unsigned
    // around 128, so 0xFF gives (255 - 128) / 128; wider ones are signed, so 0x4000 gives 16384 /
    // 32768 = 0.5. A NaN must come out as 0.
    std::vector<float> expected;
  } cases[] = {
      {"8-bit", Fmt(1, 1, 8000, 1, 8), std::string("\x00\x80\xFF", 3), {-1.0f, 0.0f, 127 / 128.0f}},
      {"16-bit", kPcm16, Le(0x8000, 2) + Le(0x4000, 2), {-1.0f, 0.5f}},
      {"12 bits in 16", Fmt(1, 1, 8000, 2, 12), Le(0x7FF0, 2), {0x7FF0 / 32768.0f}},
      {"24-bit", Fmt(1, 1, 8000, 3, 24), Le(0x800000, 3) + Le(0x400000, 3), {-1.0f, 0.5f}},
      {"32-bit", Fmt(1, 1, 8000, 4, 32), Le(0x80000000u, 4) + Le(0xC0000000u, 4), {-1.0f, -0.5f}},
      {"float", Fmt(3, 1, 8000, 4, 32), halfBytes + nanBytes, {0.5f, 0.0f}},
      {"double", Fmt(3, 1, 8000, 8, 64), quarterBytes, {-0.25f}},
      {"mu-law", Fmt(7, 1, 8000, 1, 8), std::string("\xFF\x00\x80", 3), {0.0f, -32124 / 32768.0f, 32124 / 32768.0f}},
      {"A-law", Fmt(6, 1, 8000, 1, 8), "\xD5\x55\xAA", {8 / 32768.0f, -8 / 32768.0f, 32256 / 32768.0f}},
      {"extensible float", Fmt(0xFFFE, 1, 8000, 4, 32, Extensible(3)), halfBytes, {0.5f}},
      {"stereo", Fmt(1, 2, 8000, 4, 16), Le(0x4000, 2) + Le(0xC000, 2), {0.5f, -0.5f}},
      {"four channels give the front pair", Fmt(1, 4, 8000, 8, 16),
       Le(0x4000, 2) + Le(0xC000, 2) + Le(0x7FFF, 2) + Le(0x7FFF, 2),
       {0.5f, -0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = Riff(c.fmt + Chunk("data", c.samples));
    const std::optional<WaveFormat> f = Parse(file);
    ASSERT_TRUE(f);
    // Can be fewer than the file's channels: the four-channel case decodes to two, so its one
    // frame yields two floats.
    const int channels = platform::audio::DecodedChannels(*f);
    // The eight spare floats hold 99, a value no expected sample has, so a write past the decoded
    // frames shows up.
    std::vector<float> out(c.expected.size() + 8, 99.0f);
    // Asks for 100 frames where each case holds at most three, so the count returned must come
    // from the data, not from the request.
    const std::size_t n =
        DecodeFrames(*f, {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()}, 0, 100, out.data());
    ASSERT_EQ(n * channels, c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_FLOAT_EQ(out[i], c.expected[i]) << "sample " << i;
    EXPECT_EQ(out[c.expected.size()], 99.0f) << "written past the frames";
  }
}

TEST(WaveFile, DecodesOnlyFramesThatAreThere) {
  const std::string file = Riff(kPcm16 + Chunk("data", kSamples));
  const std::optional<WaveFormat> f = Parse(file);
  ASSERT_TRUE(f);
  const std::span<const std::uint8_t> bytes{reinterpret_cast<const std::uint8_t*>(file.data()), file.size()};
  std::vector<float> out(100);
  // Of 100 frames, those from 90 on number 10, however many are asked for; starting at the end, as
  // the next call does, gives none.
  EXPECT_EQ(DecodeFrames(*f, bytes, 90, 50, out.data()), 10u);
  EXPECT_EQ(DecodeFrames(*f, bytes, 100, 1, out.data()), 0u);
  // The format still says 100 frames, but 20 bytes of samples at 2 bytes each hold only 10. The
  // decoder has to check the bytes it is handed, not just the parsed count.
  EXPECT_EQ(DecodeFrames(*f, bytes.first(44 + 20), 0, 100, out.data()), 10u) << "fewer bytes than the format says";
  WaveFormat wrong = *f;
  // A mono 16-bit frame takes 2 bytes, so a frame size of 1 cannot hold its sample, and the
  // decoder must give no frames.
  wrong.frameBytes = 1;  // a format that does not match its sample type
  EXPECT_EQ(DecodeFrames(wrong, bytes, 0, 100, out.data()), 0u);
}

}  // namespace
