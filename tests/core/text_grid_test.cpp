#include "core/text_grid.h"

#include <gtest/gtest.h>

#include <string>

namespace vibspec {
namespace {

bool all_empty(const TextGrid& grid) {
  for (int r = 0; r < grid.row_count(); ++r) {
    for (int c = 0; c < TextGrid::kColumns; ++c) {
      if (!grid.cell(c, r).empty()) return false;
    }
  }
  return true;
}

TEST(TextGrid, RowsThatComeBackAreEmpty) {
  const std::string long_text(100, 'x');
  {
    // Tables of many rows give their memory to the next ones; nothing of their text may show.
    TextGrid old(3000);
    for (int r = 0; r < old.row_count(); ++r) {
      for (int c = 0; c < TextGrid::kColumns; ++c) old.set_cell(c, r, r % 2 ? long_text : "7");
    }
  }
  EXPECT_TRUE(all_empty(TextGrid(3000)));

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

}  // namespace
}  // namespace vibspec
