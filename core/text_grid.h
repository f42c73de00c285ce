#pragma once

#include <string>
#include <vector>

namespace vibspec {

// A frequency table: rows of eight text cells, row 0 the header row. The window layer shows it
// through a model; the core owns the text.
class TextGrid {
 public:
  static constexpr int kColumns = 8;

  explicit TextGrid(int rows = 1) : cells_(static_cast<std::size_t>(rows) * kColumns) {}

  int row_count() const { return static_cast<int>(cells_.size() / kColumns); }
  // Keeps the cells of the rows that stay; new rows are empty. At least one row remains.
  void set_row_count(int rows);
  const std::string& cell(int col, int row) const { return cells_[index(col, row)]; }
  void set_cell(int col, int row, std::string text) { cells_[index(col, row)] = std::move(text); }
  // Empties every cell, header row included; the row count stays.
  void clear_cells();

  friend bool operator==(const TextGrid&, const TextGrid&) = default;

 private:
  static std::size_t index(int col, int row) {
    return static_cast<std::size_t>(row) * kColumns + static_cast<std::size_t>(col);
  }
  std::vector<std::string> cells_;
};

}  // namespace vibspec
