#pragma once

#include <QtGui/QImage>

namespace vibspec {

class AtomicFile;

// Encodes image as PNG in memory and writes the bytes into file (not committed), so that a
// picture goes through the same checked, atomic path as every other file we write. Throws
// IoError "cannot write PATH: reason" when the image cannot be encoded.
void write_png(const QImage& image, AtomicFile& file);

}  // namespace vibspec
