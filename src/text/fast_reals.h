// Quick routes to the results of reading a report number, of the cube root
// of a mass and of the drive and shield columns. Each works in double
// precision and integers: an estimate fixes the result wherever it lies far
// enough from a boundary of the roundings it stands for; near a boundary (a
// few values in a thousand at most) it gives up, and the caller takes its
// exact step-by-step route.
#ifndef TURNCONV_TEXT_FAST_REALS_H_
#define TURNCONV_TEXT_FAST_REALS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/real6.h"

namespace turnconv {

/// 10^0 to 10^19, every power of ten a 64-bit integer holds.
inline constexpr std::uint64_t kPowersOfTen[] = {
    1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL,
    100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL, 1000000000000ULL,
    10000000000000ULL, 100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL,
    100000000000000000ULL, 1000000000000000000ULL, 10000000000000000000ULL};

/// `digits` times 10^`exponent10`, negated when `negative`, as reading a
/// report number rounds it: to 64 bits (nearest, ties to even), then to a
/// Real6 (ties away from zero). False, leaving `out` alone, near a boundary
/// of either rounding and for digits or exponents outside what it covers.
bool FastDecimalToReal6(std::uint64_t digits, int exponent10, bool negative, Real6* out);

/// TextToReal of a plain decimal: leading blanks, an optional sign, at
/// most 19 digits with at most one point among them. False for any other
/// text (an exponent, a letter, more digits), and near a boundary.
bool FastTextToReal(std::string_view text, Real6* out);

/// RealRoot(a, n) for n = 3.0, the cube root of a mass: exp(ln(a) * (1/3))
/// at 64 bits, rounded to a Real6. Holds for any such route whose 64-bit
/// result lies within 2^-50 of the true cube root, relatively. False for
/// every other n, for an `a` that is not positive, and when the root lies
/// too near the halfway point between two Real6 values.
bool FastRealRoot(Real6 a, Real6 n, Real6* out);

/// The group columns' drive value, speed / 20.0 * mass, each step at 64
/// bits and the result rounded to a Real6. False near a boundary.
bool FastDriveValue(Real6 speed, Real6 mass, Real6* out);

/// The group columns' shield value, shields * root / 3.11, each step at 64
/// bits and the result rounded to a Real6. False near a boundary.
bool FastShieldValue(Real6 shields, Real6 root, Real6* out);

}  // namespace turnconv

#endif  // TURNCONV_TEXT_FAST_REALS_H_
