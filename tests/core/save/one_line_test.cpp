#include "core/save/one_line.h"

#include <gtest/gtest.h>

namespace vibspec {
namespace {

TEST(OneLine, ControlCharactersThatBreakALineBecomeSpaces) {
  EXPECT_EQ(one_line("a\rb\nc\td e"), "a b c d e");
}

}  // namespace
}  // namespace vibspec
