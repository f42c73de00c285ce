#include "ui/fonts.h"

#include <QtCore/QStringList>

namespace vibspec::ui {
namespace {

QFont tahoma(int pixel_size) {
  QFont font;
  // Without Tahoma, the condensed DejaVu Sans comes closest in width, so the labels keep to
  // their designed extents; then the other humanist sans serifs.
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"),
                    QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixel_size);
  return font;
}

}  // namespace

QFont windowFont() { return tahoma(11); }

QFont memoFont() { return tahoma(15); }

}  // namespace vibspec::ui
