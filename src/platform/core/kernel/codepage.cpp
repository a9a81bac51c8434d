#include "platform/core/kernel/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/extensions.h"
#include "platform/kernel.h"
#include "platform/user.h"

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

// Null when the bytes are not code page 932.
std::optional<std::string> StrictFromCp932(std::string_view bytes) {
  Converter& conv = FromCp932();
  std::string out;
  if (!conv.ok() || conv.Run(bytes, out) != Converter::Stop::kDone) return std::nullopt;
  return out;
}

std::size_t Utf8Length(std::string_view s) { return nkvl_utf8_length(s.data(), s.size()); }

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte an escape at the start carries, or -1. Only bytes from 0x80 up are ever
// escaped: an escape can never smuggle a '/' or a NUL into a name.
int EscapedByte(std::string_view s) {
  if (s.size() < 3 || static_cast<unsigned char>(s[0]) != kPathEscape) return -1;
  const int hi = HexValue(s[1]), lo = HexValue(s[2]);
  if (hi < 8 || lo < 0) return -1;
  return hi * 16 + lo;
}

// Bytes from escapes, for showing: the UTF-8 they form, U+FFFD for each byte that
// forms none.
void AppendShown(std::string_view raw, std::string& out) {
  while (!raw.empty()) {
    std::size_t n = Utf8Length(raw);
    if (n == 0) {
      out += kReplacement;
      n = 1;
    } else {
      out += raw.substr(0, n);
    }
    raw.remove_prefix(n);
  }
}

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
    std::string raw;
    for (int b; (b = EscapedByte(bytes)) >= 0; bytes.remove_prefix(3)) raw += static_cast<char>(b);
    if (!raw.empty()) {
      AppendShown(raw, out);
      continue;
    }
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
    // One character at a time; a byte that starts no UTF-8 character alone.
    const std::size_t n = std::max<std::size_t>(Utf8Length(text), 1);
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

std::size_t Cp932Prefix(std::string_view bytes, std::size_t max) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const bool lead = IsCp932LeadByte(static_cast<unsigned char>(bytes[i]));
    const std::size_t width = lead && i + 1 < bytes.size() ? 2 : 1;
    if (i + width > max) break;
    i += width;
  }
  return i;
}

std::size_t CopyCp932(std::string_view text, char* out, std::size_t size) {
  if (!out || size == 0) return 0;
  const std::size_t n = Cp932Prefix(text, size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return n;
}

std::string PathFromNative(std::string_view native) {
  std::string out;
  while (!native.empty()) {
    std::size_t n = Utf8Length(native);
    if (n == 1) {  // ASCII is the same in both
      out += native[0];
      native.remove_prefix(1);
      continue;
    }
    if (n > 1) {
      // Only a character that comes back as itself: "¥" would turn into 0x5C, a
      // backslash, and so into another name.
      const std::string_view ch = native.substr(0, n);
      const std::optional<std::string> cp = Utf8ToCp932(ch);
      if (cp && StrictFromCp932(*cp) == ch) {
        out += *cp;
        native.remove_prefix(n);
        continue;
      }
    } else {
      n = 1;  // a byte that is not UTF-8
    }
    for (const char c : native.substr(0, n)) {
      const auto u = static_cast<unsigned char>(c);
      ((out += static_cast<char>(kPathEscape)) += kHexDigits[u >> 4]) += kHexDigits[u & 0xF];
    }
    native.remove_prefix(n);
  }
  return out;
}

std::optional<std::string> PathToNative(std::string_view cp932) {
  std::string out;
  while (!cp932.empty()) {
    if (const int b = EscapedByte(cp932); b >= 0) {
      out += static_cast<char>(b);
      cp932.remove_prefix(3);
      continue;
    }
    if (static_cast<unsigned char>(cp932[0]) < 0x80) {
      out += cp932[0];
      cp932.remove_prefix(1);
      continue;
    }
    const std::size_t n = Cp932CharWidth(cp932);
    const std::optional<std::string> ch = StrictFromCp932(cp932.substr(0, n));
    if (!ch) return std::nullopt;
    out += *ch;
    cp932.remove_prefix(n);
  }
  return out;
}

}  // namespace platform

BOOL IsDBCSLeadByte(BYTE c) { return platform::IsCp932LeadByte(c) ? TRUE : FALSE; }

static_assert(platform::kUnmappableByte == CHAR_UNMAPPABLE, "one byte stands for every unmappable character");
