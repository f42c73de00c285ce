#pragma once

#include <filesystem>
#include <string>

namespace vibspec::testing {

// Real Gaussian outputs written by others live beside the repository, never in it; a plain
// clone has none, and the tests that need them skip themselves with this reason.
inline const std::string& real_outputs() {
  static const std::string path =
      std::filesystem::is_directory(VIBSPEC_TESTDATA) ? std::string(VIBSPEC_TESTDATA) : "";
  return path;
}

inline std::string no_real_outputs_reason() {
  return std::string("no real Gaussian outputs at ") + VIBSPEC_TESTDATA +
         " (set the CMake cache variable VIBSPEC_TESTDATA)";
}

// Our own small outputs in tests/data, each showing one trait of real files.
inline std::string fixture(const std::string& name) {
  return std::string(VIBSPEC_FIXTURES) + "/" + name;
}

}  // namespace vibspec::testing

// Skips the current GoogleTest test when the real outputs are not there.
#define VIBSPEC_NEEDS_REAL_OUTPUTS()                                \
  do {                                                              \
    if (::vibspec::testing::real_outputs().empty())                 \
      GTEST_SKIP() << ::vibspec::testing::no_real_outputs_reason(); \
  } while (false)
