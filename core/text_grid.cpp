#include "core/text_grid.h"

#include <algorithm>

namespace vibspec {

void TextGrid::set_row_count(int rows) {
  cells_.resize(static_cast<std::size_t>(std::max(rows, 1)) * kColumns);
}

void TextGrid::clear_cells() {
  for (auto& text : cells_) text.clear();
}

}  // namespace vibspec
