#pragma once

#include <QtGui/QFont>
#include <QtGui/QPainter>

#include <string_view>

#include "core/ports.h"

namespace vibspec {

// The font of the axes and the legend at a pixel scale (2 on a screen of twice the density).
QFont plot_font(double scale);

// Draws text placed against (x, y) as PlotSurface::text() describes, with the painter's pen.
void draw_plot_text(QPainter& painter, const QFont& font, int x, int y, std::string_view utf8,
                    Align h, Align v, bool upright);

int plot_text_width(const QFont& font, std::string_view utf8);
int plot_text_height(const QFont& font);

}  // namespace vibspec
