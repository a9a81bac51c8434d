// Code page 932 <-> UTF-8, only at the back-end boundary (glibc iconv, "CP932":
// "SHIFT_JIS" would map 0x5C to the yen sign).
//
// File names follow one rule: inside the program they are code page 932 bytes, like
// every other text; the layer turns them into the file system's bytes (UTF-8) at
// every file-system call. A name from the file system or the environment that holds
// a character code page 932 lacks (an accented letter) or bytes that are not UTF-8
// carries each such byte as kPathEscape and two upper-case hex digits: no code page
// 932 text holds that byte, so the escape is never confused with a character, and
// the way back gives the very same bytes.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/kernel/cp932_text.h"

namespace platform {

// Bytes that are not code page 932 become U+FFFD; never fails. Path escapes show
// as the characters they carry.
std::string Cp932ToUtf8(std::string_view bytes);
// Null when some character has no code page 932 form.
std::optional<std::string> Utf8ToCp932(std::string_view text);

// The first byte of a double-byte code page 932 character.
inline bool IsCp932LeadByte(unsigned char c) { return nkvl_cp932_lead_byte(c); }

// The length of the longest start of the text that has at most max bytes and ends
// on a character boundary (never half a double-byte character).
std::size_t Cp932Prefix(std::string_view bytes, std::size_t max);

// The one bounded copy of code page 932 text into a caller's buffer of `size`
// bytes: the longest start of `text` that fits with its NUL and ends on a
// character boundary, then the NUL. Gives the bytes copied without the NUL;
// writes nothing when size is 0.
std::size_t CopyCp932(std::string_view text, char* out, std::size_t size);

// A byte that no code page 932 text holds: stands for a typed character that has
// no code page 932 form, so that it can never complete a password.
inline constexpr unsigned char kUnmappableByte = 0xFF;
// Another such byte: starts an escaped byte of a file name (see above).
inline constexpr unsigned char kPathEscape = 0xFD;

// A file-system name (UTF-8, or any bytes) as the program's code page 932 name.
std::string PathFromNative(std::string_view native);
// The file-system name of a program's name; null when it holds bytes that are
// neither code page 932 nor an escape: such a name names no file.
std::optional<std::string> PathToNative(std::string_view cp932);

// The bytes of the character at the start of non-empty text: a lead byte takes the
// next.
inline std::size_t Cp932CharWidth(std::string_view bytes) { return nkvl_cp932_char_width(bytes.data(), bytes.size()); }

// Each character that has no code page 932 form (and each byte that is no UTF-8)
// becomes kUnmappableByte; the rest is converted.
std::string Utf8ToCp932Marked(std::string_view text);

}  // namespace platform
