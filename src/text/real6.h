// The 6-byte real of every stored value and of the map file.
#ifndef TURNCONV_TEXT_REAL6_H_
#define TURNCONV_TEXT_REAL6_H_

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "text/extended.h"

namespace turnconv {

/// A 6-byte real: byte 0 the exponent (bias 129, 0 means zero), bytes 1 to 5
/// a 39-bit fraction, least significant byte first, sign in the top bit of
/// byte 5. The raw bytes are kept as read, so a record written back is
/// unchanged even where a zero exponent leaves other bytes meaningless.
///
/// The six bytes are held in the low 48 bits of one integer, byte 0 lowest:
/// reports hold hundreds of thousands of numbers, and a value read straight
/// after it was stored then stays in a register.
class Real6 {
 public:
  using Bytes = std::array<std::uint8_t, 6>;

  constexpr Real6() = default;

  /// Rounds to 40 significant bits, ties away from zero. Values too small
  /// become 0; values too large (and infinities) saturate to the largest
  /// Real6 of that sign; a NaN becomes 0.
  static Real6 FromExtended(const Extended& value) {
    // Reports hold hundreds of thousands of numbers: a normal value's parts
    // are taken in one test, and the rest is out of line.
    ExtendedParts parts;
    if (!value.TryParts(&parts)) return FromUnusualExtended(value);
    return RoundParts(parts);
  }
  static Real6 FromBytes(const Bytes& bytes) {
    std::uint64_t packed = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) packed |= std::uint64_t{bytes[i]} << (8 * i);
    return Real6(packed);
  }
  /// From the sign, the biased exponent (1 to 255) and the 40-bit
  /// significand with its leading 1, already rounded.
  static Real6 FromParts(bool negative, int biased_exponent, std::uint64_t significand) {
    return Pack(negative, biased_exponent, significand);
  }
  /// A count of half units below 2^40, which a Real6 holds exactly.
  static Real6 FromHalfUnits(std::uint64_t halves) {
    if (halves == 0) return Real6();
    const int width = static_cast<int>(std::bit_width(halves));
    return Pack(false, width + 127, halves << (40 - width));
  }
  /// A double whose value a Real6 holds exactly: 40 significant bits at
  /// most, inside the Real6 range.
  static Real6 FromExactDouble(double value) {
    if (value == 0.0) return Real6();
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    const std::uint64_t significand = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
    return Pack((bits >> 63) != 0, exponent + 129, significand >> 13);
  }
  /// Rounds a normal value's parts (a 64-bit significand with its leading
  /// bit) to 40 significant bits, ties away from zero, as FromExtended
  /// does; too small gives 0, too large the largest Real6 of that sign.
  static Real6 RoundParts(const ExtendedParts& parts) {
    std::uint64_t kept = parts.significand >> 24;  // leading 1 plus 39 fraction bits
    kept += (parts.significand >> 23) & 1;         // first dropped bit set: round away
    const int carry = static_cast<int>(kept >> 40);
    kept >>= carry;
    // 2^e <= |value| < 2^(e+1) has the biased exponent e + 129.
    const std::int64_t biased = std::int64_t{parts.exponent} + 129 + carry;
    if (biased <= 0) return Real6();
    if (biased > 255) return Pack(parts.negative, 255, kFractionMask);
    return Pack(parts.negative, static_cast<int>(biased), kept);
  }

  /// The exact value.
  Extended ToExtended() const {
    if (IsZero()) return Extended();
    return Extended::FromParts({IsNegative(), Exponent() - 129, Significand() << 24});
  }
  /// The exact value as a double (40 bits fit), for drawing and the
  /// double-precision estimates.
  double ToDouble() const {
    if (IsZero()) return 0.0;
    const std::uint64_t bits = static_cast<std::uint64_t>(Exponent() - 129 + 1023) << 52 |
                               (Significand() & kFractionMask) << 13 |
                               std::uint64_t{IsNegative() ? 1u : 0u} << 63;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  /// The six bytes as the low 48 bits of one number, byte 0 lowest, and
  /// back: for reals kept by the ten thousand.
  std::uint64_t Packed() const { return packed_; }
  static Real6 FromPacked(std::uint64_t packed) { return Real6(packed & kPackedMask); }
  Bytes bytes() const {
    Bytes b;
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(packed_ >> (8 * i));
    return b;
  }
  bool IsZero() const { return Exponent() == 0; }
  /// Above zero: a part a ship has, a cargo hold that holds something.
  bool IsPositive() const { return !IsZero() && !IsNegative(); }

  /// The stored exponent byte, the 40-bit significand with its leading 1,
  /// and the sign bit, for conversions that work on the bits.
  int Exponent() const { return static_cast<int>(packed_ & 0xFF); }
  std::uint64_t Significand() const { return ((packed_ >> 8) & kFractionMask) | (kFractionMask + 1); }
  bool IsNegative() const { return (packed_ >> 47) & 1; }

  /// Equal for two reals exactly when they compare equal.
  std::uint64_t Key() const { return IsZero() ? 0 : packed_; }

  /// Equality of values: every zero equals every other zero.
  friend bool operator==(const Real6& a, const Real6& b) {
    if (a.IsZero() || b.IsZero()) return a.IsZero() && b.IsZero();
    return a.packed_ == b.packed_;
  }

 private:
  static constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 39) - 1;
  static constexpr std::uint64_t kPackedMask = (std::uint64_t{1} << 48) - 1;

  constexpr explicit Real6(std::uint64_t packed) : packed_(packed) {}
  /// Zeros, NaNs, infinities and subnormal hardware values.
  static Real6 FromUnusualExtended(const Extended& value);
  /// The exponent byte, the low 39 bits of `fraction` and the sign.
  static Real6 Pack(bool negative, int biased_exponent, std::uint64_t fraction) {
    return Real6(static_cast<std::uint64_t>(biased_exponent & 0xFF) | (fraction & kFractionMask) << 8 |
                 std::uint64_t{negative ? 1u : 0u} << 47);
  }

  std::uint64_t packed_ = 0;
};

/// Shorthand for storing a computed value: rounds to a Real6 and back.
inline Extended Round6(const Extended& value) {
  return Real6::FromExtended(value).ToExtended();
}

}  // namespace turnconv

#endif  // TURNCONV_TEXT_REAL6_H_
