// The two-decimal text of a real as its rule states it, digit by digit: the
// value's exact decimal digits, rounded to 18 significant digits (ties to
// even), then half up at the decimals. Slow and plain, for the tests to
// hold the product's text against.
#ifndef TURNCONV_TESTS_REFERENCE_TEXT_H_
#define TURNCONV_TESTS_REFERENCE_TEXT_H_

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "text/real6.h"

namespace turnconv::testing {

namespace reference {

// Exact decimal digits of a Real6 value's magnitude: the digits before the
// point and all digits after it (a binary fraction always terminates).
struct Decimal {
  std::string integer;   // no leading zeros; empty for 0
  std::string fraction;  // no trailing zeros
};

__extension__ typedef unsigned __int128 Wide;

inline void AppendDigits(Wide value, std::string* out) {
  char buf[48];
  int n = 0;
  while (value > 0) {
    buf[n++] = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  }
  while (n > 0) out->push_back(buf[--n]);
}

inline Decimal ExactDecimal(const Real6& x) {
  Decimal d;
  if (x.IsZero()) return d;
  const std::uint64_t sig = x.Significand();
  const int p = x.Exponent() - 129 - 39;  // value = sig * 2^p
  if (p >= 0) {
    AppendDigits(Wide{sig} << p, &d.integer);  // at most 127 bits
    return d;
  }
  const int k = -p;
  if (k <= 120) {
    const Wide mask = (Wide{1} << k) - 1;
    AppendDigits(Wide{sig} >> k, &d.integer);
    Wide rest = Wide{sig} & mask;
    while (rest != 0) {
      rest *= 10;
      d.fraction.push_back(static_cast<char>('0' + static_cast<int>(rest >> k)));
      rest &= mask;
    }
    return d;
  }
  // Very small values: sig * 5^k / 10^k on a little-endian digit array.
  std::vector<int> digits;
  for (std::uint64_t s = sig; s > 0; s /= 10) digits.push_back(static_cast<int>(s % 10));
  for (int i = 0; i < k; ++i) {
    int carry = 0;
    for (int& digit : digits) {
      const int v = digit * 5 + carry;
      digit = v % 10;
      carry = v / 10;
    }
    while (carry > 0) {
      digits.push_back(carry % 10);
      carry /= 10;
    }
  }
  while (static_cast<int>(digits.size()) < k) digits.push_back(0);
  for (int i = k - 1; i >= 0; --i) d.fraction.push_back(static_cast<char>('0' + digits[static_cast<std::size_t>(i)]));
  while (!d.fraction.empty() && d.fraction.back() == '0') d.fraction.pop_back();
  return d;
}

// Adds one unit at the last digit of a digit string; gives true when the
// carry runs out of the front.
inline bool IncrementDigits(std::string* digits) {
  for (std::size_t i = digits->size(); i-- > 0;) {
    if ((*digits)[i] == '9') {
      (*digits)[i] = '0';
    } else {
      ++(*digits)[i];
      return false;
    }
  }
  return true;
}

}  // namespace reference

/// Fixed-point text of x: 18 significant digits first, then rounded half
/// up at `decimals`; blanks in front up to `width`.
inline std::string ReferenceRealText(Real6 x, int width, int decimals) {
  const reference::Decimal exact = reference::ExactDecimal(x);
  // All digits with the point after `point` of them.
  std::string digits = exact.integer + exact.fraction;
  int point = static_cast<int>(exact.integer.size());
  // 18 significant digits, the 18th rounded to nearest (ties to even).
  const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size());
  const std::size_t cut = first + 18;
  if (cut < digits.size()) {
    const char next = digits[cut];
    const bool rest_nonzero =
        digits.find_first_not_of('0', cut + 1) != std::string::npos;
    const bool odd = (digits[cut - 1] - '0') % 2 == 1;
    const bool up = next > '5' || (next == '5' && (rest_nonzero || odd));
    digits.resize(cut);
    if (up && reference::IncrementDigits(&digits)) {
      digits.insert(digits.begin(), '1');
      ++point;
    }
  }
  // Pad so that the point and `decimals` + 1 fraction digits exist.
  if (point < 1) {
    digits.insert(0, static_cast<std::size_t>(1 - point), '0');
    point = 1;
  }
  const std::size_t wanted = static_cast<std::size_t>(point + decimals + 1);
  if (digits.size() < wanted) digits.append(wanted - digits.size(), '0');
  const bool up = digits[static_cast<std::size_t>(point + decimals)] >= '5';
  digits.resize(static_cast<std::size_t>(point + decimals));
  if (up && reference::IncrementDigits(&digits)) {
    digits.insert(digits.begin(), '1');
    ++point;
  }
  std::string integer = digits.substr(0, static_cast<std::size_t>(point));
  const std::size_t nonzero = integer.find_first_not_of('0');
  integer = nonzero == std::string::npos ? "0" : integer.substr(nonzero);
  std::string text = !x.IsZero() && x.IsNegative() ? "-" : "";
  text += integer;
  if (decimals > 0) {
    text += '.';
    text += digits.substr(static_cast<std::size_t>(point));
  }
  if (static_cast<int>(text.size()) < width)
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

}  // namespace turnconv::testing

#endif  // TURNCONV_TESTS_REFERENCE_TEXT_H_
