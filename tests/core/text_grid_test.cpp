#include "core/text_grid.h"

#include <gtest/gtest.h>

#include <string>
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

}  // namespace
}  // namespace vibspec
