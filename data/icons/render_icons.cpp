// The program's icon, drawn once as vector artwork and rendered at build time for
// every size it is shown at: a shock wave of three hexagon rings in the field
// colour on a dark tile. Each size has its own hints (ring widths and places on
// whole pixels), so the vertical sides of the rings fall on pixel columns and the
// rings never blur into each other at 16 or 22 pixels.
//
//   render_icons OUT_DIR
// writes OUT_DIR/nkvl_icon_pictures.inc (the icon resource's pictures, for
// src/resources/icon.cpp), OUT_DIR/hicolor/NxN/apps/nkvl.png for each size and
// OUT_DIR/hicolor/scalable/apps/nkvl.svg.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QString>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One ring: the distance from the centre to the middle of its vertical sides, and
// its width, both in pixels of its size.
struct Ring {
  double halfWidth;
  double width;
};

// The drawing at one size.
struct Hints {
  int size;
  double corner;            // radius of the tile's corners
  std::vector<Ring> rings;  // outermost first
};

// The front of the wave is brightest, the older rings inside fade.
const QColor kRingColours[] = {QColor(0xFF, 0x88, 0x00), QColor(0xC0, 0x66, 0x00), QColor(0x80, 0x44, 0x00)};
const QColor kTile(0x14, 0x14, 0x14);
const QColor kTileEdge(0x50, 0x2A, 0x00);

// A vertical side is crisp when halfWidth + width / 2 is whole (every size is
// even, so the centre lies between two pixels).
const std::vector<Hints> kSizes = {
    {16, 3, {{5, 2}, {1, 2}}},
    {22, 4, {{7, 2}, {3, 2}}},
    {24, 4, {{8, 2}, {4, 2}}},
    {32, 5, {{11, 2}, {7, 2}, {3, 2}}},
    {48, 8, {{16.5, 3}, {10.5, 3}, {4.5, 3}}},
    {64, 10, {{23, 4}, {15, 4}, {7, 4}}},
    {128, 20, {{46, 8}, {30, 8}, {14, 8}}},
    {256, 40, {{92, 16}, {60, 16}, {28, 16}}},
};

// A hexagon with a vertex at the top and at the bottom, around the centre of a
// square of `size` pixels.
std::vector<QPointF> Hexagon(double size, double halfWidth) {
  const double c = size / 2, r = halfWidth * 2 / std::sqrt(3.0);
  return {{c, c - r},           {c + halfWidth, c - r / 2}, {c + halfWidth, c + r / 2},
          {c, c + r},           {c - halfWidth, c + r / 2}, {c - halfWidth, c - r / 2}};
}

QImage Render(const Hints& h) {
  QImage image(h.size, h.size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double edge = h.size >= 48 ? std::round(h.size / 48.0) : 0;  // whole pixels
  QPainterPath tile;
  tile.addRoundedRect(QRectF(edge / 2, edge / 2, h.size - edge, h.size - edge), h.corner, h.corner);
  p.fillPath(tile, kTile);
  if (edge > 0) p.strokePath(tile, QPen(kTileEdge, edge));
  for (std::size_t i = 0; i < h.rings.size(); ++i) {
    QPen pen(kRingColours[i], h.rings[i].width);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    const std::vector<QPointF> hex = Hexagon(h.size, h.rings[i].halfWidth);
    p.drawPolygon(hex.data(), static_cast<int>(hex.size()));
  }
  p.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

std::string Svg(const Hints& h) {
  char buf[512];
  std::string svg;
  const double edge = std::round(h.size / 48.0);
  std::snprintf(buf, sizeof buf,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n"
                "  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\" stroke=\"%s\" "
                "stroke-width=\"%g\"/>\n",
                h.size, h.size, h.size, h.size, edge / 2, edge / 2, h.size - edge, h.size - edge, h.corner,
                qPrintable(kTile.name()), qPrintable(kTileEdge.name()), edge);
  svg += buf;
  for (std::size_t i = 0; i < h.rings.size(); ++i) {
    std::string points;
    for (const QPointF& pt : Hexagon(h.size, h.rings[i].halfWidth)) {
      std::snprintf(buf, sizeof buf, "%s%.3f,%.3f", points.empty() ? "" : " ", pt.x(), pt.y());
      points += buf;
    }
    std::snprintf(buf, sizeof buf,
                  "  <polygon points=\"%s\" fill=\"none\" stroke=\"%s\" stroke-width=\"%g\" "
                  "stroke-linejoin=\"miter\"/>\n",
                  points.c_str(), qPrintable(kRingColours[i].name()), h.rings[i].width);
    svg += buf;
  }
  return svg + "</svg>\n";
}

bool WriteText(const QString& path, const std::string& text) {
  std::ofstream out(path.toStdString(), std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: render_icons OUT_DIR\n", stderr);
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  std::string table =
      "// Generated at build time by data/icons/render_icons.cpp: the icon \"NKVL\" at\n"
      "// each size it is shown at, 0xAARRGGBB, row-major, top row first.\n"
      "#include <cstdint>\n\nnamespace {\n";
  std::string entries;
  char buf[128];
  for (const Hints& h : kSizes) {
    const QImage image = Render(h);
    const QString dir = QString("%1/hicolor/%2x%2/apps").arg(out).arg(h.size);
    if (!QDir().mkpath(dir) || !image.save(dir + "/nkvl.png")) {
      std::fprintf(stderr, "render_icons: cannot write %s/nkvl.png\n", qPrintable(dir));
      return 1;
    }
    std::snprintf(buf, sizeof buf, "const std::uint32_t kPicture%d[] = {", h.size);
    table += buf;
    for (int y = 0; y < h.size; ++y) {
      table += "\n   ";
      const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < h.size; ++x) {
        std::snprintf(buf, sizeof buf, " 0x%08X,", row[x]);
        table += buf;
      }
    }
    table += "\n};\n";
    std::snprintf(buf, sizeof buf, "    {\"NKVL\", %d, %d, kPicture%d},\n", h.size, h.size, h.size);
    entries += buf;
  }
  table += "}  // namespace\n\nextern \"C\" const platform::IconResource nkvl_icon_resources[] = {\n" + entries +
           "    {nullptr, 0, 0, nullptr},\n};\n";
  const QString scalable = out + "/hicolor/scalable/apps";
  if (!QDir().mkpath(scalable) || !WriteText(scalable + "/nkvl.svg", Svg(kSizes.back())) ||
      !WriteText(out + "/nkvl_icon_pictures.inc", table)) {
    std::fputs("render_icons: cannot write the outputs\n", stderr);
    return 1;
  }
  return 0;
}
