#include "text/real6.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace turnconv {

namespace {

constexpr int kBias = 129;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 39) - 1;

// 2^(e - 129 - 39) for every exponent byte e: a stored value is its 40-bit
// significand times this, exactly.
struct ScaleTable {
  long double scale[256];
  constexpr ScaleTable() : scale() {
    for (int e = 0; e < 256; ++e) {
      long double p = 1.0L;
      for (int k = e - kBias - 39; k > 0; --k) p *= 2.0L;
      for (int k = e - kBias - 39; k < 0; ++k) p /= 2.0L;
      scale[e] = p;
    }
  }
};
constexpr ScaleTable kScale;

// The x87 extended format: a 64-bit significand with its leading bit, then
// 15 bits of exponent (bias 16383) and the sign.
constexpr bool kX87LongDouble =
#if defined(__x86_64__) || defined(__i386__)
    std::numeric_limits<long double>::digits == 64 &&
    std::numeric_limits<long double>::max_exponent == 16384;
#else
    false;
#endif

Real6 Encode(bool negative, int biased_exponent, std::uint64_t fraction) {
  const std::uint64_t packed = static_cast<std::uint64_t>(biased_exponent & 0xFF) |
                               (fraction & kFractionMask) << 8 |
                               std::uint64_t{negative ? 1u : 0u} << 47;
  Real6::Bytes b;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(b.data(), &packed, b.size());
  } else {
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(packed >> (8 * i));
  }
  return Real6::FromBytes(b);
}

}  // namespace

Real6 Real6::FromLongDouble(long double value) {
  bool negative = false;
  int exponent = 0;
  std::uint64_t bits = 0;
  std::uint16_t sign_exponent = 0;
  if constexpr (kX87LongDouble) {
    // Reports hold hundreds of thousands of numbers: read the significand
    // and exponent straight from a normal value's bytes.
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
    if (std::isinf(value)) return Encode(negative, 255, kFractionMask);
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
  if (biased > 255) return Encode(negative, 255, kFractionMask);
  return Encode(negative, biased, kept & kFractionMask);
}

long double Real6::Value() const {
  if (IsZero()) return 0.0L;
  std::uint64_t fraction = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&fraction, bytes_.data() + 1, 5);
  } else {
    for (int i = 0; i < 5; ++i) fraction |= std::uint64_t{bytes_[1 + i]} << (8 * i);
  }
  fraction = (fraction & kFractionMask) | (kFractionMask + 1);
  const long double magnitude = static_cast<long double>(fraction) * kScale.scale[bytes_[0]];
  return (bytes_[5] & 0x80) ? -magnitude : magnitude;
}

}  // namespace turnconv
