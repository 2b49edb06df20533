// The form of every real in the target report: two decimals.
#ifndef TURNCONV_TEXT_TWO_DECIMALS_H_
#define TURNCONV_TEXT_TWO_DECIMALS_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "text/real6.h"

namespace turnconv {

/// Room for the longest two-decimal text: a sign, the 39 digits of the
/// largest Real6, the point and two decimals.
inline constexpr std::size_t kLongestTwoDecimalText = 48;

/// Writes x as the target report shows a real, at `out`, and gives the end
/// of the text: x rounded to 18 significant digits (ties to even), then
/// half up at the second decimal; "-" before a negative value (also when
/// it shows as 0.00), no blanks. `out` must have room for
/// kLongestTwoDecimalText characters, which it may write past the text.
inline char* TwoDecimalChars(Real6 x, char* out);

/// The same text as a string, and appended to `out`.
std::string TwoDecimalText(Real6 x);
void AppendTwoDecimalText(Real6 x, std::string* out);

/// The steps of TwoDecimalChars that its quick step leaves, out of the way
/// of the values a report holds by the hundred thousand.
namespace two_decimal_steps {

/// The text of `hundredths` (any count below 2^64), its sign first.
char* HundredthsChars(bool negative, std::uint64_t hundredths, char* out);
/// Both roundings of the text done exactly, for every value.
char* ExactChars(Real6 x, char* out);

/// The hundredths of |x| straight from its bits, for |x| from 2^-24 to
/// 2^39. The text rounds |x| to 18 significant digits first, which moves
/// it by at most 5 * 10^-18 of itself: in units of `rest` (2^-shift
/// hundredths) by at most 5 * 10^-16 * Significand, below 6 * 10^-4 as
/// Significand < 2^40. Any other remainder lies a whole unit or more from
/// one half and keeps its side; only a remainder of exactly one half,
/// where that first rounding decides, is left to the exact step.
inline bool QuickHundredths(Real6 x, std::uint64_t* hundredths) {
  if (x.IsZero()) {
    *hundredths = 0;
    return true;
  }
  const int shift = 129 + 39 - x.Exponent();  // |x| = Significand / 2^shift
  if (shift < 1 || shift > 63) return false;
  const std::uint64_t scaled = x.Significand() * 100;  // below 2^47
  const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (rest == half) return false;
  *hundredths = (scaled >> shift) + (rest > half ? 1 : 0);
  return true;
}

/// The eight decimal digits of `value` (below 10^8), leading zeros
/// included, one a byte in memory order: the first digit in the lowest
/// byte. Fours, then pairs, then single digits are split in every lane of
/// one word at once, each division by 100 or 10 a multiplication.
inline std::uint64_t EightDigits(std::uint32_t value) {
  // Lanes of 32 bits, each below 10^4: the first four digits, the last four.
  std::uint64_t x = (value / 10000) | std::uint64_t{value % 10000} << 32;
  // Below 10^4, x * 10486 >> 20 is x / 100; then q + r * 2^16, the pair of
  // lanes of 16 bits, is (x << 16) - q * (100 * 2^16 - 1).
  const std::uint64_t q = ((x * 10486) >> 20) & 0x0000007F0000007FULL;
  x = (x << 16) - q * 6553599;
  // Below 100, x * 103 >> 10 is x / 10; the same again for bytes.
  const std::uint64_t t = ((x * 103) >> 10) & 0x000F000F000F000FULL;
  return (x << 8) - t * 2559;
}

}  // namespace two_decimal_steps

inline char* TwoDecimalChars(Real6 x, char* out) {
  using namespace two_decimal_steps;
  std::uint64_t hundredths = 0;
  if (!QuickHundredths(x, &hundredths)) return ExactChars(x, out);
  const bool negative = !x.IsZero() && x.IsNegative();
  if constexpr (std::endian::native == std::endian::little) {
    // Below a million whole units, nearly every real of a report: the
    // digits in one word, the whole units' leading zeros shifted off (one
    // digit stays), then the point and the decimals. The length comes from
    // comparisons, apart from the digits: the next text of a line waits
    // for where this one ends, not for its digits.
    if (hundredths < 100000000) {
      if (negative) *out++ = '-';
      const int length = 4 + (hundredths >= 1000 ? 1 : 0) + (hundredths >= 10000 ? 1 : 0) +
                         (hundredths >= 100000 ? 1 : 0) + (hundredths >= 1000000 ? 1 : 0) +
                         (hundredths >= 10000000 ? 1 : 0);
      const std::uint64_t chars =
          EightDigits(static_cast<std::uint32_t>(hundredths)) + 0x3030303030303030ULL;
      const std::uint64_t whole = chars >> (8 * (9 - length));
      std::memcpy(out, &whole, 8);
      out[length - 3] = '.';
      const auto decimals = static_cast<std::uint16_t>(chars >> 48);
      std::memcpy(out + length - 2, &decimals, 2);
      return out + length;
    }
  }
  return HundredthsChars(negative, hundredths, out);
}

}  // namespace turnconv

#endif  // TURNCONV_TEXT_TWO_DECIMALS_H_
