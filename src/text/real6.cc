#include "text/real6.h"

#include <cmath>

namespace turnconv {

namespace {

constexpr int kBias = 129;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 39) - 1;

Real6 Encode(bool negative, int biased_exponent, std::uint64_t fraction) {
  Real6::Bytes b{};
  b[0] = static_cast<std::uint8_t>(biased_exponent);
  for (int i = 0; i < 5; ++i)
    b[1 + i] = static_cast<std::uint8_t>((fraction >> (8 * i)) & 0xFF);
  b[5] = static_cast<std::uint8_t>((b[5] & 0x7F) | (negative ? 0x80 : 0));
  return Real6::FromBytes(b);
}

}  // namespace

Real6 Real6::FromLongDouble(long double value) {
  if (std::isnan(value) || value == 0.0L) return Real6();
  const bool negative = std::signbit(value);
  if (std::isinf(value)) return Encode(negative, 255, kFractionMask);
  int exponent = 0;
  // magnitude = m * 2^exponent with m in [0.5, 1); the 64-bit significand
  // of m is exact as an integer scaled by 2^64.
  const long double m = std::frexp(std::fabs(value), &exponent);
  std::uint64_t bits = static_cast<std::uint64_t>(std::ldexp(m, 64));
  std::uint64_t kept = bits >> 24;  // leading 1 plus 39 fraction bits
  if ((bits >> 23) & 1) ++kept;     // first dropped bit set: round away
  int biased = exponent - 1 + kBias;
  if (kept >> 40) {
    kept >>= 1;
    ++biased;
  }
  if (biased <= 0) return Real6();
  if (biased > 255) return Encode(negative, 255, kFractionMask);
  return Encode(negative, biased, kept & kFractionMask);
}

long double Real6::Value() const {
  if (IsZero()) return 0.0L;
  std::uint64_t fraction = 0;
  for (int i = 0; i < 5; ++i)
    fraction |= std::uint64_t{bytes_[1 + i]} << (8 * i);
  fraction &= kFractionMask;
  const long double significand =
      1.0L + std::ldexp(static_cast<long double>(fraction), -39);
  const long double magnitude = std::ldexp(significand, bytes_[0] - kBias);
  return (bytes_[5] & 0x80) ? -magnitude : magnitude;
}

}  // namespace turnconv
