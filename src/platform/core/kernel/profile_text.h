// The text of a profile file (win.ini), read and edited as code page 932 bytes.
//
// A line "[name]" starts a section; a line "key=value" inside a section is an entry;
// every other line (comments, blank lines, anything unreadable) is kept as it is.
// Names compare without regard to ASCII case, and blanks around names and values
// do not count. Lines end in LF or CRLF; the last one may have no end.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::profile {

// The value of the first entry `key` in the first section `section`.
std::optional<std::string_view> FindValue(std::string_view text, std::string_view section, std::string_view key);

// The keys of the first section `section`, and the names of all sections, in file order.
std::vector<std::string_view> KeyNames(std::string_view text, std::string_view section);
std::vector<std::string_view> SectionNames(std::string_view text);

// The text after writing `value` to `key` (replaced in place, or added at the end of
// the section, or in a new section at the end of the file). A null value removes the
// key, a null key removes the section. Every other line stays byte for byte. Null when
// the names or value cannot be stored so that they read back (a line end in any of
// them, '=' in the key, ']' in the section, an empty name).
std::optional<std::string> Edit(std::string_view text, std::string_view section, std::optional<std::string_view> key,
                                std::optional<std::string_view> value);

}  // namespace platform::profile
