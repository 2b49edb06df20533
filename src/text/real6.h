// The 6-byte real of every stored value and of the map file.
#ifndef TURNCONV_TEXT_REAL6_H_
#define TURNCONV_TEXT_REAL6_H_

#include <array>
#include <cstdint>
#include <limits>

namespace turnconv {

static_assert(std::numeric_limits<long double>::digits >= 64,
              "report arithmetic needs a 64-bit significand");

/// A 6-byte real: byte 0 the exponent (bias 129, 0 means zero), bytes 1 to 5
/// a 39-bit fraction, least significant byte first, sign in the top bit of
/// byte 5. The raw bytes are kept as read, so a record written back is
/// unchanged even where a zero exponent leaves other bytes meaningless.
class Real6 {
 public:
  using Bytes = std::array<std::uint8_t, 6>;

  constexpr Real6() : bytes_{} {}

  /// Rounds to 40 significant bits, ties away from zero. Values too small
  /// become 0; values too large (and infinities) saturate to the largest
  /// Real6 of that sign; a NaN becomes 0.
  static Real6 FromLongDouble(long double value);
  static Real6 FromBytes(const Bytes& bytes) {
    Real6 r;
    r.bytes_ = bytes;
    return r;
  }

  long double Value() const;
  const Bytes& bytes() const { return bytes_; }
  bool IsZero() const { return bytes_[0] == 0; }

  /// Equality of values: every zero equals every other zero.
  friend bool operator==(const Real6& a, const Real6& b) {
    if (a.IsZero() || b.IsZero()) return a.IsZero() && b.IsZero();
    return a.bytes_ == b.bytes_;
  }

 private:
  Bytes bytes_;
};

/// Shorthand for storing a computed value: rounds to a Real6 and back.
inline long double Round6(long double value) {
  return Real6::FromLongDouble(value).Value();
}

}  // namespace turnconv

#endif  // TURNCONV_TEXT_REAL6_H_
