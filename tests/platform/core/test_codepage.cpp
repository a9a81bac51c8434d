#include <gtest/gtest.h>

#include <cstdint>

#include <string>

#include "platform/core/kernel/codepage.h"
#include "platform/core/kernel/typed_text.h"
#include "platform/extensions.h"
#include "platform/kernel.h"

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

namespace {

// Every bounded copy of the layer (texts, menu items, profile values, names) goes
// through this one: it fits with its NUL and never ends on half a character.
TEST(Codepage, TheBoundedCopyFitsItsBufferAndNeverSplitsACharacter) {
  const std::string pa = "\x83p";  // パ: a lead byte and its trail byte
  struct Case {
    std::string text;
    std::size_t size;
    std::string copied;
  };
  const Case cases[] = {
      {"abc", 4, "abc"},      {"abc", 3, "ab"},      {"abc", 1, ""},
      {"a" + pa, 4, "a" + pa}, {"a" + pa, 3, "a"},    {pa + pa, 4, pa},
      {"ab\x83", 4, "ab\x83"},  // a lead byte that ends the text stands alone
      {"", 5, ""},
  };
  for (const Case& c : cases) {
    std::string out(c.size + 1, '#');
    EXPECT_EQ(platform::CopyCp932(c.text, out.data(), c.size), c.copied.size()) << c.text << " in " << c.size;
    EXPECT_EQ(out.substr(0, c.copied.size() + 1), c.copied + '\0') << c.text << " in " << c.size;
    EXPECT_EQ(out.substr(c.size), "#") << "nothing past the buffer";
  }
  char untouched = '#';
  EXPECT_EQ(platform::CopyCp932("abc", &untouched, 0), 0u);
  EXPECT_EQ(untouched, '#');
}

TEST(PathRule, NamesRoundTripAndWhatCp932LacksTravelsAsAnEscape) {
  struct Case {
    std::string native;
    std::string cp932;
  };
  const Case cases[] = {
      {"/home/user/.config", "/home/user/.config"},
      {"/home/ユーザー/設定", "/home/\x83\x86\x81[\x83U\x81[/\x90\xDD\x92\xE8"},
      {"/home/ソ", "/home/\x83\x5C"},                                   // a trail byte 0x5C is no separator
      {"/home/José", "/home/Jos\xFD" "C3\xFD" "A9"},                    // no é in code page 932
      {"/tmp/¥", "/tmp/\xFD" "C2\xFD" "A5"},                            // not 0x5C: that would be a backslash
      {"/tmp/〜", "/tmp/\xFD" "E3\xFD" "80\xFD" "9C"},                  // comes back as a different tilde
      {"/tmp/\xE9t\xE9", "/tmp/\xFD" "E9t\xFD" "E9"},                   // Latin-1 bytes, not UTF-8
      {"/tmp/\xFD" "C3", "/tmp/\xFD" "FD" "C3"},                        // the escape byte itself
      {"/tmp/😀", "/tmp/\xFD" "F0\xFD" "9F\xFD" "98\xFD" "80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.native);
    EXPECT_EQ(platform::PathFromNative(c.native), c.cp932);
    EXPECT_EQ(platform::PathToNative(c.cp932), c.native);
  }
  // A message naming such a path shows it as it is.
  EXPECT_EQ(Cp932ToUtf8("\x83t\x83@\x83" "C\x83\x8B /home/Jos\xFD" "C3\xFD" "A9"), "ファイル /home/José");
}

TEST(PathRule, ANameThatIsNeitherCp932NorAnEscapeNamesNoFile) {
  for (const std::string name : {"/tmp/\x80", "/tmp/\xFD", "/tmp/\xFD" "C", "/tmp/\xFD" "c3", "/tmp/\xFD" "2F" "etc",
                                  "/tmp/\xFD" "00", "/tmp/a\x83", "/tmp/\xFF"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(platform::PathToNative(name), std::nullopt);
  }
  // Shown, an escape of a byte that is no UTF-8 is a replacement character.
  EXPECT_EQ(Cp932ToUtf8("a\xFD" "E9" "b"), "a\uFFFD" "b");
}

TEST(Typeability, OnlyWhatKeysTypeAtTheLock) {
  using platform::Typeability;
  struct Case {
    std::string text;
    Typeability expected;
  };
  const Case cases[] = {
      {"", Typeability::kTypeable},
      {"secret 123 !~\\", Typeability::kTypeable},
      {"\x83J\x83\x81\x83\x89\x81[", Typeability::kTypeable},      // カメラー, the kana layout's keys
      {"\x83\xB6\x84\x40\x81\x8B\x87\x40", Typeability::kTypeable},  // ΩА°①, layouts and compose keys
      {"\x89\x7E", Typeability::kTypeable},                          // 円, a currency dead key and Y
      {"tab\tbs\besc\x1b" "ctrl\x01\x1a", Typeability::kTypeable},
      {"ends in Return\r", Typeability::kTypeable},
      {"パスワード", Typeability::kNotCp932},  // written as UTF-8 by an editor
      {"caf\xC3\xA9", Typeability::kNotCp932},
      {"a\x80", Typeability::kNotCp932},
      {"a\xA0", Typeability::kNotCp932},
      {"\xFF", Typeability::kNotCp932},
      {"lead at the end\x83", Typeability::kNotCp932},
      {"\x81\x20", Typeability::kNotCp932},  // a lead byte and no trail byte
      {"Return\rinside", Typeability::kUntypeable},
      {"\x1c", Typeability::kUntypeable},
      {"\x1f", Typeability::kUntypeable},
      {"del\x7f", Typeability::kUntypeable},
      {"\xED\x40", Typeability::kUntypeable},  // a duplicate code: typed, the character arrives as FA 5C
      {"\x87\x90", Typeability::kUntypeable},  // ≒ arrives as 81 E0
      // Only an input method gives these.
      {"\x82\xA0\x82\xA2\x82\xA4", Typeability::kUntypeable},  // あいう
      {"\x8A\xBF\x8E\x9A", Typeability::kUntypeable},          // 漢字
      {"\x83p\x83X", Typeability::kUntypeable},                 // パス: the kana layout types ハ and ゜
      {"\xB1\xB2", Typeability::kUntypeable},                   // ｱｲ, half-width
      {"\x82\x60", Typeability::kUntypeable},                   // Ａ, full-width
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::CheckTypeable(c.text), c.expected);
  }
  EXPECT_EQ(CheckTypeableText(nullptr), static_cast<UINT>(TEXT_TYPEABLE));
  EXPECT_EQ(CheckTypeableText("\x7f"), static_cast<UINT>(TEXT_UNTYPEABLE));
  EXPECT_EQ(CheckTypeableText("\x80"), static_cast<UINT>(TEXT_NOT_CP932));
}

// The table is searched by halves: every code of it must be found, which an
// unsorted table would not give.
TEST(Typeability, EveryCodeOfTheTableIsFound) {
  static const std::uint16_t kCodes[] = {
#include "platform/core/kernel/typed_codes.inc"
  };
  for (const std::uint16_t code : kCodes) {
    const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    EXPECT_TRUE(platform::KeysTypeCharacter(std::string_view(bytes, 2))) << std::hex << code;
  }
}

// The lock and the check read one table: a character is typeable exactly when
// typing it gives the program the very bytes stored.
TEST(Typeability, ACharacterIsTypeableExactlyWhenTypingItGivesItsBytes) {
  int typeable = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!platform::IsCp932LeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string ch{static_cast<char>(lead), static_cast<char>(trail)};
      if (platform::CheckTypeable(ch) == platform::Typeability::kNotCp932) continue;
      const bool typed = platform::TypedCharacterBytes(Cp932ToUtf8(ch)) == ch;
      EXPECT_EQ(platform::CheckTypeable(ch) == platform::Typeability::kTypeable, typed) << std::hex << lead << trail;
      typeable += typed;
    }
  }
  EXPECT_GT(typeable, 0);
}

}  // namespace
