// Report arithmetic: numbers with a 64-bit significand, rounded to nearest
// (ties to even) after every operation, with the same results on every
// processor. Where long double is the x87 extended format the hardware does
// the work; elsewhere (and with TURNCONV_SOFT_EXTENDED) a software type does
// the same rounding in integer arithmetic.
#ifndef TURNCONV_TEXT_EXTENDED_H_
#define TURNCONV_TEXT_EXTENDED_H_

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__LDBL_MANT_DIG__) && \
    __LDBL_MANT_DIG__ == 64 && __LDBL_MAX_EXP__ == 16384
#define TURNCONV_HAVE_X87_EXTENDED 1
#include <cmath>
#endif

namespace turnconv {

__extension__ typedef unsigned __int128 ExtendedWide;

/// A finite nonzero value: significand * 2^(exponent - 63), leading bit set.
struct ExtendedParts {
  bool negative = false;
  std::int32_t exponent = 0;
  std::uint64_t significand = 0;
};

/// Rounds (hi:lo) * 2^lsb_exponent, plus less than one unit of lo when
/// `sticky`, to a 64-bit significand, ties to even. REQUIRES: hi:lo != 0.
constexpr ExtendedParts RoundToParts(bool negative, std::int64_t lsb_exponent, std::uint64_t hi,
                                     std::uint64_t lo, bool sticky) {
  if (hi == 0) {
    hi = lo;
    lo = 0;
    lsb_exponent -= 64;
  }
  const int shift = std::countl_zero(hi);
  if (shift != 0) {
    hi = (hi << shift) | (lo >> (64 - shift));
    lo <<= shift;
    lsb_exponent -= shift;
  }
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  if (lo > kHalf || (lo == kHalf && (sticky || (hi & 1) != 0))) {
    if (++hi == 0) {
      hi = kHalf;
      ++lsb_exponent;
    }
  }
  // Clamped far outside every exponent range, so that it stays an int.
  std::int64_t exponent = lsb_exponent + 127;
  if (exponent > (1 << 30)) exponent = 1 << 30;
  if (exponent < -(1 << 30)) exponent = -(1 << 30);
  return ExtendedParts{negative, static_cast<std::int32_t>(exponent), hi};
}

/// The software type: a 64-bit significand and a wide exponent. Results
/// beyond 2^±kExponentLimit become infinities or zeros (there are no
/// subnormals); infinities and NaNs follow IEEE 754.
class SoftExtended {
 public:
  /// Results with exponents beyond this become infinite or zero.
  static constexpr std::int32_t kExponentLimit = 1 << 20;

  constexpr SoftExtended() = default;
  /// Exact for every integer of up to 64 bits.
  template <std::integral I>
  constexpr SoftExtended(I value) {  // NOLINT: converts like a built-in number
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if constexpr (std::is_signed_v<I>) {
      if (value < 0) {
        negative_ = true;
        magnitude = 0 - magnitude;
      }
    }
    if (magnitude != 0) {
      const int shift = std::countl_zero(magnitude);
      significand_ = magnitude << shift;
      exponent_ = 63 - shift;
    }
  }

  /// The value of `parts`; infinite or zero beyond the exponent range.
  static constexpr SoftExtended FromParts(const ExtendedParts& parts) {
    SoftExtended x;
    x.negative_ = parts.negative;
    if (parts.exponent > kExponentLimit) {
      x.kind_ = kInfinite;
    } else if (parts.exponent >= -kExponentLimit) {
      x.significand_ = parts.significand;
      x.exponent_ = parts.exponent;
    }
    return x;
  }
  static constexpr SoftExtended Infinity(bool negative) {
    SoftExtended x;
    x.kind_ = kInfinite;
    x.negative_ = negative;
    return x;
  }
  static constexpr SoftExtended NaN() {
    SoftExtended x;
    x.kind_ = kNaN;
    return x;
  }
  /// 2^exponent.
  static constexpr SoftExtended Power2(std::int32_t exponent) {
    return FromParts({false, exponent, std::uint64_t{1} << 63});
  }

  constexpr bool IsZero() const { return kind_ == kFinite && significand_ == 0; }
  constexpr bool IsNaN() const { return kind_ == kNaN; }
  constexpr bool IsInfinite() const { return kind_ == kInfinite; }
  /// The sign bit (zeros and infinities have one too).
  constexpr bool IsNegative() const { return negative_; }
  /// REQUIRES: finite and nonzero.
  constexpr ExtendedParts Parts() const { return {negative_, exponent_, significand_}; }
  /// Parts() of a finite nonzero value in one test; false for the others.
  constexpr bool TryParts(ExtendedParts* parts) const {
    if (kind_ != kFinite || significand_ == 0) return false;
    *parts = Parts();
    return true;
  }

  /// Rounded toward zero to a whole number.
  constexpr SoftExtended Trunc() const {
    if (kind_ != kFinite || significand_ == 0 || exponent_ >= 63) return *this;
    if (exponent_ < 0) return Zero(negative_);
    SoftExtended x = *this;
    x.significand_ &= ~((std::uint64_t{1} << (63 - exponent_)) - 1);
    return x;
  }
  /// Rounded toward zero. REQUIRES: |x| < 2^63.
  constexpr std::int64_t ToInt64() const {
    if (kind_ != kFinite || significand_ == 0 || exponent_ < 0) return 0;
    const auto magnitude = static_cast<std::int64_t>(significand_ >> (63 - exponent_));
    return negative_ ? -magnitude : magnitude;
  }

  friend constexpr SoftExtended operator-(SoftExtended a) {
    a.negative_ = !a.negative_;
    return a;
  }
  friend constexpr SoftExtended operator+(const SoftExtended& a, const SoftExtended& b) {
    return Add(a, b, b.negative_);
  }
  friend constexpr SoftExtended operator-(const SoftExtended& a, const SoftExtended& b) {
    return Add(a, b, !b.negative_);
  }
  friend constexpr SoftExtended operator*(const SoftExtended& a, const SoftExtended& b) {
    const bool negative = a.negative_ != b.negative_;
    if (a.kind_ == kNaN || b.kind_ == kNaN) return NaN();
    if (a.kind_ == kInfinite || b.kind_ == kInfinite) {
      if (a.IsZero() || b.IsZero()) return NaN();
      return Infinity(negative);
    }
    if (a.significand_ == 0 || b.significand_ == 0) return Zero(negative);
    const ExtendedWide product = ExtendedWide{a.significand_} * b.significand_;
    return FromParts(RoundToParts(negative, std::int64_t{a.exponent_} + b.exponent_ - 126,
                                  static_cast<std::uint64_t>(product >> 64),
                                  static_cast<std::uint64_t>(product), false));
  }
  friend constexpr SoftExtended operator/(const SoftExtended& a, const SoftExtended& b) {
    const bool negative = a.negative_ != b.negative_;
    if (a.kind_ == kNaN || b.kind_ == kNaN) return NaN();
    if (a.kind_ == kInfinite) return b.kind_ == kInfinite ? NaN() : Infinity(negative);
    if (b.kind_ == kInfinite) return Zero(negative);
    if (b.significand_ == 0) return a.significand_ == 0 ? NaN() : Infinity(negative);
    if (a.significand_ == 0) return Zero(negative);
    // A quotient of exactly 64 bits; the remainder tells the rounding.
    const bool smaller = a.significand_ < b.significand_;
    const ExtendedWide numerator = ExtendedWide{a.significand_} << (smaller ? 64 : 63);
    auto quotient = static_cast<std::uint64_t>(numerator / b.significand_);
    const auto remainder = static_cast<std::uint64_t>(numerator % b.significand_);
    std::int64_t exponent = std::int64_t{a.exponent_} - b.exponent_ - (smaller ? 1 : 0);
    const std::uint64_t rest = b.significand_ - remainder;  // remainder vs half the divisor
    if (remainder > rest || (remainder == rest && (quotient & 1) != 0)) {
      if (++quotient == 0) {
        quotient = std::uint64_t{1} << 63;
        ++exponent;
      }
    }
    if (exponent > kExponentLimit) return Infinity(negative);
    if (exponent < -kExponentLimit) return Zero(negative);
    return FromParts({negative, static_cast<std::int32_t>(exponent), quotient});
  }
  constexpr SoftExtended& operator+=(const SoftExtended& b) { return *this = *this + b; }
  constexpr SoftExtended& operator-=(const SoftExtended& b) { return *this = *this - b; }
  constexpr SoftExtended& operator*=(const SoftExtended& b) { return *this = *this * b; }
  constexpr SoftExtended& operator/=(const SoftExtended& b) { return *this = *this / b; }

  friend constexpr bool operator==(const SoftExtended& a, const SoftExtended& b) {
    return Compare(a, b) == 0;
  }
  friend constexpr bool operator<(const SoftExtended& a, const SoftExtended& b) {
    return Compare(a, b) == -1;
  }
  friend constexpr bool operator>(const SoftExtended& a, const SoftExtended& b) { return b < a; }
  friend constexpr bool operator<=(const SoftExtended& a, const SoftExtended& b) {
    const int c = Compare(a, b);
    return c == -1 || c == 0;
  }
  friend constexpr bool operator>=(const SoftExtended& a, const SoftExtended& b) { return b <= a; }

 private:
  enum Kind : std::uint8_t { kFinite, kInfinite, kNaN };

  static constexpr SoftExtended Zero(bool negative) {
    SoftExtended x;
    x.negative_ = negative;
    return x;
  }

  // a + b with b's sign taken as `b_negative`.
  static constexpr SoftExtended Add(const SoftExtended& a, SoftExtended b, bool b_negative) {
    b.negative_ = b_negative;
    if (a.kind_ != kFinite || b.kind_ != kFinite) {
      if (a.kind_ == kNaN || b.kind_ == kNaN) return NaN();
      if (a.kind_ == kInfinite && b.kind_ == kInfinite)
        return a.negative_ == b.negative_ ? a : NaN();
      return a.kind_ == kInfinite ? a : b;
    }
    if (b.significand_ == 0) {
      if (a.significand_ == 0) return Zero(a.negative_ && b.negative_);
      return a;
    }
    if (a.significand_ == 0) return b;
    // big has the larger magnitude.
    const bool a_bigger = a.exponent_ > b.exponent_ ||
                          (a.exponent_ == b.exponent_ && a.significand_ >= b.significand_);
    const SoftExtended& big = a_bigger ? a : b;
    const SoftExtended& small = a_bigger ? b : a;
    // Both significands at bits 126..63; the smaller one's bits shifted out
    // are kept as one sticky bit at the bottom, far below the rounding.
    const ExtendedWide big_bits = ExtendedWide{big.significand_} << 63;
    ExtendedWide small_bits = ExtendedWide{small.significand_} << 63;
    const std::int64_t distance = std::int64_t{big.exponent_} - small.exponent_;
    if (distance >= 127) {
      small_bits = 1;
    } else if (distance > 0) {
      const bool lost = (small_bits & ((ExtendedWide{1} << distance) - 1)) != 0;
      small_bits = (small_bits >> distance) | (lost ? 1 : 0);
    }
    const ExtendedWide sum =
        big.negative_ == small.negative_ ? big_bits + small_bits : big_bits - small_bits;
    if (sum == 0) return Zero(false);
    return FromParts(RoundToParts(big.negative_, std::int64_t{big.exponent_} - 126,
                                  static_cast<std::uint64_t>(sum >> 64),
                                  static_cast<std::uint64_t>(sum), false));
  }

  // -1, 0 or 1; 2 when either is a NaN.
  static constexpr int Compare(const SoftExtended& a, const SoftExtended& b) {
    if (a.kind_ == kNaN || b.kind_ == kNaN) return 2;
    if (a.IsZero() && b.IsZero()) return 0;
    if (a.negative_ != b.negative_) return a.negative_ ? -1 : 1;
    const int sign = a.negative_ ? -1 : 1;
    const int ka = a.kind_ == kInfinite ? 2 : a.significand_ == 0 ? 0 : 1;
    const int kb = b.kind_ == kInfinite ? 2 : b.significand_ == 0 ? 0 : 1;
    if (ka != kb) return ka < kb ? -sign : sign;
    if (ka != 1) return 0;
    if (a.exponent_ != b.exponent_) return a.exponent_ < b.exponent_ ? -sign : sign;
    if (a.significand_ != b.significand_) return a.significand_ < b.significand_ ? -sign : sign;
    return 0;
  }

  std::uint64_t significand_ = 0;  // 0 for zero, else leading bit set
  std::int32_t exponent_ = 0;
  bool negative_ = false;
  Kind kind_ = kFinite;
};

#if defined(TURNCONV_HAVE_X87_EXTENDED)
/// The x87 extended format through the hardware: the same interface as
/// SoftExtended and, within the x87 range, the same results.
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
#endif

#if defined(TURNCONV_HAVE_X87_EXTENDED) && !defined(TURNCONV_SOFT_EXTENDED)
/// The type of all report arithmetic.
using Extended = HardExtended;
#else
/// The type of all report arithmetic.
using Extended = SoftExtended;
#endif

/// Natural logarithm, correctly rounded: NaN below 0, -infinity at 0.
SoftExtended Ln(SoftExtended x);
/// e^x, correctly rounded.
SoftExtended Exp(SoftExtended x);
#if defined(TURNCONV_HAVE_X87_EXTENDED)
/// Natural logarithm, correctly rounded: NaN below 0, -infinity at 0.
HardExtended Ln(HardExtended x);
/// e^x, correctly rounded.
HardExtended Exp(HardExtended x);
#endif

}  // namespace turnconv

#endif  // TURNCONV_TEXT_EXTENDED_H_
