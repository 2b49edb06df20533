// The report arithmetic's rounding, special values, conversions and its
// own ln and exp; on x86 the same cases run on the x87 hardware as well, a
// second reference for the four operations.
#include "text/extended.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "x87_extended.h"

namespace turnconv {
namespace {

// Typed tests that compare arithmetic results bit by bit instead of within a tolerance. Operands
// and expected values are built from integers, powers of two (P2) or a raw sign, exponent and
// significand (Make), and Same compares them and prints both on a mismatch. The tables evaluate
// their expressions while being initialised; a loop then checks each row with its name in the
// trace. Each test body is instantiated once per type in Types, so a new case must hold for both
// implementations where the hardware one is built.
template <typename T>
class ExtendedTest : public ::testing::Test {};

#if defined(TURNCONV_HAVE_X87_EXTENDED)
using Types = ::testing::Types<Extended, HardExtended>;
#else
using Types = ::testing::Types<Extended>;
#endif
// Types has to be defined before this, and this has to precede the first TYPED_TEST, which takes
// its TypeParam from the list.
TYPED_TEST_SUITE(ExtendedTest, Types);

// The leading significand bit, which is stored explicitly: with exponent 0 it alone is the value
// 1.
constexpr std::uint64_t kLead = std::uint64_t{1} << 63;

// T appears only in the return type, so callers must name it, as in P2<T>(-63), the last bit of 1.
template <typename T>
T P2(int e) {
  return T::Power2(e);
}

// The value is significand * 2^(exponent - 63), so exponent is that of the top bit. All ones with
// exponent -1 is (2^64 - 1) * 2^-64 = 1 - 2^-64, the neighbour just below 1.
template <typename T>
T Make(std::uint64_t significand, int exponent, bool negative = false) {
  return T::FromParts({negative, exponent, significand});
}

// Equal as bits: same sign, exponent and significand (or both zero with the
// same sign).
template <typename T>
::testing::AssertionResult Same(const T& got, const T& want) {
  // operator== would not do here: it is false for two NaNs and true for +0 and -0. Two NaNs count
  // as the same whatever their sign or payload; a single one falls through to the failure.
  if (got.IsNaN() || want.IsNaN()) {
    if (got.IsNaN() && want.IsNaN()) return ::testing::AssertionSuccess();
  } else if (got.IsZero() || want.IsZero() || got.IsInfinite() || want.IsInfinite()) {
    // Zeros and infinities are matched by kind and sign, so Parts() is only asked of finite
    // nonzero values.
    if (got.IsZero() == want.IsZero() && got.IsInfinite() == want.IsInfinite() &&
        got.IsNegative() == want.IsNegative())
      return ::testing::AssertionSuccess();
  } else {
    const ExtendedParts g = got.Parts(), w = want.Parts();
    if (g.negative == w.negative && g.exponent == w.exponent && g.significand == w.significand)
      return ::testing::AssertionSuccess();
  }
  const auto show = [](const T& x) -> std::string {
    if (x.IsNaN()) return "nan";
    if (x.IsInfinite()) return x.IsNegative() ? "-inf" : "inf";
    if (x.IsZero()) return x.IsNegative() ? "-0" : "0";
    const ExtendedParts p = x.Parts();
    char text[64];
    // Scaled as a whole number times a power of two, so 1 prints as 8000000000000000*2^-63 and a
    // last-bit error shows in the last hex digit.
    std::snprintf(text, sizeof text, "%s%016llx*2^%d", p.negative ? "-" : "",
                  static_cast<unsigned long long>(p.significand), p.exponent - 63);
    return text;
  };
  return ::testing::AssertionFailure() << show(got) << " instead of " << show(want);
}

TYPED_TEST(ExtendedTest, SumsRoundToNearestEven) {
  using T = TypeParam;
  const T one = 1;
  // The unit just above 1 is 2^-63, so 2^-64 is the tie. 1 has an even last bit and keeps it; 1 +
  // 2^-63 has an odd one and moves up to 1 + 2^-62. In the third case the parentheses matter:
  // 2^-64 + 2^-100 is exact, whereas adding the two to 1 in turn would lose each of them.
  const struct {
    const char* what;
    T got, want;
  } cases[] = {
      {"half a unit above 1 ties to 1", one + P2<T>(-64), one},
      {"half a unit above 1 + 2^-63 ties up", (one + P2<T>(-63)) + P2<T>(-64), one + P2<T>(-62)},
      {"just over half a unit rounds up", one + (P2<T>(-64) + P2<T>(-100)), one + P2<T>(-63)},
      {"far below the last bit", one + P2<T>(-200), one},
      {"below 1 the unit is 2^-64", one - P2<T>(-64), Make<T>(~std::uint64_t{0}, -1)},
      {"half a unit below 1 ties to 1", one - P2<T>(-65), one},
      {"all ones plus one carries", Make<T>(~std::uint64_t{0}, 0) + P2<T>(-63), T(2)},
      {"cancellation is exact", (one + P2<T>(-63)) - one, P2<T>(-63)},
      {"x - x is +0", T(5) - T(5), T()},
      {"-0 + -0 is -0", -T() + -T(), -T()},
      {"+0 + -0 is +0", T() + -T(), T()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(Same(c.got, c.want));
  }
}

TYPED_TEST(ExtendedTest, ProductsAndQuotientsRoundToNearestEven) {
  using T = TypeParam;
  // (2^32 + 1)^2 = 2^64 + 2^33 + 1: 65 bits, the last one a tie that goes
  // to the even neighbour.
  const T a = T(std::uint64_t{1} << 32) + T(1);
  // For quotients the remainder decides. 1/3 has the significand 2^65 / 3, which leaves 2/3 of a
  // unit, so ...AAAA goes up to ...AAAB; 10/7 leaves 3/7 of a unit and stays down.
  const struct {
    const char* what;
    T got, want;
  } cases[] = {
      {"(2^32 + 1)^2", a * a, T(std::uint64_t{1} << 32) * T(std::uint64_t{1} << 32) +
                                   T(std::uint64_t{1} << 33)},
      // (2^64 - 1) * 3 = 2^65 + 2^64 - 3: 66 bits, the dropped 01 rounds down.
      {"all ones times 3", T(~std::uint64_t{0}) * T(3), Make<T>(kLead | (~std::uint64_t{0} >> 2), 65)},
      // (2^63 + 1) * 3 = 2^64 + 2^63 + 3: a tie, up to the even neighbour.
      {"tie up", T(kLead + 1) * T(3), Make<T>(0xC000000000000002ULL, 64)},
      // (2^63 + 3) * 3 = 2^64 + 2^63 + 9: a tie, down to the even neighbour.
      {"tie down", T(kLead + 3) * T(3), Make<T>(0xC000000000000004ULL, 64)},
      {"1 / 3", T(1) / T(3), Make<T>(0xAAAAAAAAAAAAAAABULL, -2)},
      {"2 / 3", T(2) / T(3), Make<T>(0xAAAAAAAAAAAAAAABULL, -1)},
      {"10 / 7", T(10) / T(7), Make<T>(0xB6DB6DB6DB6DB6DBULL, 0)},
      {"exact quotient", T(1000) / T(8), T(125)},
      {"311 / 100 is the nearest to 3.11", T(311) / T(100), Make<T>(0xC70A3D70A3D70A3DULL, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(Same(c.got, c.want));
  }
}

TYPED_TEST(ExtendedTest, SpecialValues) {
  using T = TypeParam;
  const T inf = T::Infinity(false);
  EXPECT_TRUE(Same(T(1) / T(), inf));
  EXPECT_TRUE(Same(T(-1) / T(), -inf));
  EXPECT_TRUE((T() / T()).IsNaN());
  EXPECT_TRUE((inf - inf).IsNaN());
  EXPECT_TRUE((inf * T()).IsNaN());
  EXPECT_TRUE(Same(inf + T(1), inf));
  EXPECT_TRUE(Same(T(1) / inf, T()));
  // A zero product still takes its sign from the operands; Same sees it, == would not.
  EXPECT_TRUE(Same(T(-1) * T(), -T()));
  const T nan = T::NaN();
  EXPECT_FALSE(nan == nan);
  // NaN is unordered, so every comparison must be false; <= cannot be written as the negation of
  // >.
  EXPECT_FALSE(nan < T(1) || nan > T(1) || nan <= T(1) || nan >= T(1));
  EXPECT_TRUE(T() == -T());
  EXPECT_TRUE(-inf < T(-1) && T(1) < inf);
  EXPECT_TRUE(T(-3) < T(-2) && T(2) < T(3) && T(-1) < T(1));
  // Exponents must be compared as signed or biased numbers: a larger magnitude of a negative
  // exponent means a smaller value.
  EXPECT_TRUE(P2<T>(-1000) < P2<T>(-999));
}

TYPED_TEST(ExtendedTest, Integers) {
  using T = TypeParam;
  // The list stops one above the minimum; the minimum itself is checked below, by its conversion
  // from an integer only.
  const std::int64_t cases[] = {0, 1, -1, 3, 1000, -123456789,
                                std::numeric_limits<std::int64_t>::max(),
                                std::numeric_limits<std::int64_t>::min() + 1};
  for (const std::int64_t n : cases) {
    SCOPED_TRACE(n);
    EXPECT_EQ(T(n).ToInt64(), n);
  }
  // The magnitude 2^63 does not fit in an int64, so the conversion cannot simply negate its
  // argument.
  EXPECT_TRUE(Same(T(std::numeric_limits<std::int64_t>::min()), -P2<T>(63)));
  // All 64 bits must survive; taken as signed, the same pattern would be -1.
  EXPECT_TRUE(Same(T(~std::uint64_t{0}), Make<T>(~std::uint64_t{0}, 63)));
  EXPECT_EQ((T(7) / T(2)).ToInt64(), 3);
  // -3.5 goes toward zero, to -3, where rounding down would give -4.
  EXPECT_EQ((T(-7) / T(2)).ToInt64(), -3);
  EXPECT_TRUE(Same((T(-7) / T(2)).Trunc(), T(-3)));
  EXPECT_TRUE(Same((T(1) / T(3)).Trunc(), T()));
  // 2^80 has no fraction bits and lies outside int64, so Trunc cannot go by way of ToInt64.
  EXPECT_TRUE(Same(P2<T>(80).Trunc(), P2<T>(80)));
}

// Values the C library's functions are not obliged to round right; these
// are correctly rounded (checked against GNU MPFR).
TYPED_TEST(ExtendedTest, LnAndExp) {
  using T = TypeParam;
  // ln(1 + 2^-63) is about 2^-63 - 2^-127, one unit below 2^-63 since the unit there is 2^-127,
  // hence all ones. The last two cases leave the exponent range: 40000 / ln 2 is about 57707, far
  // past the 2^16384 where the x87 format ends.
  const struct {
    const char* what;
    T got, want;
  } cases[] = {
      {"ln 1", Ln(T(1)), T()},
      {"ln 2", Ln(T(2)), Make<T>(0xB17217F7D1CF79ACULL, -1)},
      {"ln 27", Ln(T(27)), Make<T>(0xD2EEFDC01C247F19ULL, 1)},
      // 1 - 2^-63: -(2^-63 + 2^-127 + ...) lies just above a tie.
      {"ln(1 - 2^-63)", Ln(T(1) - P2<T>(-63)), Make<T>(kLead + 1, -63, true)},
      {"ln(1 + 2^-63)", Ln(T(1) + P2<T>(-63)), Make<T>(~std::uint64_t{0}, -64)},
      {"ln 0", Ln(T()), -T::Infinity(false)},
      {"exp 0", Exp(T()), T(1)},
      {"exp 1", Exp(T(1)), Make<T>(0xADF85458A2BB4A9BULL, 1)},
      // 1 + 2^-64 + 2^-129: just above a tie, so up.
      {"exp 2^-64", Exp(P2<T>(-64)), T(1) + P2<T>(-63)},
      // 1 - 2^-65 + 2^-131: just above the tie between 1 - 2^-64 and 1.
      {"exp -2^-65", Exp(-P2<T>(-65)), T(1)},
      {"exp -2^-64", Exp(-P2<T>(-64)), Make<T>(~std::uint64_t{0}, -1)},
      {"exp 2^-66", Exp(P2<T>(-66)), T(1)},
      // ln 27 and 1/3 are rounded first: one unit above 3 at 64 bits.
      {"exp(ln 27 * (1/3))", Exp(Ln(T(27)) * (T(1) / T(3))), Make<T>(kLead | (kLead >> 1) | 1, 1)},
      {"exp 40000", Exp(T(40000)), T::Infinity(false)},
      {"exp -40000", Exp(T(-40000)), T()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(Same(c.got, c.want));
  }
  // Below zero there is no real logarithm, so the result is NaN, unlike the -inf expected for ln
  // 0.
  EXPECT_TRUE(Ln(T(-1)).IsNaN());
}

}  // namespace
}  // namespace turnconv
