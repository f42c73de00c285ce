#pragma once

#include <string>

namespace vibspec {

// The difference trace's legend as a chemist writes it, from the factor texts Edit1 and Edit2 and
// the scaling percentage: "0.8 × (S1 − S2)" for the factors 1 and -1 at 80 %, "0.8 × (1.2 S1 −
// 0.5 S2)" otherwise, with a true minus sign (U+2212), factors without trailing zeros, and no
// "1 ×" at 100 %. A text that is no number is shown as typed.
std::string difference_text(const std::string& edit1, const std::string& edit2,
                            const std::string& scaling, char separator);

}  // namespace vibspec
