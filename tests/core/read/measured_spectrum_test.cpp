/*
 * Checks the measured-spectrum reader's pieces. parse_decimal is compared with strtod, set_y_unit
 * and x_unit_from_text turn unit texts into enums, and convert_to_absorbance rewrites
 * transmittance as absorbance and adds notes. read_measured_spectrum is checked on choosing JCAMP
 * or plain text by what a file holds. Expected numbers come from strtod or std::log10 rather than
 * literals, so each accepted case must match the standard library exactly, and SCOPED_TRACE names
 * the failing text.
 */
#include "core/read/measured_spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fakes/test_data.h"

namespace vibspec {
namespace {

TEST(ParseNumber, ReadsNoDigitBeyondTheTextsEnd) {
  // Eight bytes are read at a time, but only within the text: the digits after it are not its.
  const std::string digits = "1234567890123456";
  // Each length is tried as the first and as the last `length` digits. A prefix has more digits
  // right after its end in memory, so reading past the view would change its value; a suffix ends
  // where the string ends.
  for (std::size_t length = 1; length <= digits.size(); ++length) {
    SCOPED_TRACE(length);
    double value = 0;
    ASSERT_TRUE(parse_decimal(std::string_view(digits).substr(0, length), value));
    // The strtod call gets a copy holding only those digits, so its value is the one the view
    // alone stands for.
    EXPECT_EQ(value, std::strtod(digits.substr(0, length).c_str(), nullptr));
    ASSERT_TRUE(parse_decimal(std::string_view(digits).substr(digits.size() - length), value));
    EXPECT_EQ(value, std::strtod(digits.substr(digits.size() - length).c_str(), nullptr));
  }
}

TEST(ParseNumber, ReadsDecimalsToTheNearestDouble) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"0", true},
      {"-1.5", true},
      {"+.5", true},
      {"4400.", true},
      {"1e5", true},
      {"2.5E-07", true},
      {"0.1", true},
      {"4.47484259e+02", true},
      {"9007199254740993", true},  // above 2^53: from_chars
      {"123456789012345678901234567890", true},
      {"0.000000000000000000000000012345", true},
      {"1e-320", true},  // subnormal
      // Eight digits and more are read eight at a time.
      {"12345678", true},
      {"-00000001", true},
      {"12345678.87654321", true},
      // A run that ends fewer than eight bytes before the text's end is read from the text's
      // last eight bytes.
      {"400.0035", true},
      {"2.000100", true},
      {"3899.9965", true},
      {"99999999.5", true},
      {"1.23456789", true},
      {"12.3456789e-3", true},
      {"1234567890123456789", true},
      {"12345678901234567890", true},
      {"1234567a", false},
      {"123456.7a", false},
      {"12345678/", false},
      {"", false},
      {"-", false},
      {".", false},
      {"1e", false},
      {"1e+", false},
      {"nan", false},
      {"inf", false},
      {"1.2.3", false},
      {"1,5", false},
      {" 1", false},
      {"1 ", false},
      {"1e400", false},
      {"--1", false},
      {"+-1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // 42 is set before each call, but only accepted cases look at the value afterwards.
    double value = 42;
    EXPECT_EQ(parse_decimal(c.text, value), c.ok);
    if (c.ok) {
      // Exact equality asks for the correctly rounded double: "0.1" must give strtod's nearest
      // double, not just a close one.
      EXPECT_EQ(value, std::strtod(c.text, nullptr));
    }
  }
}

TEST(MeasuredSpectrum, ConvertsTransmittanceToAbsorbance) {
  struct Case {
    const char* unit;
    std::vector<double> y;
    std::vector<double> absorbance;
    std::vector<std::string> notes;
  } cases[] = {
      {"TRANSMITTANCE",
       {1, 0.1, 0.01, 1.0e-6},
       {0, 1, 2, 6},
       {"Converted from transmittance to absorbance, A = -log10(T)."}},
      {"% TRANSMITTANCE",
       {100, 10, 1},
       {0, 1, 2},
       {"Converted from percent transmittance to absorbance, A = -log10(T)."}},
      // The rule for T at or below 0: clamped to 1e-6, absorbance 6, and counted.
      {"TRANSMITTANCE",
       {0.5, 0, -0.01, 1e-7},
       {-std::log10(0.5), 6, 6, 6},
       {"Converted from transmittance to absorbance, A = -log10(T).",
        "3 points have a transmittance below 1e-6 (the first at 2 cm-1): their absorbance is "
        "clamped to 6."}},
      {"ABSORBANCE", {0.5, 2}, {0.5, 2}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    MeasuredSpectrum s;
    s.y = c.y;
    // The x values are 1, 2, 3 and so on. In the clamping case the first point at or below 1e-6 is
    // the second one (T = 0), hence "the first at 2 cm-1" in the note.
    for (std::size_t i = 0; i < c.y.size(); ++i) s.x.push_back(static_cast<double>(i + 1));
    set_y_unit(s, c.unit);
    convert_to_absorbance(s);
    ASSERT_EQ(s.y.size(), c.absorbance.size());
    // The 1e-15 tolerance allows for the rounding of -log10(T).
    for (std::size_t i = 0; i < s.y.size(); ++i) EXPECT_NEAR(s.y[i], c.absorbance[i], 1e-15);
    EXPECT_EQ(s.notes, c.notes);
    // Every case ends in absorbance, including input that was absorbance already, which gets no
    // note.
    EXPECT_EQ(s.y_unit, YUnit::kAbsorbance);
  }
  // The spectrum has no points, so the ConversionError comes from the reflectance unit alone.
  MeasuredSpectrum reflectance;
  set_y_unit(reflectance, "REFLECTANCE");
  EXPECT_THROW(convert_to_absorbance(reflectance), ConversionError);
}

TEST(MeasuredSpectrum, NamesUnits) {
  struct Case {
    const char* text;
    YUnit unit;
    bool percent;
  } cases[] = {
      {"TRANSMITTANCE", YUnit::kTransmittance, false},
      {"%T", YUnit::kTransmittance, true},
      {"Absorbance", YUnit::kAbsorbance, false},
      {"REFLECTANCE", YUnit::kReflectance, false},
      {"KUBELKA-MUNK", YUnit::kKubelkaMunk, false},
      {"ARBITRARY UNITS", YUnit::kArbitrary, false},
      {"COUNTS", YUnit::kArbitrary, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MeasuredSpectrum s;
    set_y_unit(s, c.text);
    EXPECT_EQ(s.y_unit, c.unit);
    // Only "%T" sets percent. No unit text adds a note.
    EXPECT_EQ(s.percent, c.percent);
    EXPECT_TRUE(s.notes.empty());
  }
  EXPECT_EQ(x_unit_from_text("1/CM"), XUnit::kWavenumber);
  EXPECT_EQ(x_unit_from_text("cm-1"), XUnit::kWavenumber);
  EXPECT_EQ(x_unit_from_text("MICROMETERS"), XUnit::kMicrometre);
  EXPECT_EQ(x_unit_from_text("NANOMETERS"), XUnit::kNanometre);
  // An x unit that is not recognised gives no value rather than a default unit.
  EXPECT_EQ(x_unit_from_text("HZ"), std::nullopt);
}

// The format goes by the content, not by the name.
TEST(MeasuredSpectrum, ReadsJcampOrTextByContent) {
  testing::TempDir dir;
  const std::string text = testing::read_file(testing::fixture("jcamp_sqz.jdx"));
  // The ".csv" name holds JCAMP text behind a blank line and a line of spaces, and is still read
  // as JCAMP with 10 points. The ".jdx" name holds two comma pairs, read as 2 points. A directory
  // path throws IoError.
  EXPECT_EQ(read_measured_spectrum(dir.write("named.csv", "\n  \n" + text)).y.size(), 10u);
  EXPECT_EQ(read_measured_spectrum(dir.write("named.jdx", "1,2\n3,4\n")).y.size(), 2u);
  EXPECT_THROW(read_measured_spectrum(dir.path()), IoError);
}

}  // namespace
}  // namespace vibspec
