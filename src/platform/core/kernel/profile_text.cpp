#include "platform/core/kernel/profile_text.h"

#include <algorithm>

#include "platform/core/kernel/codepage.h"
#include "platform/core/kernel/profile_lines.h"

namespace platform::profile {
namespace {

// The reading itself is profile_lines.c's, which the keeper's look at the
// settings shares; this builds the program's edits on it.
nkvl_span Span(std::string_view s) { return {s.data(), s.size()}; }
std::string_view View(nkvl_span s) { return {s.data, s.size}; }

std::string_view Trim(std::string_view s) { return View(nkvl_profile_trim(Span(s))); }

bool IsBlank(char c) { return nkvl_profile_blank(c); }

// Position of the single-byte character `ch`, or npos.
std::size_t FindChar(std::string_view s, char ch) {
  const std::size_t at = nkvl_profile_find_char(Span(s), ch);
  return at == s.size() ? std::string_view::npos : at;
}

// True when the last byte is a lead byte whose trail is missing.
bool EndsInCharacter(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) i += IsCp932LeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
  return i > s.size();
}

bool NamesEqual(std::string_view a, std::string_view b) { return nkvl_profile_names_equal(Span(a), Span(b)); }

struct Line {
  std::string_view body;
  std::string_view end;  // "\n", "\r\n", "\r" or "" for a last line without one
};

std::string_view ByteOrderMark(std::string_view text) { return text.substr(0, nkvl_profile_mark(Span(text))); }

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  for (nkvl_line line; nkvl_profile_next_line(Span(text), &pos, &line);) lines.push_back({View(line.body), View(line.end)});
  return lines;
}

std::optional<std::string_view> HeaderName(std::string_view body) {
  nkvl_span name;
  if (!nkvl_profile_header(Span(body), &name)) return std::nullopt;
  return View(name);
}

std::string_view Unquoted(std::string_view value) { return View(nkvl_profile_unquoted(Span(value))); }

// The value as it is written so that it reads back: quoted when its blanks at
// either end or its own pair of quotation marks would be lost otherwise.
std::string Written(std::string_view value) {
  const bool quote = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || Unquoted(value) != value);
  return quote ? '"' + std::string(value) + '"' : std::string(value);
}

struct Entry {
  std::string_view key;
  std::string_view value;
  std::size_t valueStart;  // offset in the line of the value's first byte
};

std::optional<Entry> ParseEntry(std::string_view body) {
  nkvl_entry entry;
  if (!nkvl_profile_entry(Span(body), &entry)) return std::nullopt;
  return Entry{View(entry.key), View(entry.value), entry.value_start};
}

// Index of the first header of `section` at or after `from`, or lines.size().
std::size_t FindSection(const std::vector<Line>& lines, std::string_view section, std::size_t from = 0) {
  for (std::size_t i = from; i < lines.size(); ++i) {
    const auto name = HeaderName(lines[i].body);
    if (name && NamesEqual(*name, section)) return i;
  }
  return lines.size();
}

// One past the last line of the section whose header is at `header`.
std::size_t SectionEnd(const std::vector<Line>& lines, std::size_t header) {
  std::size_t i = header + 1;
  while (i < lines.size() && !HeaderName(lines[i].body)) ++i;
  return i;
}

std::optional<std::string_view> MatchingKey(const Line& line, std::string_view key) {
  const auto entry = ParseEntry(line.body);
  if (entry && NamesEqual(entry->key, key)) return entry->value;
  return std::nullopt;
}

// The entry lines of every section named so: a name that heads two sections (a
// file edited by hand, or joined from two) names one section in two parts.
template <typename F>
void ForEachEntryLine(const std::vector<Line>& lines, std::string_view section, F f) {
  bool inside = false;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (nkvl_profile_in_section(Span(section), &inside, Span(lines[i].body))) f(i);
}

// The lines that hold `key` in the section, in file order.
std::vector<std::size_t> KeyLines(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  std::vector<std::size_t> found;
  ForEachEntryLine(lines, section, [&](std::size_t i) {
    if (MatchingKey(lines[i], key)) found.push_back(i);
  });
  return found;
}

bool HasLineEnd(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool StorableName(std::string_view name) { return !name.empty() && !HasLineEnd(name) && !EndsInCharacter(name); }

bool StorableSection(std::string_view section) {
  return StorableName(section) && FindChar(section, ']') == std::string_view::npos;
}

bool StorableKey(std::string_view key) {
  return StorableName(key) && key.front() != '[' && key.front() != ';' && ByteOrderMark(key).empty() &&
         FindChar(key, '=') == std::string_view::npos;
}

}  // namespace

std::optional<std::string_view> FindValue(std::string_view text, std::string_view section, std::string_view key) {
  nkvl_span value;
  if (nkvl_profile_key_count(Span(text), Span(section), Span(key), &value) != 1) return std::nullopt;
  return View(value);
}

bool HeldMoreThanOnce(std::string_view text, std::string_view section, std::string_view key) {
  return nkvl_profile_key_count(Span(text), Span(section), Span(key), nullptr) > 1;
}

bool IsUtf16(std::string_view text) { return nkvl_profile_utf16(Span(text)); }

std::vector<std::string_view> KeyNames(std::string_view text, std::string_view section) {
  const std::vector<Line> lines = SplitLines(text);
  std::vector<std::string_view> keys;
  ForEachEntryLine(lines, Trim(section), [&](std::size_t i) {
    if (const auto entry = ParseEntry(lines[i].body)) keys.push_back(entry->key);
  });
  return keys;
}

std::vector<std::string_view> SectionNames(std::string_view text) {
  std::vector<std::string_view> names;
  for (const Line& line : SplitLines(text)) {
    if (const auto name = HeaderName(line.body)) names.push_back(*name);
  }
  return names;
}

std::optional<std::string> Edit(std::string_view text, std::string_view section, std::optional<std::string_view> key,
                                std::optional<std::string_view> value) {
  section = Trim(section);
  if (key) key = Trim(*key);
  if (!StorableSection(section) || (key && !StorableKey(*key)) || (key && value && HasLineEnd(*value))) {
    return std::nullopt;
  }
  const std::vector<Line> lines = SplitLines(text);
  // New lines end like the file's first line, so a CRLF file stays CRLF.
  std::string_view newline = "\n";
  if (!lines.empty() && !lines.front().end.empty()) newline = lines.front().end;
  const std::string written = value ? Written(*value) : std::string();

  // A byte-order mark stays: the file is left as its editor would have it.
  std::string out(ByteOrderMark(text));
  out.reserve(text.size() + section.size() + (key ? key->size() : 0) + written.size() + 8);
  const auto keep = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) (out += lines[i].body) += lines[i].end;
  };
  const auto addEntry = [&] { (((out += *key) += '=') += written) += newline; };

  if (!key) {  // remove every section of that name
    std::size_t from = 0;
    for (std::size_t header = FindSection(lines, section); header < lines.size();
         header = FindSection(lines, section, from)) {
      keep(from, header);
      from = SectionEnd(lines, header);
    }
    keep(from, lines.size());
    return out;
  }
  const std::vector<std::size_t> held = KeyLines(lines, section, *key);
  if (!value) {  // remove every entry of that key, in every part of the section
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (std::find(held.begin(), held.end(), i) == held.end()) keep(i, i + 1);
    return out;
  }
  if (held.size() > 1) return std::nullopt;  // no write could say which of them it changes
  if (held.size() == 1) {  // replace the value, keeping the line's key and blanks
    const std::size_t i = held.front();
    keep(0, i);
    ((out += lines[i].body.substr(0, ParseEntry(lines[i].body)->valueStart)) += written) += lines[i].end;
    keep(i + 1, lines.size());
    return out;
  }
  const std::size_t header = FindSection(lines, section);
  if (header == lines.size()) {
    keep(0, lines.size());
    if (!lines.empty() && lines.back().end.empty()) out += newline;
    (((out += '[') += section) += ']') += newline;
    addEntry();
    return out;
  }
  // Append after the first part's last non-blank line, so blank separators stay
  // before the next section.
  std::size_t last = SectionEnd(lines, header) - 1;
  while (last > header && Trim(lines[last].body).empty()) --last;
  keep(0, last + 1);
  if (lines[last].end.empty()) out += newline;
  addEntry();
  keep(last + 1, lines.size());
  return out;
}

}  // namespace platform::profile
