#include "core/text_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace vibspec {
namespace {

TEST(TextGrid, RowsThatComeBackAreEmpty) {
  const std::string long_text(100, 'x');
  TextGrid grid(600);
  grid.set_cell(3, 599, long_text);
  grid.set_cell(3, 10, "kept");
  grid.set_row_count(11);
  grid.set_row_count(600);
  EXPECT_EQ(grid.cell(3, 10), "kept");
  EXPECT_EQ(grid.cell(3, 599), "");
  grid.set_row_count(0);
  EXPECT_EQ(grid.row_count(), 1);

  TextGrid copy = grid;
  EXPECT_TRUE(copy == grid);
  copy.set_cell(0, 0, "No.");
  EXPECT_FALSE(copy == grid);
}

// A moved-from grid once kept its row count with no rows behind it: growing it again wrote
// through a null pointer.
TEST(TextGrid, MovedFromGridIsEmptyAndUsable) {
  TextGrid a(3);
  a.set_cell(1, 2, "1600.1234");
  TextGrid b(std::move(a));
  EXPECT_EQ(b.row_count(), 3);
  EXPECT_EQ(b.cell(1, 2), "1600.1234");
  EXPECT_EQ(a.row_count(), 0);  // NOLINT(bugprone-use-after-move): the state under test
  a.set_row_count(1);
  a.set_cell(0, 0, "No.");
  EXPECT_EQ(a.cell(0, 0), "No.");

  TextGrid c(5);
  c = std::move(b);
  EXPECT_EQ(c.row_count(), 3);
  EXPECT_EQ(b.row_count(), 0);  // NOLINT(bugprone-use-after-move)
  b.set_row_count(2);
  EXPECT_EQ(b.cell(7, 1), "");
}

// An edited cell appends its new text; a cell set from a view of the grid's own text (another
// cell, or itself) must read the text it was given even when the buffer moves meanwhile.
TEST(TextGrid, EditedCellsAndCellsSetFromTheGridItself) {
  TextGrid grid(300);
  for (int row = 0; row < 300; ++row) grid.set_cell(1, row, std::to_string(row) + ".5");
  for (int edit = 0; edit < 2000; ++edit) grid.set_cell(2, 7, grid.cell(1, edit % 300));
  EXPECT_EQ(grid.cell(2, 7), "199.5");
  grid.set_cell(3, 7, grid.cell(3, 7));
  EXPECT_EQ(grid.cell(3, 7), "");
  for (int row = 0; row < 300; ++row) grid.set_cell(1, row, grid.cell(1, row));
  EXPECT_EQ(grid.cell(1, 299), "299.5");
  grid.set_cell(1, 299, "");
  EXPECT_EQ(grid.cell(1, 299), "");

  const TextGrid copy = grid;
  EXPECT_TRUE(copy == grid);
  EXPECT_EQ(copy.cell(2, 7), "199.5");
  EXPECT_EQ(copy.cell(1, 298), "298.5");

  grid.clear_cells();
  EXPECT_EQ(grid.cell(2, 7), "");
  EXPECT_EQ(grid.row_count(), 300);
  EXPECT_EQ(copy.cell(2, 7), "199.5");
}

// write_tsv gathers the rows into large pieces; a row with a long cell goes out on its own,
// after the rows gathered before it.
TEST(TextGrid, TsvIsTheCellsInOrderWhateverTheirLength) {
  TextGrid grid(5000);
  for (int row = 0; row < grid.row_count(); ++row) {
    for (int col = 0; col < TextGrid::kColumns; ++col) {
      if ((row + col) % 5 != 0) grid.set_cell(col, row, std::to_string(row * 10 + col));
    }
  }
  grid.set_cell(6, 3000, std::string(70000, 'x'));
  grid.set_cell(0, 4999, std::string(1500, 'y'));
  std::string expected;
  for (int row = 0; row < grid.row_count(); ++row) {
    for (int col = 0; col < TextGrid::kColumns; ++col) {
      if (col > 0) expected += '\t';
      expected += grid.cell(col, row);
    }
    expected += "\r\n";
  }
  std::string written;
  std::size_t pieces = 0;
  write_tsv(grid, "\r\n", [&](std::string_view bytes) {
    written += bytes;
    ++pieces;
  });
  EXPECT_EQ(written, expected);
  EXPECT_LT(pieces, 100u);
}

}  // namespace
}  // namespace vibspec
