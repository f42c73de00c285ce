#pragma once

#include <QtGui/QImage>

#include <string>
#include <vector>

namespace vibspec {

class AtomicFile;

// Encodes image as PNG in memory and writes the bytes into file (not committed), so that a
// picture goes through the same checked, atomic path as every other file we write. Throws
// IoError "cannot write PATH: reason" when the image cannot be encoded.
void write_png(const QImage& image, AtomicFile& file);

// Puts how the picture was made into the image's PNG text chunks: "Software" (the program line's
// value), "Title" and "Description" (all lines), and one chunk per "name: value" line.
void set_png_about(QImage& image, const std::vector<std::string>& about);

// Records dpi as the image's resolution.
void set_png_dpi(QImage& image, int dpi);

}  // namespace vibspec
