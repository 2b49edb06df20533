#include "text/fast_reals.h"

#include <bit>
#include <cfloat>
#include <limits>
#include <cmath>
#include <cstring>


// The quick routes rest on doubles that are IEEE 754 binary64 and on every
// operation rounded to one, as written: a build that breaks either would
// give other bytes without a word, so it does not build.
#if defined(__FAST_MATH__)
#error "the report arithmetic needs exact rounding at every step: build without -ffast-math"
#endif
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "the report arithmetic needs doubles evaluated as doubles (FLT_EVAL_METHOD 0)"
#endif
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53,
              "the report arithmetic needs IEEE 754 binary64 doubles");

namespace turnconv {

namespace {

__extension__ typedef unsigned __int128 Wide;

// The bits of a double (std::bit_cast is missing from some standard
// libraries the page is built with).
std::uint64_t BitsOfDouble(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

constexpr int kBias = 129;
constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 39;

// A normal double rounded to a Real6 as a 64-bit value is: the first
// dropped bit set rounds away from zero. False for zeros, subnormals and
// values outside the normal Real6 range, which the exact route takes.
bool RoundDouble(std::uint64_t bits, Real6* out) {
  const int field = static_cast<int>((bits >> 52) & 0x7FF);
  if (field == 0 || field == 0x7FF) return false;
  // The 52 fraction bits below the leading one, at the top of 64.
  const Real6 rounded =
      Real6::RoundParts({(bits >> 63) != 0, field - 1023, bits << 11 | std::uint64_t{1} << 63});
  if (rounded.IsZero() || rounded.Exponent() == 255) return false;
  *out = rounded;
  return true;
}

// `value` stands for an exact result less than `margin` units of its last
// bit away. The 13 bits below a Real6's 40 then decide the rounding unless
// they lie within `margin` units of one half (the exact result could lie
// on either side of the halfway point, or on it). Gives false there, and
// at the ends of the Real6 range.
inline bool RoundEstimate(double value, int margin, Real6* out) {
  const std::uint64_t bits = BitsOfDouble(value);
  // Within `margin` of one half: low + margin lies in 0 to 2 * margin.
  const std::uint64_t low = (bits & 0x1FFF) - 0x1000 + static_cast<std::uint64_t>(margin);
  if (low <= 2 * static_cast<std::uint64_t>(margin)) return false;
  return RoundDouble(bits, out);
}

// A whole number from 1 to 2^64 - 1, exact at 64 bits, rounded to a Real6.
Real6 RoundWhole(std::uint64_t value, bool negative) {
  const int zeros = std::countl_zero(value);
  return Real6::RoundParts({negative, 63 - zeros, value << zeros});
}

// 10^0 to 10^22, exact in double.
constexpr double kDoublePowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

bool FastDecimalToReal6(std::uint64_t digits, int exponent10, bool negative, Real6* out) {
  if (digits == 0) {
    *out = Real6();
    return true;
  }
  if (exponent10 >= 0) {
    // A whole number: exact at 64 bits when it fits in them.
    if (exponent10 > 19) return false;
    const Wide whole = Wide{digits} * kPowersOfTen[exponent10];
    if ((whole >> 64) != 0) return false;
    *out = RoundWhole(static_cast<std::uint64_t>(whole), negative);
    return true;
  }
  // digits / 10^k with both exact in double: one division gives the
  // quotient to within half a unit of its last bit, and the 64-bit
  // quotient lies within 2^-11 of a unit of the exact one.
  if (exponent10 < -22 || (digits >> 53) != 0) return false;
  const double quotient = static_cast<double>(digits) / kDoublePowers[-exponent10];
  return RoundEstimate(negative ? -quotient : quotient, 2, out);
}

bool FastTextToReal(std::string_view text, Real6* out) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && *p == ' ') ++p;
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  const char* const start = p;
  const char* point = nullptr;
  std::uint64_t digits = 0;
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
    if (digit <= 9) {
      digits = digits * 10 + digit;
    } else if (*p == '.' && point == nullptr) {
      point = p;
    } else {
      return false;
    }
  }
  const auto length = static_cast<std::size_t>(end - start);
  if (length == 0 || length - (point != nullptr ? 1 : 0) > 19) return false;
  const int exponent10 = point != nullptr ? -static_cast<int>(end - point - 1) : 0;
  return FastDecimalToReal6(digits, exponent10, negative, out);
}

bool FastRealRoot(Real6 a, Real6 n, Real6* out) {
  const bool cube = n.IsPositive() && n.Exponent() == kBias + 1 &&
                    n.Significand() == 3 * (kLeadingBit >> 1);
  if (!cube || a.IsZero() || a.IsNegative()) return false;
  // A candidate from a double cube root; whatever its accuracy, the test
  // below decides in integers whether it is the rounded root.
  const double estimate = std::cbrt(a.ToDouble());
  const std::uint64_t bits = BitsOfDouble(estimate);
  const std::uint64_t significand = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
  std::uint64_t kept = (significand >> 13) + ((significand >> 12) & 1);
  int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;  // kept * 2^(exponent - 39)
  if (kept >> 40) {
    kept >>= 1;
    ++exponent;
  }
  // The halfway points to the neighbouring Real6 values, in units of a
  // quarter of the candidate's last bit (the one below a power of two lies
  // half as far).
  const std::uint64_t below = 4 * kept - (kept == kLeadingBit ? 1 : 2);
  const std::uint64_t above = 4 * kept + 2;
  const Wide below_cubed = Wide{below} * below * below;  // below 2^126
  const Wide above_cubed = Wide{above} * above * above;
  // a = Significand * 2^(Exponent - 129 - 39), the cubes count units of
  // 2^(3 * (exponent - 41)).
  const int shift = (a.Exponent() - kBias - 39) - 3 * (exponent - 41);
  if (shift < 0 || shift > 86) return false;
  const Wide scaled = Wide{a.Significand()} << shift;
  // The root must lie inside the candidate's rounding interval, 2^-50 away
  // from its ends (a cube 3 * 2^-50 away), so that a 64-bit route to it
  // that is that close rounds to the candidate too.
  if (!(scaled > below_cubed + (below_cubed >> 48) && scaled < above_cubed - (above_cubed >> 48)))
    return false;
  *out = Real6::FromParts(false, exponent + kBias, kept);
  return true;
}

bool FastDriveValue(Real6 speed, Real6 mass, Real6* out) {
  if (speed.IsZero() || mass.IsZero()) {
    *out = Real6();
    return true;
  }
  // Two double roundings, against two at 64 bits: within 4 units apart.
  return RoundEstimate(speed.ToDouble() / 20.0 * mass.ToDouble(), 16, out);
}

bool FastShieldValue(Real6 shields, Real6 root, Real6* out) {
  if (shields.IsZero() || root.IsZero()) {
    *out = Real6();
    return true;
  }
  // Two double roundings and 3.11 at 53 bits, against two roundings and
  // 3.11 at 64 bits: within 8 units apart.
  return RoundEstimate(shields.ToDouble() * root.ToDouble() / 3.11, 16, out);
}

}  // namespace turnconv
