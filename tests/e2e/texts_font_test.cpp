// The program's Japanese texts on the desktop back end, in the font its dialogs use
// and in the toolkit's default font (menus, message boxes): every character is drawn
// by a font that has it, never as the empty box of a missing glyph. A machine
// without the Japanese font package fails here. No X server needed (Qt's
// offscreen platform, the same fontconfig fonts).
#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>

#include <cstdlib>
#include <set>
#include <string>

#include "platform/core/kernel/codepage.h"
#include "platform/qt/dialog_view.h"
#include "support/temp_dir.h"

namespace {

// The bytes of every string literal in the texts header (adjacent literals joined,
// \xHH and the simple escapes decoded): the texts as the program holds them.
std::vector<std::string> LiteralsOf(const std::string& source) {
  std::vector<std::string> out;
  std::string current;
  bool inDefinition = false;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {  // a comment: to the line's end
      while (i < source.size() && source[i] != '\n') ++i;
      continue;
    }
    if (c == ';' && inDefinition) {
      out.push_back(current);
      current.clear();
      inDefinition = false;
      continue;
    }
    if (c != '"') continue;
    inDefinition = true;
    for (++i; i < source.size() && source[i] != '"'; ++i) {
      if (source[i] != '\\') {
        current += source[i];
        continue;
      }
      const char e = source[++i];
      if (e == 'x') {
        std::size_t used = 0;
        current += static_cast<char>(std::stoi(source.substr(i + 1, 2), &used, 16));
        i += used;
      } else {
        current += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
      }
    }
  }
  return out;
}

TEST(ProgramTexts, EveryCharacterComesFromAFontThatHasIt) {
  const std::vector<std::string> texts = LiteralsOf(nkvl_test::ReadFile(NKVL_TEXTS_HEADER));
  ASSERT_GT(texts.size(), 50u) << "the texts header was not read: " << NKVL_TEXTS_HEADER;
  std::set<char32_t> characters;
  for (const std::string& t : texts)
    for (const char32_t c : QString::fromStdString(platform::Cp932ToUtf8(t)).toUcs4())
      if (c > 0x7F) characters.insert(c);
  ASSERT_GT(characters.size(), 100u) << "too few Japanese characters in the texts";

  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int argc = 1;
  char name[] = "texts_font_test";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  for (const QFont& font : {platform::qt::DialogView::Font(), QGuiApplication::font()}) {
    SCOPED_TRACE(font.family().toStdString());
    std::string missing;
    for (const char32_t c : characters) {
      const QString text = QString::fromUcs4(&c, 1);
      QTextLayout layout(text, font);
      layout.beginLayout();
      layout.createLine();
      layout.endLayout();
      bool drawn = false;
      for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes()) drawn = glyph != 0;
        drawn = drawn && run.rawFont().supportsCharacter(static_cast<uint>(c));
      }
      if (!drawn) missing += text.toStdString();
    }
    EXPECT_TRUE(missing.empty()) << "drawn as a missing glyph (is the Japanese font package there?): " << missing;
  }
}

}  // namespace
