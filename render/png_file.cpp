#include "render/png_file.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtGui/QImageWriter>

#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/save/atomic_file.h"

namespace vibspec {

void write_png(const QImage& image, AtomicFile& file) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (image.isNull() || !writer.write(image)) {
    const std::string reason =
        image.isNull() ? "the picture is empty" : writer.errorString().toStdString();
    throw IoError("cannot write " + file.path() + ": PNG encoding failed (" + reason + ")");
  }
  file.write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace vibspec
