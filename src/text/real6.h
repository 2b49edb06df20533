// The 6-byte real of every stored value and of the map file.
#ifndef TURNCONV_TEXT_REAL6_H_
#define TURNCONV_TEXT_REAL6_H_

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

namespace turnconv {

static_assert(std::numeric_limits<long double>::digits >= 64,
              "report arithmetic needs a 64-bit significand");

// The x87 extended format: a 64-bit significand with its leading bit, then
// 15 bits of exponent (bias 16383) and the sign.
inline constexpr bool kX87LongDouble =
#if defined(__x86_64__) || defined(__i386__)
    std::numeric_limits<long double>::digits == 64 &&
    std::numeric_limits<long double>::max_exponent == 16384;
#else
    false;
#endif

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
  static Real6 FromLongDouble(long double value) {
    if constexpr (kX87LongDouble) {
      // Reports hold hundreds of thousands of numbers: a normal value's
      // significand and exponent are read straight from its bytes.
      std::uint64_t bits = 0;
      std::uint16_t sign_exponent = 0;
      std::memcpy(&bits, &value, sizeof bits);
      std::memcpy(&sign_exponent, reinterpret_cast<const unsigned char*>(&value) + 8,
                  sizeof sign_exponent);
      // Biased Real6 exponent before rounding: 2^e <= |value| < 2^(e+1)
      // has e + 129.
      const int biased = (sign_exponent & 0x7FFF) - 16383 + 129;
      if (biased >= 1 && biased <= 254 && (bits >> 63) != 0) {
        std::uint64_t kept = bits >> 24;  // leading 1 plus 39 fraction bits
        kept += (bits >> 23) & 1;         // first dropped bit set: round away
        const int carry = static_cast<int>(kept >> 40);
        kept >>= carry;
        return Pack((sign_exponent >> 15) != 0, biased + carry, kept);
      }
    }
    return FromUnusualLongDouble(value);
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

  long double Value() const {
    if (IsZero()) return 0.0L;
    const long double magnitude =
        static_cast<long double>(static_cast<std::int64_t>(Significand())) * Scale(Exponent());
    return IsNegative() ? -magnitude : magnitude;
  }
  Bytes bytes() const {
    Bytes b;
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(packed_ >> (8 * i));
    return b;
  }
  bool IsZero() const { return Exponent() == 0; }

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

  constexpr explicit Real6(std::uint64_t packed) : packed_(packed) {}
  /// The exponent byte, the low 39 bits of `fraction` and the sign.
  static Real6 Pack(bool negative, int biased_exponent, std::uint64_t fraction) {
    return Real6(static_cast<std::uint64_t>(biased_exponent & 0xFF) | (fraction & kFractionMask) << 8 |
                 std::uint64_t{negative ? 1u : 0u} << 47);
  }
  /// Every value the fast path above leaves: zeros, NaNs, infinities,
  /// values at the ends of the range or beyond it, and any value where
  /// long double is not the x87 format.
  static Real6 FromUnusualLongDouble(long double value);
  /// 2^(e - 129 - 39): a stored value is its significand times this.
  static long double Scale(int exponent) { return kScale.power[exponent]; }

  struct ScaleTable {
    long double power[256];
    constexpr ScaleTable() : power() {
      for (int e = 0; e < 256; ++e) {
        long double p = 1.0L;
        for (int k = e - 129 - 39; k > 0; --k) p *= 2.0L;
        for (int k = e - 129 - 39; k < 0; ++k) p /= 2.0L;
        power[e] = p;
      }
    }
  };
  static const ScaleTable kScale;

  std::uint64_t packed_ = 0;
};

/// Shorthand for storing a computed value: rounds to a Real6 and back.
inline long double Round6(long double value) {
  return Real6::FromLongDouble(value).Value();
}

}  // namespace turnconv

#endif  // TURNCONV_TEXT_REAL6_H_
