#include "platform/core/kernel/profile_text.h"

#include "platform/core/kernel/codepage.h"

namespace platform::profile {
namespace {

// Code page 932 lead bytes: the byte after one is a trail byte, which may look like
// ASCII ('[', ']', '\\', letters) and must never be taken for it.
bool IsLeadByte(char c) { return IsCp932LeadByte(static_cast<unsigned char>(c)); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Position of the single-byte character `ch`, or npos.
std::size_t FindChar(std::string_view s, char ch) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (IsLeadByte(s[i])) {
      ++i;
    } else if (s[i] == ch) {
      return i;
    }
  }
  return std::string_view::npos;
}

// True when the last byte is a lead byte whose trail is missing.
bool EndsInCharacter(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) i += IsLeadByte(s[i]) ? 2 : 1;
  return i > s.size();
}

char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool NamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (IsLeadByte(a[i])) {
      // Double-byte characters compare exactly, trail byte included.
      if (a[i] != b[i] || (i + 1 < a.size() && a[i + 1] != b[i + 1])) return false;
      ++i;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

struct Line {
  std::string_view body;
  std::string_view end;  // "\n", "\r\n" or "" for a last line without one
};

// The line end given to a last line that has none: a CR that ends it is its own
// byte, not the start of a CRLF that would take it away.
std::string_view EndAfter(const Line& line, std::string_view newline) {
  return !line.body.empty() && line.body.back() == '\r' ? "\r\n" : newline;
}

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) {
      lines.push_back({text.substr(pos), {}});
      break;
    }
    std::size_t bodyEnd = nl;
    if (bodyEnd > pos && text[bodyEnd - 1] == '\r') --bodyEnd;
    lines.push_back({text.substr(pos, bodyEnd - pos), text.substr(bodyEnd, nl + 1 - bodyEnd)});
    pos = nl + 1;
  }
  return lines;
}

std::optional<std::string_view> HeaderName(std::string_view body) {
  const std::string_view t = TrimLeft(body);
  if (t.empty() || t.front() != '[') return std::nullopt;
  const std::size_t close = FindChar(t.substr(1), ']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(t.substr(1, close));
}

struct Entry {
  std::string_view key;
  std::string_view value;
  std::size_t valueStart;  // offset in the line of the value's first byte
};

std::optional<Entry> ParseEntry(std::string_view body) {
  const std::string_view t = TrimLeft(body);
  if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
  const std::size_t eq = FindChar(body, '=');
  if (eq == std::string_view::npos) return std::nullopt;
  const std::string_view key = Trim(body.substr(0, eq));
  if (key.empty()) return std::nullopt;
  const std::string_view rest = body.substr(eq + 1);
  return Entry{key, Trim(rest), eq + 1 + (rest.size() - TrimLeft(rest).size())};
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

bool HasLineEnd(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool StorableName(std::string_view name) { return !name.empty() && !HasLineEnd(name) && !EndsInCharacter(name); }

bool StorableSection(std::string_view section) {
  return StorableName(section) && FindChar(section, ']') == std::string_view::npos;
}

bool StorableKey(std::string_view key) {
  return StorableName(key) && key.front() != '[' && key.front() != ';' && FindChar(key, '=') == std::string_view::npos;
}

}  // namespace

std::optional<std::string_view> FindValue(std::string_view text, std::string_view section, std::string_view key) {
  section = Trim(section);
  key = Trim(key);
  const std::vector<Line> lines = SplitLines(text);
  const std::size_t header = FindSection(lines, section);
  if (header == lines.size()) return std::nullopt;
  for (std::size_t i = header + 1, end = SectionEnd(lines, header); i < end; ++i) {
    if (const auto value = MatchingKey(lines[i], key)) return value;
  }
  return std::nullopt;
}

std::vector<std::string_view> KeyNames(std::string_view text, std::string_view section) {
  const std::vector<Line> lines = SplitLines(text);
  const std::size_t header = FindSection(lines, Trim(section));
  std::vector<std::string_view> keys;
  if (header == lines.size()) return keys;
  for (std::size_t i = header + 1, end = SectionEnd(lines, header); i < end; ++i) {
    if (const auto entry = ParseEntry(lines[i].body)) keys.push_back(entry->key);
  }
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

  std::string out;
  out.reserve(text.size() + section.size() + (key ? key->size() : 0) + (value ? value->size() : 0) + 8);
  const auto keep = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) (out += lines[i].body) += lines[i].end;
  };
  const auto addEntry = [&] { (((out += *key) += '=') += *value) += newline; };

  std::size_t header = FindSection(lines, section);
  if (!key) {  // remove every section of that name
    std::size_t from = 0;
    for (; header < lines.size(); header = FindSection(lines, section, from)) {
      keep(from, header);
      from = SectionEnd(lines, header);
    }
    keep(from, lines.size());
    return out;
  }
  if (header == lines.size()) {
    if (!value) return std::string(text);
    out = text;
    if (!lines.empty() && lines.back().end.empty()) out += EndAfter(lines.back(), newline);
    (((out += '[') += section) += ']') += newline;
    addEntry();
    return out;
  }
  const std::size_t end = SectionEnd(lines, header);
  if (!value) {  // remove every entry of that key in the section
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i <= header || i >= end || !MatchingKey(lines[i], *key)) keep(i, i + 1);
    }
    return out;
  }
  for (std::size_t i = header + 1; i < end; ++i) {
    if (MatchingKey(lines[i], *key)) {  // replace the value, keeping the line's key and blanks
      keep(0, i);
      ((out += lines[i].body.substr(0, ParseEntry(lines[i].body)->valueStart)) += *value) += lines[i].end;
      keep(i + 1, lines.size());
      return out;
    }
  }
  // Append after the section's last non-blank line, so blank separators stay before the next section.
  std::size_t last = end - 1;
  while (last > header && Trim(lines[last].body).empty()) --last;
  keep(0, last + 1);
  if (lines[last].end.empty()) out += EndAfter(lines[last], newline);
  addEntry();
  keep(last + 1, lines.size());
  return out;
}

}  // namespace platform::profile
