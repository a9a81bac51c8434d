#include "platform/core/codepage.h"

#include "platform/kernel.h"
#include "platform/user.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace platform {
namespace {

// One conversion descriptor per direction and thread: opening one costs a table
// lookup, and a descriptor carries shift state, so threads must not share it.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  enum class Stop { kDone, kInvalid, kIncomplete };

  // Converts as much of `in` as it can, appending to `out`; `in` keeps what is left.
  Stop Run(std::string_view& in, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // clean state after an earlier stop
    char* src = const_cast<char*>(in.data());         // iconv's signature; it never writes there
    std::size_t srcLeft = in.size();
    for (;;) {
      const std::size_t used = out.size();
      out.resize(used + srcLeft * 3 + 16);
      char* dst = out.data() + used;
      std::size_t dstLeft = out.size() - used;
      const std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      const int err = errno;
      out.resize(out.size() - dstLeft);
      in = in.substr(in.size() - srcLeft);
      if (rc != static_cast<std::size_t>(-1)) return Stop::kDone;
      if (err == E2BIG) continue;  // room ran out: grow and go on
      return err == EINVAL ? Stop::kIncomplete : Stop::kInvalid;
    }
  }

 private:
  iconv_t cd_;
};

Converter& FromCp932() {
  thread_local Converter c("UTF-8", "CP932");
  return c;
}

Converter& ToCp932() {
  thread_local Converter c("CP932", "UTF-8");
  return c;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::string Cp932ToUtf8(std::string_view bytes) {
  std::string out;
  Converter& conv = FromCp932();
  if (!conv.ok()) {
    // No converter: keep ASCII, which both encodings share, and mark the rest.
    for (const char c : bytes) {
      if (static_cast<unsigned char>(c) < 0x80) {
        out += c;
      } else {
        out += kReplacement;
      }
    }
    return out;
  }
  while (!bytes.empty()) {
    if (conv.Run(bytes, out) == Converter::Stop::kDone) break;
    // A byte that starts no code page 932 character, or a lead byte cut off at the
    // end: replace that one byte and go on with the next.
    out += kReplacement;
    bytes.remove_prefix(1);
  }
  return out;
}

std::optional<std::string> Utf8ToCp932(std::string_view text) {
  std::string out;
  Converter& conv = ToCp932();
  if (!conv.ok()) return std::nullopt;
  if (conv.Run(text, out) != Converter::Stop::kDone) return std::nullopt;
  return out;
}

std::string Utf8ToCp932Marked(std::string_view text) {
  if (std::optional<std::string> whole = Utf8ToCp932(text)) return *whole;
  std::string out;
  while (!text.empty()) {
    // One character at a time: its length from the lead byte.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    n = std::min(n, text.size());
    const std::optional<std::string> one = Utf8ToCp932(text.substr(0, n));
    if (one && !one->empty()) {
      out += *one;
    } else {
      out += static_cast<char>(kUnmappableByte);
    }
    text.remove_prefix(n);
  }
  return out;
}

std::size_t Cp932Prefix(const char* text, std::size_t max) {
  std::size_t n = 0;
  while (text[n] && n < max) {
    const bool lead = IsCp932LeadByte(static_cast<unsigned char>(text[n]));
    const std::size_t width = lead && text[n + 1] ? 2 : 1;
    if (n + width > max) break;
    n += width;
  }
  return n;
}

}  // namespace platform

BOOL IsDBCSLeadByte(BYTE c) { return platform::IsCp932LeadByte(c) ? TRUE : FALSE; }

static_assert(platform::kUnmappableByte == CHAR_UNMAPPABLE, "one byte stands for every unmappable character");
