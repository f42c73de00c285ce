#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vibspec {

// A frequency table: rows of eight text cells, row 0 the header row. The window layer shows it
// through a model; the core owns the text.
//
// The cells are compact: the text of a chunk of rows lies in one buffer and each cell is an
// offset and a length into it, 8 bytes a cell instead of a std::string's 32. Setting a cell
// appends its text to the buffer; the text a cell held before stays there, unused, until a copy
// of the grid (which packs the buffers) or clear_cells. A reader sets each cell once; only the
// rare edit of a single cell leaves such garbage behind.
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
  // Valid until the grid is changed.
  std::string_view cell(int col, int row) const {
    const Chunk& chunk = chunk_of(row);
    const Cell c = chunk.cells[cell_index(col, row)];
    return std::string_view(chunk.text.get() + c.offset, c.length);
  }
  // Copies text into the grid; text may be a view into any other text, the grid's own included.
  void set_cell(int col, int row, std::string_view text) {
    Chunk& chunk = chunk_of(row);
    Cell& c = chunk.cells[cell_index(col, row)];
    if (text.size() <= chunk.capacity - chunk.size) {
      // Text from the buffer itself lies before its end, so the copy never overlaps it.
      if (!text.empty()) std::memcpy(chunk.text.get() + chunk.size, text.data(), text.size());
      c = Cell{static_cast<std::uint32_t>(chunk.size), static_cast<std::uint32_t>(text.size())};
      chunk.size += text.size();
    } else {
      c = append(chunk, text);
    }
  }
  // Empties every cell, header row included; the row count stays.
  void clear_cells();

  friend bool operator==(const TextGrid& a, const TextGrid& b);

  // Hands the text of the rows [first, last) as TAB-separated text, every row ended by eol, to
  // write(std::string_view) in pieces of about 64 KiB (a longer cell in a piece of its own).
  template <typename Write>
  void write_rows(int first, int last, std::string_view eol, Write&& write) const;

 private:
  struct Cell {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };
  // Rows live in chunks of a fixed size, so that a table growing to a million modes while a
  // file streams past never moves its cells: a growing std::vector of rows copies them again
  // at every doubling and takes twice as long to read a large output (bench_reader). A chunk's
  // text buffer does grow by doubling, but it holds the text of 256 rows only.
  static constexpr std::size_t kChunkRows = 256;
  // A short cell is copied as a whole 16 bytes, one move instead of a call.
  static constexpr std::size_t kSlack = 16;
  struct Chunk {
    std::array<Cell, kChunkRows * kColumns> cells{};
    // [0, size) used, of capacity, and kSlack bytes more that write_rows may read past a cell
    std::unique_ptr<char[]> text;
    std::size_t size = 0;
    std::size_t capacity = 0;
  };
  static std::size_t cell_index(int col, int row) {
    return static_cast<std::size_t>(row) % kChunkRows * kColumns + static_cast<std::size_t>(col);
  }
  Chunk& chunk_of(int row) const { return *chunks_[static_cast<std::size_t>(row) / kChunkRows]; }
  // Appends text to a chunk whose buffer must grow (or be packed) for it.
  static Cell append(Chunk& chunk, std::string_view text);
  void grow_for(std::size_t rows);
  std::unique_ptr<Chunk> new_chunk() const;

  std::vector<std::unique_ptr<Chunk>> chunks_;
  std::size_t rows_ = 0;
};

template <typename Write>
void TextGrid::write_rows(int first, int last, std::string_view eol, Write&& write) const {
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  // Room for a whole row of short cells past the piece's end, so that the common row is copied
  // without a check per cell.
  constexpr std::size_t kRowRoom = 1024;
  std::unique_ptr<char[]> piece(new char[kPiece + kRowRoom + kSlack]);
  std::size_t used = 0;
  auto flush = [&] {
    if (used > 0) write(std::string_view(piece.get(), used));
    used = 0;
  };
  for (int row = first; row < last; ++row) {
    const Chunk& chunk = chunk_of(row);
    const Cell* cells = &chunk.cells[cell_index(0, row)];
    std::size_t row_size = eol.size() + kColumns - 1;
    for (int col = 0; col < kColumns; ++col) row_size += cells[col].length;
    if (row_size > kRowRoom) {
      // A long cell: the row goes out cell by cell.
      flush();
      for (int col = 0; col < kColumns; ++col) {
        if (col > 0) write(std::string_view("\t"));
        write(std::string_view(chunk.text.get() + cells[col].offset, cells[col].length));
      }
      write(eol);
      continue;
    }
    char* out = piece.get() + used;
    for (int col = 0; col < kColumns; ++col) {
      if (col > 0) *out++ = '\t';
      const char* text = chunk.text.get() + cells[col].offset;
      if (cells[col].length <= kSlack) {
        std::memcpy(out, text, kSlack);
      } else {
        std::memcpy(out, text, cells[col].length);
      }
      out += cells[col].length;
    }
    std::memcpy(out, eol.data(), eol.size());
    out += eol.size();
    used = static_cast<std::size_t>(out - piece.get());
    if (used >= kPiece) flush();
  }
  flush();
}

// Hands the grid to write(std::string_view) as TAB-separated text, every row ended by eol: the
// one layout of a table, in the report ("\r\n") and in the batch command's table ("\n").
template <typename Write>
void write_tsv(const TextGrid& grid, std::string_view eol, Write&& write) {
  grid.write_rows(0, grid.row_count(), eol, write);
}

}  // namespace vibspec
