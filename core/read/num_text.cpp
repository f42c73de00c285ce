#include "core/read/num_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

#include "core/errors.h"
#include "core/message_text.h"
#include "core/read/trim.h"

namespace vibspec {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void not_a_number(std::string_view text) {
  throw ConversionError(quoted(text) + " is not a valid floating point value");
}

}  // namespace

double text_to_number(std::string_view text, char separator) {
  // Normalise into a plain C-locale number that from_chars reads, checking the shape on the way:
  // [blanks] [sign] digits [sep digits] [E [sign] digits] [blanks].
  char buf[128];
  std::size_t n = 0;
  const std::string_view number = trim(text);
  std::size_t i = static_cast<std::size_t>(number.data() - text.data());
  const std::size_t end = i + number.size();
  // An empty text is no number, and neither is one too long for any user or Gaussian to write.
  if (i == end || end - i >= sizeof buf) not_a_number(text);
  bool negative = false;
  bool negative_exponent = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  int mantissa_digits = 0;
  bool seen_separator = false;
  for (; i < end; ++i) {
    char c = text[i];
    if (is_digit(c)) {
      buf[n++] = c;
      ++mantissa_digits;
    } else if (!seen_separator && (c == separator || c == '.')) {
      seen_separator = true;
      buf[n++] = '.';
    } else {
      break;
    }
  }
  if (mantissa_digits == 0) not_a_number(text);
  if (i < end && (text[i] == 'e' || text[i] == 'E')) {
    buf[n++] = 'e';
    ++i;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
      negative_exponent = text[i] == '-';
      buf[n++] = text[i++];
    }
    int exponent_digits = 0;
    while (i < end && is_digit(text[i])) {
      buf[n++] = text[i++];
      ++exponent_digits;
    }
    if (exponent_digits == 0) not_a_number(text);
  }
  if (i != end) not_a_number(text);
  double value = 0;
  auto [ptr, ec] = std::from_chars(buf, buf + n, value);
  if (ec == std::errc::result_out_of_range) {
    // Underflow quietly gives 0; overflow is no number we can hold.
    if (negative_exponent) {
      value = 0.0;
    } else {
      // The largest double written with 15 digits, 1.79769313486232E308, lies just above the
      // largest double; such a text still reads back as that number.
      long double wide = 0;
      auto wide_result = std::from_chars(buf, buf + n, wide);
      if (wide_result.ec != std::errc() || wide > 1.79769313486232E308L) not_a_number(text);
      value = std::numeric_limits<double>::max();
    }
  } else if (ec != std::errc() || ptr != buf + n) {
    not_a_number(text);
  }
  return negative ? -value : value;
}

namespace {

// A finite, non-zero magnitude rounded to 15 significant digits: d[0].d[1]d[2]... x 10^exponent,
// trailing zeros dropped (count >= 1).
struct Digits {
  char d[32];  // 15 digits and room to move 16 from any of them
  int count;
  int exponent;
};

// The slow way for products too close to a tie: the exact binary value rounded by to_chars,
// ties to even.
void plain_digits(double magnitude, Digits& out) {
  char sci[32];
  auto res = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific, 14);
  // sci holds "d.ddddddddddddddde[+-]xx"
  const char* p = sci;
  out.count = 0;
  out.d[out.count++] = *p++;
  if (*p == '.') ++p;
  while (*p != 'e') out.d[out.count++] = *p++;
  ++p;
  const bool negative_exponent = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  std::from_chars(p, res.ptr, out.exponent);
  if (negative_exponent) out.exponent = -out.exponent;
}

__extension__ using Uint128 = unsigned __int128;

// 10^q ~ (hi * 2^64 + lo) * 2^exponent with the 128-bit mantissa in [2^127, 2^128), rounded
// down: mantissa <= 10^q * 2^-exponent < mantissa + 2.
struct Power10 {
  std::uint64_t hi;
  std::uint64_t lo;
  int exponent;
};

// 15 digits of the largest double need 10^-294, those of the smallest subnormal 10^338.
constexpr int kMinPower = -300;
constexpr int kMaxPower = 340;
using Power10Table = std::array<Power10, kMaxPower - kMinPower + 1>;

// Keeps the top 256 bits of a 5-limb number whose top limb is not zero; returns the shift.
constexpr int drop_low_bits(const std::uint64_t (&wide)[5], std::uint64_t (&m)[4]) {
  const int shift = static_cast<int>(std::bit_width(wide[4]));  // 1..63 for the numbers below
  for (int i = 0; i < 4; ++i) m[i] = (wide[i] >> shift) | (wide[i + 1] << (64 - shift));
  return shift;
}

// The powers are carried as 256-bit mantissas, truncated at every step; 340 steps cost far less
// than one unit of the 128 bits kept.
constexpr Power10Table make_powers_of_ten() {
  Power10Table table{};
  std::uint64_t m[4] = {0, 0, 0, std::uint64_t{1} << 63};
  int exponent = -255;
  table[-kMinPower] = {m[3], m[2], exponent + 128};
  for (int q = 1; q <= kMaxPower; ++q) {
    std::uint64_t wide[5];
    std::uint64_t carry = 0;
    for (int i = 0; i < 4; ++i) {
      Uint128 product = static_cast<Uint128>(m[i]) * 10 + carry;
      wide[i] = static_cast<std::uint64_t>(product);
      carry = static_cast<std::uint64_t>(product >> 64);
    }
    wide[4] = carry;
    exponent += drop_low_bits(wide, m);
    table[static_cast<std::size_t>(q - kMinPower)] = {m[3], m[2], exponent + 128};
  }
  m[0] = m[1] = m[2] = 0;
  m[3] = std::uint64_t{1} << 63;
  exponent = -255;
  for (int q = -1; q >= kMinPower; --q) {
    // (m * 2^64) / 10, so that the quotient keeps more than 256 bits.
    const std::uint64_t dividend[5] = {0, m[0], m[1], m[2], m[3]};
    std::uint64_t wide[5];
    std::uint64_t remainder = 0;
    for (int i = 4; i >= 0; --i) {
      Uint128 current = (static_cast<Uint128>(remainder) << 64) | dividend[i];
      wide[i] = static_cast<std::uint64_t>(current / 10);
      remainder = static_cast<std::uint64_t>(current % 10);
    }
    exponent += drop_low_bits(wide, m) - 64;
    table[static_cast<std::size_t>(q - kMinPower)] = {m[3], m[2], exponent + 128};
  }
  return table;
}

constexpr Power10Table kPowersOfTen = make_powers_of_ten();

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void put_pair(char* out, std::uint32_t pair) { std::memcpy(out, kDigitPairs + 2 * pair, 2); }

// Rounds magnitude (finite, > 0) to 15 significant digits with 128-bit arithmetic. Returns false
// when the product lies too close to a rounding tie to decide cheaply; plain_digits then does it.
bool fast_digits(double magnitude, Digits& out) {
  constexpr std::uint64_t kLow = 100000000000000;    // 10^14
  constexpr std::uint64_t kHigh = 1000000000000000;  // 10^15
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  const int biased = static_cast<int>(bits >> 52) & 0x7ff;
  int e;
  if (biased == 0) {
    // subnormal: normalise to 53 bits so that the error bound below holds
    const int shift = std::countl_zero(m) - 11;
    m <<= shift;
    e = -1074 - shift;
  } else {
    m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }
  // magnitude = m * 2^e with m in [2^52, 2^53); its decimal exponent is k or k + 1.
  int k = ((e + 52) * 78913) >> 18;  // floor((e + 52) * log10(2))
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int q = 14 - k;
    if (q < kMinPower || q > kMaxPower) return false;
    const Power10& p = kPowersOfTen[static_cast<std::size_t>(q - kMinPower)];
    // z = m * P, a 181-bit product; magnitude * 10^q = (z + d) * 2^-shift with 0 <= d < 2^54.
    const Uint128 low = static_cast<Uint128>(m) * p.lo;
    const Uint128 top = static_cast<Uint128>(m) * p.hi + (low >> 64);  // z >> 64
    const int shift = -(e + p.exponent) - 64;                          // 62..71
    if (shift < 56 || shift > 120) return false;
    std::uint64_t integer = static_cast<std::uint64_t>(top >> shift);
    if (integer >= kHigh) {
      ++k;
      continue;
    }
    // The fraction, without the low 64 bits of z, against one half. d can carry it over one
    // half only from the unit just below; an exact tie (d = 0, fraction exactly one half) needs
    // ties-to-even: both go the plain way.
    const Uint128 fraction = top & ((static_cast<Uint128>(1) << shift) - 1);
    const Uint128 half = static_cast<Uint128>(1) << (shift - 1);
    if (fraction == half || fraction == half - 1) return false;
    if (fraction > half) ++integer;
    if (integer == kHigh) {
      integer = kLow;
      ++k;
    }
    if (integer < kLow || integer >= kHigh) return false;
    // 15 digits: one, then seven pairs.
    const auto upper = static_cast<std::uint32_t>(integer / 100000000);  // 7 digits
    const auto lower = static_cast<std::uint32_t>(integer % 100000000);  // 8 digits
    out.d[0] = static_cast<char>('0' + upper / 1000000);
    const std::uint32_t rest = upper % 1000000;
    put_pair(out.d + 1, rest / 10000);
    put_pair(out.d + 3, rest / 100 % 100);
    put_pair(out.d + 5, rest % 100);
    put_pair(out.d + 7, lower / 1000000);
    put_pair(out.d + 9, lower / 10000 % 100);
    put_pair(out.d + 11, lower / 100 % 100);
    put_pair(out.d + 13, lower % 100);
    out.count = 15;
    out.exponent = k;
    return true;
  }
  return false;
}

char* put_chars(char* out, const char* text, std::size_t n) {
  std::memcpy(out, text, n);
  return out + n;
}

// Moves 16 characters at once and keeps n of them; both sides have room for 16.
char* put_16(char* out, const char* text, int n) {
  std::memcpy(out, text, 16);
  return out + n;
}

constexpr char kZeros[17] = "0000000000000000";

}  // namespace

char* write_number_text(char* out, double value, char separator) {
  if (value == 0.0) {
    *out++ = '0';  // -0 too
    return out;
  }
  if (!std::isfinite(value)) {
    if (std::isnan(value)) return put_chars(out, "NAN", 3);
    return value > 0 ? put_chars(out, "INF", 3) : put_chars(out, "-INF", 4);
  }
  if (value < 0) *out++ = '-';
  const double magnitude = std::fabs(value);
  Digits digits{};
  if (!fast_digits(magnitude, digits)) plain_digits(magnitude, digits);
  const char* d = digits.d;
  int count = digits.count;
  while (count > 1 && d[count - 1] == '0') --count;
  const int exponent = digits.exponent;
  if (exponent >= -4 && exponent < 15) {
    if (exponent < 0) {
      // e.g. 0.00012345
      *out++ = '0';
      *out++ = separator;
      out = put_16(out, kZeros, -exponent - 1);
      return put_16(out, d, count);
    }
    // e.g. 141 or 4000.001
    const int integer_digits = exponent + 1;
    if (count <= integer_digits) {
      out = put_16(out, d, count);
      return put_16(out, kZeros, integer_digits - count);
    }
    out = put_16(out, d, integer_digits);
    *out++ = separator;
    return put_16(out, d + integer_digits, count - integer_digits);
  }
  // e.g. 2.5E-7, 1E15
  *out++ = d[0];
  if (count > 1) {
    *out++ = separator;
    out = put_16(out, d + 1, count - 1);
  }
  *out++ = 'E';
  return std::to_chars(out, out + 8, exponent).ptr;
}

double named_number(std::string_view text, std::string_view name, char separator) {
  try {
    return text_to_number(text, separator);
  } catch (const ConversionError& error) {
    throw ConversionError(std::string(name) + ": " + error.what());
  }
}

void append_number_text(std::string& out, double value, char separator) {
  char text[kMaxNumberText];
  out.append(text, write_number_text(text, value, separator));
}

std::string number_to_text(double value, char separator) {
  std::string out;
  append_number_text(out, value, separator);
  return out;
}

long double text_to_long_double(std::string_view text, char separator) {
  // text_to_number checks the shape and the range and raises the same error; what it accepts is
  // [sign] digits [sep digits] [E [sign] digits] once trimmed, and from_chars reads that without
  // the plus sign and with a point for the separator.
  text_to_number(text, separator);
  char buf[128];
  std::size_t n = 0;
  bool negative = false;
  bool exponent = false;
  for (char c : trim(text)) {
    if (n == 0 && (c == '+' || c == '-')) {
      negative = c == '-';
    } else if (!exponent && (c == separator || c == '.')) {
      buf[n++] = '.';
    } else {
      exponent = exponent || c == 'e' || c == 'E';
      buf[n++] = c;
    }
  }
  long double value = 0;
  // Out of range can only be an underflow below the extended range: 0, as for a double.
  const auto result = std::from_chars(buf, buf + n, value);
  if (result.ec == std::errc::result_out_of_range) value = 0;
  return negative ? -value : value;
}

long double named_long_double(std::string_view text, std::string_view name, char separator) {
  try {
    return text_to_long_double(text, separator);
  } catch (const ConversionError& error) {
    throw ConversionError(std::string(name) + ": " + error.what());
  }
}

}  // namespace vibspec
