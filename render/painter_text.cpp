/*
 * Lays out and measures plot text with QPainter and QFontMetrics for the raster and SVG surfaces.
 */
#include "render/painter_text.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFontMetrics>

#include <cmath>

namespace vibspec {
namespace {

QString to_qstring(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The shift that puts the start, centre or end of a span of the given size at the anchor: a
// 40-pixel span centred gives -20, and integer division turns 41 into -20 as well.
int offset(Align a, int size) {
  switch (a) {
    case Align::kStart:
      return 0;
    case Align::kCentre:
      return -size / 2;
    case Align::kEnd:
      return -size;
  }
  return 0;
}

}  // namespace

QFont plot_font(double scale) {
  QFont font;
  font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans")});
  font.setStyleHint(QFont::SansSerif);
  // The size is 11 pixels times scale, rounded and at least 1: a scale of 1.5 gives 16.5, which
  // rounds to 17.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(11 * scale))));
  return font;
}

void draw_plot_text(QPainter& painter, const QFont& font, int x, int y, std::string_view utf8,
                    Align h, Align v, bool upright) {
  const QString text = to_qstring(utf8);
  const QFontMetrics metrics(font);
  // save and restore keep the translation, rotation and font from reaching later drawing on the
  // same painter.
  painter.save();
  painter.setFont(font);
  painter.translate(x, y);
  // Turned a quarter to the left, the text's own x runs up the picture.
  if (upright) painter.rotate(-90);
  const int left = offset(h, metrics.horizontalAdvance(text));
  const int top = offset(v, metrics.height());
  // drawText takes the baseline, so adding the ascent puts the top of the line at top.
  painter.drawText(left, top + metrics.ascent(), text);
  painter.restore();
}

int plot_text_width(const QFont& font, std::string_view utf8) {
  return QFontMetrics(font).horizontalAdvance(to_qstring(utf8));
}

int plot_text_height(const QFont& font) { return QFontMetrics(font).height(); }

}  // namespace vibspec
