#pragma once

#include <memory>

#include "cli/batch.h"

namespace vibspec {

// The picture as a QImage on the view's grey, saved with Qt's PNG writer.
std::unique_ptr<PictureFile> make_png_picture(int width, int height, double text_scale = 1.0);

}  // namespace vibspec
