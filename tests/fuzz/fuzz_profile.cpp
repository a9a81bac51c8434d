// The profile text reader and editor on any bytes: no crash, what an edit stores
// reads back as it was given (blanks and quotation marks too) while every other
// entry keeps its value, and a byte-order mark before the text changes nothing
// but stays.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/core/kernel/profile_text.h"

namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

// Input: a profile text, then after the first NUL byte the section, key and value to
// write, separated by NULs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace profile = platform::profile;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t a = all.find('\0');
  const std::string_view text = all.substr(0, a);
  std::string_view rest = a == std::string_view::npos ? std::string_view() : all.substr(a + 1);
  std::string_view parts[3] = {"Windows-Korvel", "DefaultPassword", "x"};
  for (std::string_view& part : parts) {
    if (rest.empty()) break;
    const std::size_t end = rest.find('\0');
    part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  const auto [section, key, value] = parts;

  for (std::string_view s : profile::SectionNames(text)) profile::KeyNames(text, s);
  const auto other = profile::FindValue(text, "Other", "Key");

  const auto edited = profile::Edit(text, section, key, value);
  if (!text.starts_with("\xEF\xBB\xBF")) {
    const std::string marked = "\xEF\xBB\xBF" + std::string(text);
    FUZZ_CHECK(profile::FindValue(marked, "Other", "Key") == other);
    const auto markedEdit = profile::Edit(marked, section, key, value);
    FUZZ_CHECK(markedEdit.has_value() == edited.has_value());
    if (edited) FUZZ_CHECK(*markedEdit == "\xEF\xBB\xBF" + *edited);
  }
  if (edited) {
    const auto back = profile::FindValue(*edited, section, key);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(*back == value);
    if (Trimmed(section) != "Other" && other) FUZZ_CHECK(profile::FindValue(*edited, "Other", "Key") == other);
    const auto removed = profile::Edit(*edited, section, key, std::nullopt);
    FUZZ_CHECK(removed.has_value());
  }
  return 0;
}
