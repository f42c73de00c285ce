#pragma once

#include <QtGui/QFont>

namespace vibspec::ui {

// Tahoma at a character height of 11 pixels (8 points at 96 dpi), the windows' font, or the
// nearest font installed. Pixel sizes keep the text in step with the fixed pixel layout.
QFont windowFont();

// Tahoma at 15 pixels (11 points), the information text's font, or the nearest installed.
QFont memoFont();

}  // namespace vibspec::ui
