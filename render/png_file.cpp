/*
 * Encodes and annotates PNG pictures with Qt. write_png encodes in memory and only then hands the
 * bytes to the AtomicFile. set_png_about and set_png_dpi change the image itself, so they take
 * effect only when they are called before write_png.
 */
#include "render/png_file.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImageWriter>

#include <cmath>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/save/atomic_file.h"
#include "core/save/one_line.h"

namespace vibspec {

void write_png(const QImage& image, AtomicFile& file) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  // A null image short-circuits the check, so no encoding is attempted and the reason names the
  // empty picture.
  if (image.isNull() || !writer.write(image)) {
    const std::string reason =
        image.isNull() ? "the picture is empty" : writer.errorString().toStdString();
    throw IoError("cannot write " + file.path() + ": PNG encoding failed (" + reason + ")");
  }
  // Nothing reaches the file when encoding fails, because the throw comes first.
  file.write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void set_png_about(QImage& image, const std::vector<std::string>& about) {
  if (about.empty()) return;
  QString description;
  for (const std::string& line : about) {
    // Text chunks hold no control characters but the line feed.
    const QString text = QString::fromStdString(xml_characters(line));
    description += text + QLatin1Char('\n');
    // Split at the first ": ". A line with none, or one that starts with it, still goes into
    // Description. For example, "dpi: 300" gives the key "dpi" and the value "300".
    const qsizetype colon = text.indexOf(QLatin1String(": "));
    if (colon <= 0) continue;
    const QString key = text.left(colon);
    const QString value = text.mid(colon + 2);
    image.setText(key, value);
    if (key == QLatin1String("program")) image.setText(QStringLiteral("Software"), value);
  }
  image.setText(QStringLiteral("Title"), QStringLiteral("vibspec plot"));
  image.setText(QStringLiteral("Description"), description);
}

void set_png_dpi(QImage& image, int dpi) {
  // 300 dpi divided by 0.0254 metres per inch gives 11811.02, which rounds to 11811 dots per
  // metre.
  const int dots_per_metre = static_cast<int>(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(dots_per_metre);
  image.setDotsPerMeterY(dots_per_metre);
}

}  // namespace vibspec
