// The x87 extended format through the hardware, for the tests only: a
// second reference beside GNU MPFR for the report arithmetic's sums,
// products and quotients on x86 and x86-64. The program never uses it, so
// no converted report depends on the x87 precision control.
#ifndef TURNCONV_TESTS_X87_EXTENDED_H_
#define TURNCONV_TESTS_X87_EXTENDED_H_

#include "text/extended.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__LDBL_MANT_DIG__) && \
    __LDBL_MANT_DIG__ == 64 && __LDBL_MAX_EXP__ == 16384
#define TURNCONV_HAVE_X87_EXTENDED 1

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstring>

namespace turnconv {

/// The x87 extended format through the hardware: the same interface as
/// Extended and, within the x87 range, the same results while the x87
/// precision control is at 64 bits (a thread may start at 53).
class HardExtended {
 public:
  constexpr HardExtended() = default;
  /// Exact for every integer of up to 64 bits.
  template <std::integral I>
  constexpr HardExtended(I value) : value_(static_cast<long double>(value)) {}  // NOLINT

  /// The value of `parts`, rounded as the hardware does outside its range.
  static HardExtended FromParts(const ExtendedParts& parts) {
    const std::int32_t biased = parts.exponent + 16383;
    if (biased >= 1 && biased <= 32766) {
      const auto sign_exponent =
          static_cast<std::uint16_t>(biased | (parts.negative ? 0x8000 : 0));
      long double value = 0;
      std::memcpy(&value, &parts.significand, sizeof parts.significand);
      std::memcpy(reinterpret_cast<unsigned char*>(&value) + 8, &sign_exponent,
                  sizeof sign_exponent);
      return HardExtended(value, 0);
    }
    const long double magnitude =
        std::ldexp(static_cast<long double>(parts.significand),
                   parts.exponent < -40000 ? -40000
                   : parts.exponent > 40000 ? 40000
                                            : parts.exponent - 63);
    return HardExtended(parts.negative ? -magnitude : magnitude, 0);
  }
  static constexpr HardExtended Infinity(bool negative) {
    return HardExtended(negative ? -__builtin_infl() : __builtin_infl(), 0);
  }
  static constexpr HardExtended NaN() { return HardExtended(__builtin_nanl(""), 0); }
  /// 2^exponent, exact within the normal range.
  static constexpr HardExtended Power2(std::int32_t exponent) {
    long double power = 1;
    long double base = exponent < 0 ? 0.5L : 2.0L;
    for (std::int32_t n = exponent < 0 ? -exponent : exponent; n > 0; n >>= 1) {
      if (n & 1) power *= base;
      base *= base;
    }
    return HardExtended(power, 0);
  }
  /// The hardware value, for comparing against it.
  constexpr long double Hardware() const { return value_; }
  /// A hardware value.
  static constexpr HardExtended FromHardware(long double value) { return HardExtended(value, 0); }

  constexpr bool IsZero() const { return value_ == 0; }
  constexpr bool IsNaN() const { return value_ != value_; }
  constexpr bool IsInfinite() const { return value_ - value_ != 0 && value_ == value_; }
  /// The sign bit (zeros and infinities have one too).
  bool IsNegative() const { return std::signbit(value_); }
  /// REQUIRES: finite and nonzero.
  ExtendedParts Parts() const {
    std::uint64_t significand = 0;
    std::uint16_t sign_exponent = 0;
    std::memcpy(&significand, &value_, sizeof significand);
    std::memcpy(&sign_exponent, reinterpret_cast<const unsigned char*>(&value_) + 8,
                sizeof sign_exponent);
    std::int32_t exponent = (sign_exponent & 0x7FFF) - 16383;
    if ((sign_exponent & 0x7FFF) == 0) {  // subnormal
      const int shift = std::countl_zero(significand);
      significand <<= shift;
      exponent = -16382 - shift;
    }
    return ExtendedParts{(sign_exponent & 0x8000) != 0, exponent, significand};
  }
  /// Parts() of a normal value (neither zero, subnormal, infinite nor NaN)
  /// straight from its bytes; false for the others.
  bool TryParts(ExtendedParts* parts) const {
    std::uint64_t significand = 0;
    std::uint16_t sign_exponent = 0;
    std::memcpy(&significand, &value_, sizeof significand);
    std::memcpy(&sign_exponent, reinterpret_cast<const unsigned char*>(&value_) + 8,
                sizeof sign_exponent);
    const int field = sign_exponent & 0x7FFF;
    if (field == 0 || field == 0x7FFF || (significand >> 63) == 0) return false;
    *parts = ExtendedParts{(sign_exponent & 0x8000) != 0, field - 16383, significand};
    return true;
  }

  /// Rounded toward zero to a whole number.
  HardExtended Trunc() const { return HardExtended(std::trunc(value_), 0); }
  /// Rounded toward zero. REQUIRES: |x| < 2^63.
  constexpr std::int64_t ToInt64() const { return static_cast<std::int64_t>(value_); }

  friend constexpr HardExtended operator-(HardExtended a) { return HardExtended(-a.value_, 0); }
  friend constexpr HardExtended operator+(HardExtended a, HardExtended b) {
    return HardExtended(a.value_ + b.value_, 0);
  }
  friend constexpr HardExtended operator-(HardExtended a, HardExtended b) {
    return HardExtended(a.value_ - b.value_, 0);
  }
  friend constexpr HardExtended operator*(HardExtended a, HardExtended b) {
    return HardExtended(a.value_ * b.value_, 0);
  }
  friend constexpr HardExtended operator/(HardExtended a, HardExtended b) {
    return HardExtended(a.value_ / b.value_, 0);
  }
  constexpr HardExtended& operator+=(HardExtended b) { return *this = *this + b; }
  constexpr HardExtended& operator-=(HardExtended b) { return *this = *this - b; }
  constexpr HardExtended& operator*=(HardExtended b) { return *this = *this * b; }
  constexpr HardExtended& operator/=(HardExtended b) { return *this = *this / b; }

  friend constexpr bool operator==(HardExtended a, HardExtended b) { return a.value_ == b.value_; }
  friend constexpr bool operator<(HardExtended a, HardExtended b) { return a.value_ < b.value_; }
  friend constexpr bool operator>(HardExtended a, HardExtended b) { return a.value_ > b.value_; }
  friend constexpr bool operator<=(HardExtended a, HardExtended b) { return a.value_ <= b.value_; }
  friend constexpr bool operator>=(HardExtended a, HardExtended b) { return a.value_ >= b.value_; }

 private:
  constexpr HardExtended(long double value, int) : value_(value) {}

  long double value_ = 0;
};

/// The same value as an Extended (subnormals become normal).
inline Extended ToExtended(HardExtended x) {
  if (x.IsNaN()) return Extended::NaN();
  if (x.IsInfinite()) return Extended::Infinity(x.IsNegative());
  if (x.IsZero()) return x.IsNegative() ? -Extended() : Extended();
  return Extended::FromParts(x.Parts());
}

/// The same value in the hardware format, rounded as the hardware does
/// outside its range.
inline HardExtended ToHardExtended(const Extended& x) {
  if (x.IsNaN()) return HardExtended::NaN();
  if (x.IsInfinite()) return HardExtended::Infinity(x.IsNegative());
  if (x.IsZero()) return x.IsNegative() ? -HardExtended() : HardExtended();
  return HardExtended::FromParts(x.Parts());
}

// The hardware has no logarithm or exponential that rounds once to 64 bits:
// these are the program's own, through the conversions above, so that the
// typed tests and the cube roots run on the hardware type too.
inline HardExtended Ln(HardExtended x) { return ToHardExtended(Ln(ToExtended(x))); }
inline HardExtended Exp(HardExtended x) { return ToHardExtended(Exp(ToExtended(x))); }

}  // namespace turnconv

#endif  // x87 extended format

#endif  // TURNCONV_TESTS_X87_EXTENDED_H_
