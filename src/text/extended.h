// Report arithmetic: numbers with a 64-bit significand. Sums, differences,
// products and quotients are rounded to nearest, ties to even, as IEEE 754
// rounds them; ln and exp are rounded once from within 2^-116 of the true
// value (see extended.cc). All of it is integer arithmetic: no result
// depends on the processor's floating point, its precision setting or the
// compiler's long double, so every processor gives the same bits.
#ifndef TURNCONV_TEXT_EXTENDED_H_
#define TURNCONV_TEXT_EXTENDED_H_

#include <bit>
#include <concepts>
#include <cstdint>
#include <type_traits>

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

/// The type of all report arithmetic: a 64-bit significand and a wide
/// exponent. Results beyond 2^±kExponentLimit become infinities or zeros
/// (there are no subnormals); infinities and NaNs follow IEEE 754.
class Extended {
 public:
  /// Results with exponents beyond this become infinite or zero.
  static constexpr std::int32_t kExponentLimit = 1 << 20;

  constexpr Extended() = default;
  /// Exact for every integer of up to 64 bits.
  template <std::integral I>
  constexpr Extended(I value) {  // NOLINT: converts like a built-in number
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
  static constexpr Extended FromParts(const ExtendedParts& parts) {
    Extended x;
    x.negative_ = parts.negative;
    if (parts.exponent > kExponentLimit) {
      x.kind_ = kInfinite;
    } else if (parts.exponent >= -kExponentLimit) {
      x.significand_ = parts.significand;
      x.exponent_ = parts.exponent;
    }
    return x;
  }
  static constexpr Extended Infinity(bool negative) {
    Extended x;
    x.kind_ = kInfinite;
    x.negative_ = negative;
    return x;
  }
  static constexpr Extended NaN() {
    Extended x;
    x.kind_ = kNaN;
    return x;
  }
  /// 2^exponent.
  static constexpr Extended Power2(std::int32_t exponent) {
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
  constexpr Extended Trunc() const {
    if (kind_ != kFinite || significand_ == 0 || exponent_ >= 63) return *this;
    if (exponent_ < 0) return Zero(negative_);
    Extended x = *this;
    x.significand_ &= ~((std::uint64_t{1} << (63 - exponent_)) - 1);
    return x;
  }
  /// Rounded toward zero. REQUIRES: |x| < 2^63.
  constexpr std::int64_t ToInt64() const {
    if (kind_ != kFinite || significand_ == 0 || exponent_ < 0) return 0;
    const auto magnitude = static_cast<std::int64_t>(significand_ >> (63 - exponent_));
    return negative_ ? -magnitude : magnitude;
  }

  friend constexpr Extended operator-(Extended a) {
    a.negative_ = !a.negative_;
    return a;
  }
  friend constexpr Extended operator+(const Extended& a, const Extended& b) {
    return Add(a, b, b.negative_);
  }
  friend constexpr Extended operator-(const Extended& a, const Extended& b) {
    return Add(a, b, !b.negative_);
  }
  friend constexpr Extended operator*(const Extended& a, const Extended& b) {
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
  friend constexpr Extended operator/(const Extended& a, const Extended& b) {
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
  constexpr Extended& operator+=(const Extended& b) { return *this = *this + b; }
  constexpr Extended& operator-=(const Extended& b) { return *this = *this - b; }
  constexpr Extended& operator*=(const Extended& b) { return *this = *this * b; }
  constexpr Extended& operator/=(const Extended& b) { return *this = *this / b; }

  friend constexpr bool operator==(const Extended& a, const Extended& b) {
    return Compare(a, b) == 0;
  }
  friend constexpr bool operator<(const Extended& a, const Extended& b) {
    return Compare(a, b) == -1;
  }
  friend constexpr bool operator>(const Extended& a, const Extended& b) { return b < a; }
  friend constexpr bool operator<=(const Extended& a, const Extended& b) {
    const int c = Compare(a, b);
    return c == -1 || c == 0;
  }
  friend constexpr bool operator>=(const Extended& a, const Extended& b) { return b <= a; }

 private:
  enum Kind : std::uint8_t { kFinite, kInfinite, kNaN };

  static constexpr Extended Zero(bool negative) {
    Extended x;
    x.negative_ = negative;
    return x;
  }

  // a + b with b's sign taken as `b_negative`.
  static constexpr Extended Add(const Extended& a, Extended b, bool b_negative) {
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
    const Extended& big = a_bigger ? a : b;
    const Extended& small = a_bigger ? b : a;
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
  static constexpr int Compare(const Extended& a, const Extended& b) {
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

/// Natural logarithm: NaN below 0, -infinity at 0, 0 at 1. Otherwise the
/// nearest 64-bit value, unless the true one lies within 2^-116 of halfway
/// between two (which none of the tested arguments does).
Extended Ln(Extended x);
/// e^x: the nearest 64-bit value, unless the true one lies within 2^-116
/// of halfway between two (which none of the tested arguments does).
Extended Exp(Extended x);

}  // namespace turnconv

#endif  // TURNCONV_TEXT_EXTENDED_H_
