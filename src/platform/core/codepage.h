// Code page 932 <-> UTF-8, only at the back-end boundary (glibc iconv, "CP932":
// "SHIFT_JIS" would map 0x5C to the yen sign).
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Bytes that are not code page 932 become U+FFFD; never fails.
std::string Cp932ToUtf8(std::string_view bytes);
// Null when some character has no code page 932 form.
std::optional<std::string> Utf8ToCp932(std::string_view text);

// The first byte of a double-byte code page 932 character.
constexpr bool IsCp932LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The length of the longest start of the NUL-terminated text that has at most max
// bytes and ends on a character boundary (never half a double-byte character).
std::size_t Cp932Prefix(const char* text, std::size_t max);

// A byte that no code page 932 text holds: stands for a typed character that has
// no code page 932 form, so that it can never complete a password.
inline constexpr unsigned char kUnmappableByte = 0xFF;

// Each character that has no code page 932 form (and each byte that is no UTF-8)
// becomes kUnmappableByte; the rest is converted.
std::string Utf8ToCp932Marked(std::string_view text);

}  // namespace platform
