#include "text/real6.h"

#include <cmath>

namespace turnconv {

namespace {

constexpr int kBias = 129;

}  // namespace

constexpr Real6::ScaleTable Real6::kScale;

Real6 Real6::FromUnusualLongDouble(long double value) {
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
    if (std::isinf(value)) return Pack(negative, 255, kFractionMask);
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
  if (biased > 255) return Pack(negative, 255, kFractionMask);
  return Pack(negative, biased, kept);
}

}  // namespace turnconv
