#pragma once

#include <array>
#include <memory>
#include <string>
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
  TextGrid(TextGrid&&) noexcept = default;
  TextGrid& operator=(TextGrid&&) noexcept = default;

  int row_count() const { return static_cast<int>(rows_); }
  // Keeps the cells of the rows that stay; new rows are empty. At least one row remains.
  void set_row_count(int rows);
  const std::string& cell(int col, int row) const {
    return at(static_cast<std::size_t>(row))[static_cast<std::size_t>(col)];
  }
  void set_cell(int col, int row, std::string text) {
    at(static_cast<std::size_t>(row))[static_cast<std::size_t>(col)] = std::move(text);
  }
  // Empties every cell, header row included; the row count stays.
  void clear_cells();

  friend bool operator==(const TextGrid& a, const TextGrid& b);

 private:
  using Row = std::array<std::string, kColumns>;
  // Rows live in chunks of a fixed size, so that a table growing to a million modes while a
  // file streams past never moves its cells.
  static constexpr std::size_t kChunkRows = 256;
  Row& at(std::size_t row) const { return chunks_[row / kChunkRows][row % kChunkRows]; }

  // A chunk that goes back to a small shared store when its table lets go of it, so that the
  // next table read (a re-read of slot 2, an import after Reset All) finds its memory ready
  // instead of asking the system for fresh pages.
  struct ChunkReturn {
    void operator()(Row* rows) const;
  };
  using Chunk = std::unique_ptr<Row[], ChunkReturn>;
  static Chunk new_chunk();

  std::vector<Chunk> chunks_;
  std::size_t rows_ = 0;
};

}  // namespace vibspec
