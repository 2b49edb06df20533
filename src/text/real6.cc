#include "text/real6.h"

#include <cmath>

namespace turnconv {

namespace {

constexpr int kBias = 129;
constexpr std::uint64_t kFraction = (std::uint64_t{1} << 39) - 1;

}  // namespace

constexpr Real6::ScaleTable Real6::kScale;

Real6 Real6::FromUnusualLongDouble(long double value) {
  const auto encode = [](bool negative, int biased_exponent, std::uint64_t fraction) {
    return Real6(static_cast<std::uint64_t>(biased_exponent & 0xFF) | (fraction & kFraction) << 8 |
                 std::uint64_t{negative ? 1u : 0u} << 47);
  };
  bool negative = false;
  int exponent = 0;
  std::uint64_t bits = 0;
  std::uint16_t sign_exponent = 0;
  if constexpr (kX87LongDouble) {
    // Read the significand and exponent straight from a normal value's bytes.
    std::memcpy(&bits, &value, sizeof bits);
    std::memcpy(&sign_exponent, reinterpret_cast<const unsigned char*>(&value) + 8,
                sizeof sign_exponent);
  }
  const int field = sign_exponent & 0x7FFF;
  if (kX87LongDouble && field != 0 && field != 0x7FFF && (bits >> 63) != 0) {
    negative = (sign_exponent & 0x8000) != 0;
    exponent = field - 16382;
  } else {
    if (std::isnan(value) || value == 0.0L) return Real6();
    negative = std::signbit(value);
    if (std::isinf(value)) return encode(negative, 255, kFraction);
    // magnitude = m * 2^exponent with m in [0.5, 1); the 64-bit significand
    // of m is exact as an integer scaled by 2^64.
    const long double m = std::frexp(std::fabs(value), &exponent);
    bits = static_cast<std::uint64_t>(std::ldexp(m, 64));
  }
  std::uint64_t kept = bits >> 24;  // leading 1 plus 39 fraction bits
  if ((bits >> 23) & 1) ++kept;     // first dropped bit set: round away
  int biased = exponent - 1 + kBias;
  if (kept >> 40) {
    kept >>= 1;
    ++biased;
  }
  if (biased <= 0) return Real6();
  if (biased > 255) return encode(negative, 255, kFraction);
  return encode(negative, biased, kept & kFraction);
}

}  // namespace turnconv
