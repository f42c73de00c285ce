#include "ui/fonts.h"

#include <QtCore/QStringList>

namespace vibspec::ui {
namespace {

QFont tahoma(int pixel_size) {
  QFont font;
  // Without Tahoma, the condensed DejaVu Sans comes closest in width and height, so the
  // captions keep within their designed extents; Nimbus Sans is nearly as narrow. Plain
  // DejaVu Sans is a seventh wider: captions then run into the next control.
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"),
                    QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixel_size);
  return font;
}

}  // namespace

QFont windowFont() { return tahoma(11); }

QFont memoFont() { return tahoma(15); }

}  // namespace vibspec::ui
