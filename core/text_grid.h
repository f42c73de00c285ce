#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vibspec {

// A frequency table: rows of eight text cells, row 0 the header row. The window layer shows it
// through a model; the core owns the text.
class TextGrid {
 public:
  static constexpr int kColumns = 8;

  explicit TextGrid(int rows = 1) { set_row_count(rows); }
  TextGrid(const TextGrid& other);
  TextGrid& operator=(const TextGrid& other);
  // A grid moved from holds no rows until set_row_count gives it some again.
  TextGrid(TextGrid&& other) noexcept;
  TextGrid& operator=(TextGrid&& other) noexcept;
  ~TextGrid() = default;

  int row_count() const { return static_cast<int>(rows_); }
  // Keeps the cells of the rows that stay; new rows are empty. At least one row remains.
  void set_row_count(int rows);
  // Makes the grid hold at least `rows` rows, growing it a chunk of rows at a time: a reader
  // that adds rows one by one calls this before each and cuts the grid to its size at the end.
  void reserve_rows(int rows) {
    if (static_cast<std::size_t>(rows) > rows_) grow_for(static_cast<std::size_t>(rows));
  }
  const std::string& cell(int col, int row) const {
    return at(static_cast<std::size_t>(row))[static_cast<std::size_t>(col)];
  }
  void set_cell(int col, int row, std::string text) {
    at(static_cast<std::size_t>(row))[static_cast<std::size_t>(col)] = std::move(text);
  }
  // The same from a view into other text, reusing the cell's memory.
  void assign_cell(int col, int row, std::string_view text) {
    at(static_cast<std::size_t>(row))[static_cast<std::size_t>(col)].assign(text);
  }
  // Empties every cell, header row included; the row count stays.
  void clear_cells();

  friend bool operator==(const TextGrid& a, const TextGrid& b);

 private:
  using Row = std::array<std::string, kColumns>;
  // Rows live in chunks of a fixed size, so that a table growing to a million modes while a
  // file streams past never moves its cells: a growing std::vector of rows copies them again
  // at every doubling and takes twice as long to read a large output (bench_reader).
  static constexpr std::size_t kChunkRows = 256;
  Row& at(std::size_t row) const { return chunks_[row / kChunkRows][row % kChunkRows]; }
  void grow_for(std::size_t rows);

  std::vector<std::unique_ptr<Row[]>> chunks_;
  std::size_t rows_ = 0;
};

// Hands the grid to write(std::string_view) as TAB-separated text, every row ended by eol: the
// one layout of a table, in the report ("\r\n") and in the batch command's table ("\n").
template <typename Write>
void write_tsv(const TextGrid& grid, std::string_view eol, Write&& write) {
  for (int row = 0; row < grid.row_count(); ++row) {
    for (int col = 0; col < TextGrid::kColumns; ++col) {
      if (col > 0) write(std::string_view("\t"));
      write(std::string_view(grid.cell(col, row)));
    }
    write(eol);
  }
}

}  // namespace vibspec
