#include <gtest/gtest.h>

#include <string>

#include "platform/core/codepage.h"

namespace {

using platform::Cp932ToUtf8;
using platform::Utf8ToCp932;

TEST(Codepage, TextRoundTripsThroughItsCp932Bytes) {
  struct Case {
    std::string utf8;
    std::string cp932;
  };
  const Case cases[] = {
      {"パスワード", "\x83\x70\x83\x58\x83\x8F\x81\x5B\x83\x68"},
      {"Windows Korvel", "Windows Korvel"},
      {"C:\\dir\\file", "C:\\dir\\file"},  // 0x5C is a backslash, not a yen sign
      {"ソ", "\x83\x5C"},                  // 0x5C as a trail byte belongs to its character
      {"ｱｲ", "\xB1\xB2"},                  // half-width: one byte becomes three
      {"色調整", "\x90\x46\x92\xB2\x90\xAE"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932);
    EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8);
  }
}

TEST(Codepage, BytesThatAreNotCp932BecomeReplacementCharacters) {
  struct Case {
    std::string cp932;
    std::string utf8;
  };
  const Case cases[] = {
      {"a\x80" "b", "a\uFFFD" "b"},
      {"\xA0\xFD\xFF", "\uFFFD\uFFFD\uFFFD"},
      {"x\x83", "x\uFFFD"},                    // lead byte cut off at the end
      {"\x83 ok", "\uFFFD ok"},                // lead byte without a trail byte: the blank survives
      {"\x83\x70\x80\x83\x70", "パ\uFFFDパ"},  // conversion goes on after the bad byte
      {std::string(1, static_cast<char>(platform::kUnmappableByte)), "\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8);
  }
}

TEST(Codepage, TextWithoutCp932FormGivesNothing) {
  for (const std::string text : {"😀", "a😀b", "é", "\xC3", "ok\xFF"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Utf8ToCp932(text), std::nullopt);
  }
  // A failed conversion leaves nothing behind for the next one.
  EXPECT_EQ(Utf8ToCp932("ド"), "\x83\x68");
}

}  // namespace
