#include "core/text_grid.h"

#include <algorithm>
#include <utility>

namespace vibspec {

TextGrid::TextGrid(const TextGrid& other) { *this = other; }

TextGrid& TextGrid::operator=(const TextGrid& other) {
  if (this == &other) return *this;
  TextGrid copy;
  copy.set_row_count(other.row_count());
  for (std::size_t r = 0; r < other.rows_; ++r) copy.at(r) = other.at(r);
  return *this = std::move(copy);
}

TextGrid::TextGrid(TextGrid&& other) noexcept
    : chunks_(std::move(other.chunks_)), rows_(std::exchange(other.rows_, 0)) {
  other.chunks_.clear();
}

TextGrid& TextGrid::operator=(TextGrid&& other) noexcept {
  if (this != &other) {
    chunks_ = std::move(other.chunks_);
    rows_ = std::exchange(other.rows_, 0);
    other.chunks_.clear();
  }
  return *this;
}

void TextGrid::set_row_count(int rows) {
  const std::size_t wanted = static_cast<std::size_t>(std::max(rows, 1));
  const std::size_t chunks = (wanted + kChunkRows - 1) / kChunkRows;
  // Rows that go but whose chunk stays are emptied, so that a later growth finds empty cells.
  const std::size_t kept = std::min(rows_, chunks * kChunkRows);
  for (std::size_t r = wanted; r < kept; ++r) {
    for (auto& text : at(r)) text.clear();
  }
  while (chunks_.size() < chunks) chunks_.push_back(std::make_unique<Row[]>(kChunkRows));
  chunks_.resize(chunks);
  rows_ = wanted;
}

void TextGrid::grow_for(std::size_t rows) {
  const std::size_t chunks = (rows + kChunkRows - 1) / kChunkRows;
  while (chunks_.size() < chunks) chunks_.push_back(std::make_unique<Row[]>(kChunkRows));
  rows_ = chunks * kChunkRows;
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
