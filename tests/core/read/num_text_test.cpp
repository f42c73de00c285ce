/*
 * Checks conversions between doubles and text. number_to_text and write_number_text write 15
 * significant digits in a general format with a chosen decimal separator. text_to_number and
 * text_to_long_double read decimals and throw ConversionError, quoting the refused text escaped
 * and shortened. Round trips feed number_to_text's output back into text_to_number. The fast
 * writer is compared character for character with testing::reference_number_text over edge values,
 * powers of ten, exact ties at the 16th digit and random bit patterns.
 */
#include "core/read/num_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "core/errors.h"
#include "support/reference_number_text.h"

namespace vibspec {
namespace {

// Fixed notation covers magnitudes from 0.0001 up to below 1E15, with trailing zeros dropped.
// Outside that range the exponent is written with no plus sign and no leading zeros, as in
// "2.5E-7". Both limits are tried from each side.
TEST(NumberToText, GeneralFormatWithFifteenDigits) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.8, "0.8"},
      {-0.8, "-0.8"},
      {141, "141"},
      {759, "759"},
      {1.5, "1.5"},
      {0.01, "0.01"},
      {100, "100"},
      {2.5E-7, "2.5E-7"},  // below 0.0001: exponent notation
      {0.0001, "0.0001"},  // fixed from 0.0001 on
      {9.999E-5, "9.999E-5"},
      {1E15, "1E15"},  // exponent from 10^15 on
      {999999999999999, "999999999999999"},
      {1.0 / 3, "0.333333333333333"},
      {0.0, "0"},
      {-0.0, "0"},  // no negative zero
      {123456789012345678.0, "1.23456789012346E17"},
      {9.99999999999999999E14, "1E15"},  // decided on the rounded value
      {0.000099999999999999999, "0.0001"},
      {3.264850863431E-5, "3.264850863431E-5"},
      {-1E-300, "-1E-300"},
      {5E-324, "4.94065645841247E-324"},  // smallest denormal
      {1.7976931348623157E308, "1.79769313486232E308"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(number_to_text(c.value, '.'), c.text);
  }
}

TEST(NumberToText, WritesTheLocaleSeparator) {
  // Only the decimal mark changes; the exponent letter and integers are written as before.
  EXPECT_EQ(number_to_text(0.8, ','), "0,8");
  EXPECT_EQ(number_to_text(2.5E-7, ','), "2,5E-7");
  EXPECT_EQ(number_to_text(141, ','), "141");
}

// Blanks around the text are trimmed, a point is taken even when the separator is a comma, and
// underflow gives 0 where overflow ("1E400" below) is refused.
TEST(TextToNumber, ReadsDecimalNumbers) {
  struct Case {
    const char* text;
    char separator;
    double value;
  };
  const Case cases[] = {
      {"1.0000", '.', 1.0}, {"-1.0000", '.', -1.0},  {"  52.7882 ", '.', 52.7882},
      {"+3", '.', 3.0},     {"2.5E-7", '.', 2.5E-7}, {"1e+3", '.', 1000.0},
      {".5", '.', 0.5},     {"5.", '.', 5.0},        {"1,5", ',', 1.5},
      {"1.5", ',', 1.5},                              // Gaussian writes a point whatever the locale
      {"1e-400", '.', 0.0},                           // underflow quietly gives 0
      {"0.1", '.', 0.1},    {"\t1.5\r\n", '.', 1.5},  // trimmed like every other text: U+0020 and
                                                      // below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_to_number(c.text, c.separator), c.value);
  }
}

// With '.' as the separator, "1,5" is refused like any other non-number.
TEST(TextToNumber, RefusesWhatIsNoNumber) {
  for (const char* text : {"", " ", "abc", "-", "1.2.3", "1,5", "1e", "1e+", "********", "1 2",
                           "0x10", "inf", "nan", "1E400", "1.5x", "--1"}) {
    SCOPED_TRACE(text);
    try {
      text_to_number(text, '.');
      ADD_FAILURE() << "accepted";
    } catch (const ConversionError& error) {
      // These texts are printable, so the message quotes them unchanged in single quotes.
      EXPECT_EQ(error.what(), "'" + std::string(text) + "' is not a valid floating point value");
    }
  }
}

TEST(TextToNumber, QuotesARefusedTextEscapedAndShort) {
  struct Case {
    std::string text;
    std::string shown;
  };
  // Control bytes are written as escapes: \t, \r, \n by name, the rest as \x and two hex digits.
  // The NUL case needs the (pointer, length) constructor because a C string would stop at the NUL.
  // Of the 500001 bytes of the long text, 40 are quoted and 499961 counted. In the UTF-8 case, 39
  // + 2 + 10 bytes give 41 quoted and 10 counted.
  const Case cases[] = {
      {"\t", "'\\t'"},
      {"\r\n", "'\\r\\n'"},
      {"1\v2", "'1\\x0b2'"},
      {std::string("61.\0"
                   "12",
                   6),
       "'61.\\x0012'"},  // not \012, which reads as octal
      // A marker line's values read as one number: at most about 40 characters are quoted.
      {std::string(500000, '7') + "x",
       "'" + std::string(40, '7') + "'\xe2\x80\xa6 (499961 more bytes)"},
      // The cut never splits a UTF-8 sequence: the 2-byte letter at the 40th place stays whole.
      {std::string(39, 'a') + "\xc3\xa9" + std::string(10, 'b'),
       "'" + std::string(39, 'a') + "\xc3\xa9'\xe2\x80\xa6 (10 more bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    try {
      text_to_number(c.text, '.');
      ADD_FAILURE() << "accepted";
    } catch (const ConversionError& error) {
      EXPECT_EQ(error.what(), c.shown + " is not a valid floating point value");
    }
  }
}

// Found by fuzzing: the largest double prints as 1.79769313486232E308, above the largest double.
TEST(TextToNumber, ReadsBackTheLargestDoubleAsWritten) {
  const double largest = std::numeric_limits<double>::max();
  EXPECT_EQ(text_to_number(number_to_text(largest, '.'), '.'), largest);
  EXPECT_EQ(text_to_number(number_to_text(-largest, '.'), '.'), -largest);
  // One step up at the 15th digit is refused as overflow, so reading the printed maximum back does
  // not accept every value above the largest double.
  EXPECT_THROW(text_to_number("1.79769313486233E308", '.'), ConversionError);
}

// The round trip compares texts, not values. Fifteen digits may read back as a different double
// (1/7, for one), but printing that double must give the same text again.
TEST(TextToNumber, RoundTripsFifteenDigits) {
  for (double v : {52.7882, 0.194598399999982, 3.26018627887954E-5, 1E15, -759.0, 1.0 / 7}) {
    SCOPED_TRACE(v);
    const double back = text_to_number(number_to_text(v, '.'), '.');
    EXPECT_EQ(number_to_text(back, '.'), number_to_text(v, '.'));
  }
}

// The fast formatter must write what the plain to_chars formatter writes, character for character.
TEST(WriteNumberText, SameTextAsThePlainFormatter) {
  // Each value is tried with both separators, against the reference formatter and against
  // number_to_text. A failure prints the value in hexfloat so its exact bits are shown.
  auto expect_same = [](double value) {
    for (char separator : {'.', ','}) {
      char buffer[kMaxNumberText];
      // The string is built from the buffer and what write_number_text returns, so it holds only
      // the characters written.
      const std::string fast(buffer, write_number_text(buffer, value, separator));
      ASSERT_EQ(fast, testing::reference_number_text(value, separator)) << std::hexfloat << value;
      ASSERT_EQ(number_to_text(value, separator), fast) << std::hexfloat << value;
    }
  };
  const double edges[] = {0.0,
                          -0.0,
                          1.0,
                          -1.0,
                          0.8,
                          -0.8,
                          0.5,
                          2.5e-7,
                          1e-5,
                          0.0001,
                          0.00009999999999999999,
                          0.000099999999999999995,
                          999999999999999.0,
                          999999999999999.4,
                          999999999999999.5,
                          1e15,
                          1e16,
                          1e-4,
                          123456789012345.0,
                          1234567890123456.0,
                          100000000000000.5,
                          100000000000001.5,
                          4000.001,
                          -0.001,
                          1.0 / 3.0,
                          2.0 / 3.0,
                          0.1,
                          0.2,
                          0.3,
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::lowest(),
                          std::numeric_limits<double>::min(),
                          std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(),
                          9.5367431640625e-7,
                          5e-324,
                          1.7976931348623157e308,
                          2.2250738585072014e-308,
                          4.9406564584124654e-324 * 3};
  for (double value : edges) expect_same(value);
  // Every power of ten and its neighbours, where the notation and the digit count change.
  for (int e = -325; e <= 309; ++e) {
    // At the ends of the loop pow gives 0 (10^-325) or infinity (10^309), and their neighbours
    // bring in the smallest denormal and the largest double.
    const double p = std::pow(10.0, e);
    for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY)}) expect_same(v);
  }
  // Exact ties at the 16th digit: a / 2^j has the 16 digits of a * 5^j, the last one a 5.
  for (int j = 1; j <= 22; ++j) {
    const double five_j = std::pow(5.0, j);
    // `| 1` makes a odd, so a / 2^j cannot be reduced and its last digit is 5. For j = 1: a =
    // ceil(1e15 / 5) | 1 = 200000000000001, a * 5 = 1000000000000005, and the value is
    // 100000000000000.5, a tie when rounded to 15 digits.
    auto a = static_cast<std::int64_t>(std::ceil(1e15 / five_j)) | 1;
    // Up to 200 odd values per j, stopping when a * 5^j reaches 1e16 and the value would need 17
    // digits.
    for (int k = 0; k < 200 && static_cast<double>(a) * five_j < 1e16; ++k, a += 2) {
      expect_same(std::ldexp(static_cast<double>(a), -j));
    }
  }
  for (std::int64_t n = 100000000000000; n < 100000000000000 + 1000; ++n) {
    // Integers from 1e14 plus 0.5 are exact in a double and have 16 significant digits ending in
    // 5: more ties at the 15-digit rounding.
    expect_same(static_cast<double>(n) + 0.5);
  }
  // A fixed seed gives the same values on every run. Raw bit patterns also produce NaNs,
  // infinities and subnormals.
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> wavenumber(-300.0, 4300.0);
  std::uniform_int_distribution<int> scale(-30, 30);
  for (int i = 0; i < 200000; ++i) {
    expect_same(std::bit_cast<double>(random()));
    expect_same(wavenumber(random));
    // Wavenumbers from -300 to 4300 scaled by 10^-30 to 10^30 cover both notations across the
    // fixed range.
    expect_same(wavenumber(random) * std::pow(10.0, scale(random)));
  }
}

// Texts that enter extended expressions keep the digits that a double would round away.
TEST(TextToLongDouble, ReadsTheNearestLongDouble) {
  struct Case {
    const char* text;
    char separator;
    const char* plain;  // the same number as strtold reads it in the C locale
  };
  const Case cases[] = {
      {"0.7474292618359178", '.', "0.7474292618359178"},
      {"0.1", '.', "0.1"},
      {" -1.0000\t", '.', "-1"},
      {"+3", '.', "3"},
      {"1,5", ',', "1.5"},
      {"0.1", ',', "0.1"},  // Gaussian writes a point whatever the locale
      {"-2,5E-1", ',', "-0.25"},
      {".5", '.', "0.5"},
      {"5.", '.', "5"},
      {"1e+3", '.', "1000"},
      {"1e-400", '.', "1e-400"},  // below double, not below extended
      {"1.79769313486232E308", '.', "1.79769313486232E308"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Exact equality with strtold of the plain text, read with the separator already turned into a
    // point.
    EXPECT_EQ(text_to_long_double(c.text, c.separator), std::strtold(c.plain, nullptr));
  }
  // The long double read of "0.1" is expected to differ from the double 0.1, because the extra
  // digits are kept.
  EXPECT_NE(text_to_long_double("0.1", '.'), static_cast<long double>(0.1));
  // The sign of negative zero is kept here, where number_to_text writes -0.0 as "0".
  EXPECT_TRUE(std::signbit(text_to_long_double("-0", '.')));
}

// Overflow is still judged by the double's limit ("1E400" and "1.79769313486233E308" are refused),
// though "1e-400" is read above without underflowing.
TEST(TextToLongDouble, RefusesWhatTextToNumberRefuses) {
  for (const char* text : {"", " ", "abc", "-", "1.2.3", "1e", "1e+", "********", "1 2", "0x10",
                           "inf", "nan", "1E400", "1.79769313486233E308", "1.5x", "--1", "+-1"}) {
    SCOPED_TRACE(text);
    try {
      text_to_long_double(text, '.');
      ADD_FAILURE() << "accepted";
    } catch (const ConversionError& error) {
      EXPECT_EQ(error.what(), "'" + std::string(text) + "' is not a valid floating point value");
    }
  }
}

}  // namespace
}  // namespace vibspec
