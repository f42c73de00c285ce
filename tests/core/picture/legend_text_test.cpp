/*
 * Checks that difference_text writes the difference formula from two coefficient edits, a
 * percentage scaling and a decimal separator as a chemist would write it. A coefficient or factor
 * of 1 is dropped, brackets appear only around two terms, and minus signs become a true minus.
 * Unparsable input is echoed as typed.
 */
#include "core/picture/legend_text.h"

#include <gtest/gtest.h>

namespace vibspec {
namespace {

TEST(DifferenceText, AsAChemistWritesIt) {
  struct Case {
    const char* edit1;
    const char* edit2;
    const char* scaling;
    char separator;
    const char* expected;
  };
  // The scaling is a percentage: "80" becomes the factor 0.8, and "150" with ',' becomes 1,5.
  const Case cases[] = {
      {"1.0000", "-1.0000", "80", '.', "0.8 \u00d7 (S1 \u2212 S2)"},
      {"1", "-1", "100", '.', "S1 \u2212 S2"},  // no "1 ×"
      {"1.2000", "-0.5000", "80", '.', "0.8 \u00d7 (1.2 S1 \u2212 0.5 S2)"},
      {"1,25", "-1,0", "150", ',', "1,5 \u00d7 (1,25 S1 \u2212 S2)"},
      {"-1", "1", "80", '.', "0.8 \u00d7 (\u2212S1 + S2)"},
      {"1", "0", "80", '.', "0.8 \u00d7 S1"},  // one term needs no brackets
      {"0", "-2", "100", '.', "\u22122 S2"},
      {"0", "0", "80", '.', "0.8 \u00d7 0"},
      {"2.50", "0.5", "33", '.', "0.33 \u00d7 (2.5 S1 + 0.5 S2)"},
      {"abc", "-1", "80", '.', "(abc \u00d7 S1 + -1 \u00d7 S2) \u00d7 80/100"},  // as typed
  };
  for (const Case& c : cases) {
    // Names a failing case by its three typed inputs.
    SCOPED_TRACE(std::string(c.edit1) + " " + c.edit2 + " " + c.scaling);
    EXPECT_EQ(difference_text(c.edit1, c.edit2, c.scaling, c.separator), c.expected);
  }
}

}  // namespace
}  // namespace vibspec
