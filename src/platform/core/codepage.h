// Code page 932 <-> UTF-8, only at the back-end boundary (glibc iconv, "CP932":
// "SHIFT_JIS" would map 0x5C to the yen sign).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Bytes that are not code page 932 become U+FFFD; never fails.
std::string Cp932ToUtf8(std::string_view bytes);
// Null when some character has no code page 932 form.
std::optional<std::string> Utf8ToCp932(std::string_view text);

// A byte that no code page 932 text holds: stands for a typed character that has
// no code page 932 form, so that it can never complete a password.
inline constexpr unsigned char kUnmappableByte = 0xFF;

}  // namespace platform
