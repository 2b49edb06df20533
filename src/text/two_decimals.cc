#include "text/two_decimals.h"

#include <cstdint>
#include <cstring>

#include "text/fast_reals.h"
#include "text/line_buffer.h"

namespace turnconv {

namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr int kBias = 129;

constexpr char kTwoDigits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int DecimalDigits(std::uint64_t value) {
  int n = 1;
  while (n < 20 && value >= kPowersOfTen[n]) ++n;
  return n;
}

int DecimalDigits(Wide value) {
  int n = 1;
  for (Wide power = 10; n < 39 && value >= power; ++n)
    if (n < 38) power *= 10;
  return n;
}

Wide TenTo(int exponent) {
  Wide power = 1;
  for (int i = 0; i < exponent; ++i) power *= 10;
  return power;
}

// The `n` last digits of `value`, with leading zeros.
char* PutDigits(std::uint64_t value, int n, char* out) {
  for (int i = n - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + n;
}

// A whole number past what the hundredths of a 64-bit integer hold.
char* PutLargeWhole(bool negative, Wide whole, char* out) {
  if (negative) *out++ = '-';
  const auto high = static_cast<std::uint64_t>(whole / kPowersOfTen[19]);
  const auto low = static_cast<std::uint64_t>(whole % kPowersOfTen[19]);
  if (high > 0) {
    out = PutDigits(high, DecimalDigits(high), out);
    out = PutDigits(low, 19, out);
  } else {
    out = PutDigits(low, DecimalDigits(low), out);
  }
  std::memcpy(out, ".00", 3);
  return out + 3;
}

// Both roundings of the text done exactly, in integers on the stored bits,
// for every value: 18 significant digits (ties to even), then half up at
// the second decimal.
void ExactTwoDecimals(Real6 x, Wide* whole, std::uint64_t* cents) {
  *whole = 0;
  *cents = 0;
  if (x.IsZero()) return;
  const std::uint64_t sig = x.Significand();
  const int shift = x.Exponent() - kBias - 39;  // |x| = sig * 2^shift
  if (shift >= 0) {
    // A whole number below 2^127: its digits past the 18th are rounded off.
    const Wide exact = Wide{sig} << shift;
    const int digits = DecimalDigits(exact);
    if (digits <= 18) {
      *whole = exact;
      return;
    }
    const Wide unit = TenTo(digits - 18);
    Wide kept = exact / unit;
    const Wide rest = exact % unit;
    if (rest > unit / 2 || (rest == unit / 2 && (kept & 1) != 0)) ++kept;
    *whole = kept * unit;
    return;
  }
  const int k = -shift;
  // Below 2^-10, under 0.001: 18 digits can round it up to 0.001 at most.
  if (k >= 50) return;
  const std::uint64_t integer = sig >> k;
  // Decimals kept by the rounding to 18 significant digits.
  int kept = 0;
  if (integer > 0) {
    kept = 18 - DecimalDigits(integer);
  } else if (Wide{sig} * 1000 < (Wide{1} << k)) {
    return;
  } else {
    kept = Wide{sig} * 10 >= (Wide{1} << k) ? 18 : Wide{sig} * 100 >= (Wide{1} << k) ? 19 : 20;
  }
  const Wide scale = kept < 20 ? Wide{kPowersOfTen[kept]} : Wide{kPowersOfTen[19]} * 10;
  const Wide scaled = Wide{sig} * scale;
  Wide n = scaled >> k;
  const Wide rest = scaled & ((Wide{1} << k) - 1);
  const Wide half = Wide{1} << (k - 1);
  if (rest > half || (rest == half && (n & 1) != 0)) ++n;
  // 18 significant digits: n is below 10^18 + 1.
  const auto digits = static_cast<std::uint64_t>(n);
  const std::uint64_t unit = kPowersOfTen[kept - 2];
  std::uint64_t hundredths = digits / unit;
  if (digits % unit >= unit / 2) ++hundredths;
  *whole = hundredths / 100;
  *cents = hundredths % 100;
}

}  // namespace

namespace two_decimal_steps {

char* HundredthsChars(bool negative, std::uint64_t hundredths, char* out) {
  // Written backwards, two digits at a time, then moved in place in one
  // short copy.
  char buffer[32];
  char* p = buffer + sizeof buffer;
  std::uint64_t whole = hundredths / 100;
  p -= 2;
  std::memcpy(p, kTwoDigits + 2 * (hundredths % 100), 2);
  *--p = '.';
  while (whole >= 10) {
    p -= 2;
    std::memcpy(p, kTwoDigits + 2 * (whole % 100), 2);
    whole /= 100;
  }
  if (whole > 0 || p[0] == '.') *--p = static_cast<char>('0' + whole);
  if (negative) *--p = '-';
  const auto length = static_cast<std::size_t>(buffer + sizeof buffer - p);
  CopyShort(out, p, length);
  return out + length;
}

char* ExactChars(Real6 x, char* out) {
  const bool negative = !x.IsZero() && x.IsNegative();
  Wide whole = 0;
  std::uint64_t cents = 0;
  ExactTwoDecimals(x, &whole, &cents);
  // Below 10^17 whole units the hundredths fit 64 bits; past that the
  // value is a whole number.
  if (whole < kPowersOfTen[17])
    return HundredthsChars(negative, static_cast<std::uint64_t>(whole) * 100 + cents, out);
  return PutLargeWhole(negative, whole, out);
}

}  // namespace two_decimal_steps

std::string TwoDecimalText(Real6 x) {
  std::string text;
  AppendTwoDecimalText(x, &text);
  return text;
}

void AppendTwoDecimalText(Real6 x, std::string* out) {
  char text[kLongestTwoDecimalText];
  out->append(text, static_cast<std::size_t>(TwoDecimalChars(x, text) - text));
}

}  // namespace turnconv
