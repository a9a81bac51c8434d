// The keeper's notice, rendered at build time with the program's font (the keeper
// itself maps no font library): a 1-bit picture of the text, which the keeper draws
// at a whole-number scale.
//
//   render_notice OUT_FILE
// writes OUT_FILE: kNoticeWidth, kNoticeHeight and kNoticeBits (rows of
// (width + 7) / 8 bytes, the leftmost pixel in the top bit), for
// src/platform/lock/keeper/notice.c.
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: render_notice OUT_FILE\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  const QStringList lines{
      QStringLiteral("Windows Korvel のプログラムが停止しました。"),
      QStringLiteral("パスワードを入力して Return キーを押すと、ロックが解除されます。"),
  };
  // The program's Japanese font, at a size whose strokes stay whole at scale 1.
  QFont font(QStringList{QStringLiteral("IPAGothic"), QStringLiteral("IPAPGothic")});
  font.setPixelSize(16);
  font.setStyleStrategy(QFont::NoAntialias);
  const QFontMetrics metrics(font);
  int width = 0;
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  const int lineHeight = metrics.height() + metrics.height() / 2;
  const int height = lineHeight * static_cast<int>(lines.size());
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    for (int i = 0; i < lines.size(); ++i) {
      const int x = (width - metrics.horizontalAdvance(lines[i])) / 2;
      painter.drawText(x, i * lineHeight + metrics.ascent(), lines[i]);
    }
  }
  std::ofstream out(argv[1]);
  out << "/* Made by data/notice/render_notice.cpp. */\n";
  out << "static const unsigned kNoticeWidth = " << width << ", kNoticeHeight = " << height << ";\n";
  out << "static const unsigned char kNoticeBits[] = {\n";
  const int stride = (width + 7) / 8;
  for (int y = 0; y < height; ++y) {
    for (int b = 0; b < stride; ++b) {
      unsigned byte = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const int x = b * 8 + bit;
        if (x < width && qGray(image.pixel(x, y)) >= 128) byte |= 0x80u >> bit;
      }
      out << byte << ',';
    }
    out << '\n';
  }
  out << "};\n";
  return out ? 0 : 1;
}
