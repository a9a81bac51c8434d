// The text of a profile file (win.ini), read and edited as code page 932 bytes.
//
// A line "[name]" starts a section; a line "key=value" inside a section is an entry;
// every other line (comments, blank lines, anything unreadable) is kept as it is.
// Names compare without regard to ASCII case, and blanks around names and values
// do not count; a value in a matching pair of quotation marks (" or ') is what
// they hold. A name that heads two sections names one section in two parts. Lines
// end in LF, CRLF or a CR alone; the last one may have no end. A UTF-8 byte-order
// mark before the first line is read past and kept.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::profile {

// The value of the entry `key` in the section `section`: none when the key is not
// there, or is there more than once (HeldMoreThanOnce), when which value holds
// cannot be said.
std::optional<std::string_view> FindValue(std::string_view text, std::string_view section, std::string_view key);
bool HeldMoreThanOnce(std::string_view text, std::string_view section, std::string_view key);

// Whether the text starts with a UTF-16 byte-order mark: none of it is code page 932.
bool IsUtf16(std::string_view text);

// The keys of the section `section`, and the names of all sections, in file order.
std::vector<std::string_view> KeyNames(std::string_view text, std::string_view section);
std::vector<std::string_view> SectionNames(std::string_view text);

// The text after writing `value` to `key` (replaced in place, or added at the end of
// the section's first part, or in a new section at the end of the file), in
// quotation marks where its blanks or its own marks would not read back otherwise.
// A null value removes the key, a null key removes the section (every part of
// either). Every other line stays byte for byte. Null when the names or value
// cannot be stored so that they read back (a line end in any of them, '=' in the
// key, ']' in the section, an empty name), or when the key is there more than once.
std::optional<std::string> Edit(std::string_view text, std::string_view section, std::optional<std::string_view> key,
                                std::optional<std::string_view> value);

}  // namespace platform::profile
