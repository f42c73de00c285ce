#include "core/text_grid.h"

#include <algorithm>

namespace vibspec {

TextGrid::TextGrid(const TextGrid& other) { *this = other; }

TextGrid& TextGrid::operator=(const TextGrid& other) {
  if (this == &other) return *this;
  chunks_.clear();
  rows_ = 0;
  set_row_count(other.row_count());
  for (std::size_t r = 0; r < rows_; ++r) at(r) = other.at(r);
  return *this;
}

void TextGrid::set_row_count(int rows) {
  const std::size_t wanted = static_cast<std::size_t>(std::max(rows, 1));
  // Rows that go are emptied, so that a later growth finds empty cells.
  for (std::size_t r = wanted; r < rows_; ++r) at(r) = Row{};
  const std::size_t chunks = (wanted + kChunkRows - 1) / kChunkRows;
  while (chunks_.size() < chunks) chunks_.push_back(std::make_unique<Row[]>(kChunkRows));
  chunks_.resize(chunks);
  rows_ = wanted;
}

void TextGrid::clear_cells() {
  for (std::size_t r = 0; r < rows_; ++r) {
    for (auto& text : at(r)) text.clear();
  }
}

bool operator==(const TextGrid& a, const TextGrid& b) {
  if (a.rows_ != b.rows_) return false;
  for (std::size_t r = 0; r < a.rows_; ++r) {
    if (a.at(r) != b.at(r)) return false;
  }
  return true;
}

}  // namespace vibspec
