#include "platform/core/kernel/profile_lines.h"

#include <string.h>

#include "platform/core/kernel/cp932_text.h"

static struct nkvl_span span(const char *data, size_t size) {
  const struct nkvl_span s = {data, size};
  return s;
}

static struct nkvl_span trim_left(struct nkvl_span s) {
  while (s.size > 0 && nkvl_profile_blank(s.data[0])) ++s.data, --s.size;
  return s;
}

struct nkvl_span nkvl_profile_trim(struct nkvl_span s) {
  s = trim_left(s);
  while (s.size > 0 && nkvl_profile_blank(s.data[s.size - 1])) --s.size;
  return s;
}

/* Code page 932 lead bytes: the byte after one is a trail byte, which may look
 * like ASCII ('[', ']', '\\', letters) and must never be taken for it. */
size_t nkvl_profile_find_char(struct nkvl_span s, char c) {
  for (size_t i = 0; i < s.size; ++i) {
    if (nkvl_cp932_lead_byte((unsigned char)s.data[i])) {
      ++i;
    } else if (s.data[i] == c) {
      return i;
    }
  }
  return s.size;
}

static char fold(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }

bool nkvl_profile_names_equal(struct nkvl_span a, struct nkvl_span b) {
  if (a.size != b.size) return false;
  for (size_t i = 0; i < a.size; ++i) {
    if (nkvl_cp932_lead_byte((unsigned char)a.data[i])) {
      if (a.data[i] != b.data[i] || (i + 1 < a.size && a.data[i + 1] != b.data[i + 1])) return false;
      ++i;
    } else if (fold(a.data[i]) != fold(b.data[i])) {
      return false;
    }
  }
  return true;
}

/* An editor's UTF-8 byte-order mark before the first line: no part of that
 * line. (EF BB in code page 932 is no character, so no text of it begins so.) */
size_t nkvl_profile_mark(struct nkvl_span s) { return s.size >= 3 && memcmp(s.data, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0; }

/* A CR alone ends a line too, as in files of editors that end lines so: read as
 * one line, such a file would hold no entry at all. */
bool nkvl_profile_next_line(struct nkvl_span text, size_t *pos, struct nkvl_line *line) {
  if (*pos == 0) *pos = nkvl_profile_mark(text);
  if (*pos >= text.size) return false;
  size_t at = *pos;
  while (at < text.size && text.data[at] != '\r' && text.data[at] != '\n') ++at;
  const size_t end = at == text.size ? 0 : at + 1 < text.size && text.data[at] == '\r' && text.data[at + 1] == '\n' ? 2 : 1;
  line->body = span(text.data + *pos, at - *pos);
  line->end = span(text.data + at, end);
  *pos = at + end;
  return true;
}

bool nkvl_profile_header(struct nkvl_span body, struct nkvl_span *name) {
  /* A mark before a later header too: two files joined into one. */
  const size_t mark = nkvl_profile_mark(body);
  const struct nkvl_span t = trim_left(span(body.data + mark, body.size - mark));
  if (t.size == 0 || t.data[0] != '[') return false;
  const struct nkvl_span inner = span(t.data + 1, t.size - 1);
  const size_t close = nkvl_profile_find_char(inner, ']');
  if (close == inner.size) return false;
  *name = nkvl_profile_trim(span(inner.data, close));
  return true;
}

static bool quote(char c) { return c == '"' || c == '\''; }

/* (Neither mark can be a trail byte: those start at 0x40.) */
struct nkvl_span nkvl_profile_unquoted(struct nkvl_span value) {
  if (value.size >= 2 && quote(value.data[0]) && value.data[value.size - 1] == value.data[0])
    return span(value.data + 1, value.size - 2);
  return value;
}

bool nkvl_profile_entry(struct nkvl_span body, struct nkvl_entry *entry) {
  const struct nkvl_span t = trim_left(body);
  if (t.size == 0 || t.data[0] == ';' || t.data[0] == '[') return false;
  const size_t eq = nkvl_profile_find_char(body, '=');
  if (eq == body.size) return false;
  const struct nkvl_span key = nkvl_profile_trim(span(body.data, eq));
  if (key.size == 0) return false;
  const struct nkvl_span rest = span(body.data + eq + 1, body.size - eq - 1);
  entry->key = key;
  entry->value = nkvl_profile_unquoted(nkvl_profile_trim(rest));
  entry->value_start = eq + 1 + (rest.size - trim_left(rest).size);
  return true;
}

bool nkvl_profile_in_section(struct nkvl_span section, bool *inside, struct nkvl_span body) {
  struct nkvl_span name;
  if (nkvl_profile_header(body, &name)) {
    *inside = nkvl_profile_names_equal(name, section);
    return false;
  }
  return *inside;
}

size_t nkvl_profile_key_count(struct nkvl_span text, struct nkvl_span section, struct nkvl_span key,
                              struct nkvl_span *value) {
  section = nkvl_profile_trim(section);
  key = nkvl_profile_trim(key);
  size_t count = 0, pos = 0;
  bool inside = false;
  struct nkvl_line line;
  struct nkvl_entry entry;
  while (nkvl_profile_next_line(text, &pos, &line)) {
    if (!nkvl_profile_in_section(section, &inside, line.body) || !nkvl_profile_entry(line.body, &entry) ||
        !nkvl_profile_names_equal(entry.key, key))
      continue;
    if (count++ == 0 && value) *value = entry.value;
  }
  return count;
}

bool nkvl_profile_utf16(struct nkvl_span text) {
  return text.size >= 2 && ((text.data[0] == '\xFF' && text.data[1] == '\xFE') || (text.data[0] == '\xFE' && text.data[1] == '\xFF'));
}
