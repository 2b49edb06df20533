// The quick routes to Real6 results against the rules written out step by
// step in integers: every step rounded to 64 bits (to nearest, ties to
// even), the result to a Real6 (ties away from zero).
#include "text/fast_reals.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "text/numbers.h"
#include "text/two_decimals.h"
#include "reference_text.h"

namespace turnconv {
namespace {

__extension__ typedef unsigned __int128 Wide;

// A positive value significand * 2^exponent with a 64-bit significand
// (its top bit set).
struct Exact64 {
  std::uint64_t significand;
  int exponent;
};

// value * 2^exponent, with `sticky` when nonzero bits lie below `value`,
// rounded to 64 bits, ties to even. `value` must be nonzero.
Exact64 Round64(Wide value, int exponent, bool sticky) {
  while ((value >> 66) != 0) {
    sticky = sticky || (value & 1) != 0;
    value >>= 1;
    ++exponent;
  }
  // Two bits more than 64, then the rounding.
  while ((value >> 65) == 0) {
    value <<= 1;
    --exponent;
  }
  const unsigned low = static_cast<unsigned>(value & 3);
  value >>= 2;
  exponent += 2;
  const bool half = (low & 2) != 0;
  const bool above = (low & 1) != 0 || sticky;
  if (half && (above || (value & 1) != 0)) ++value;
  if ((value >> 64) != 0) {
    value >>= 1;
    ++exponent;
  }
  return {static_cast<std::uint64_t>(value), exponent};
}

// numerator / denominator (both below 2^80) rounded to 64 bits.
Exact64 RoundQuotient(Wide numerator, int exponent, Wide denominator) {
  Wide quotient = numerator / denominator;
  Wide rest = numerator % denominator;
  while ((quotient >> 66) == 0) {  // long division, one bit at a time
    rest <<= 1;
    quotient <<= 1;
    if (rest >= denominator) {
      rest -= denominator;
      quotient |= 1;
    }
    --exponent;
  }
  return Round64(quotient, exponent, rest != 0);
}

Exact64 RoundProduct(const Exact64& a, const Exact64& b) {
  return Round64(Wide{a.significand} * b.significand, a.exponent + b.exponent, false);
}

// A 64-bit value rounded to a Real6: the first dropped bit set rounds away
// from zero.
Real6 ToReal6(const Exact64& x, bool negative) {
  std::uint64_t kept = (x.significand >> 24) + ((x.significand >> 23) & 1);
  int biased = x.exponent + 63 + 129;
  if (kept >> 40) {
    kept >>= 1;
    ++biased;
  }
  if (biased < 1 || biased > 255) ADD_FAILURE() << "outside the Real6 range";
  return Real6::FromParts(negative, biased, kept);
}

Wide PowerOfTen(int k) {
  Wide p = 1;
  for (int i = 0; i < k; ++i) p *= 10;
  return p;
}

// What reading digits * 10^exponent10 gives, by the rule.
Real6 DecimalByTheRule(std::uint64_t digits, int exponent10, bool negative) {
  if (digits == 0) return Real6();
  if (exponent10 >= 0) return ToReal6(Round64(Wide{digits} * PowerOfTen(exponent10), 0, false), negative);
  return ToReal6(RoundQuotient(digits, 0, PowerOfTen(-exponent10)), negative);
}

std::string DecimalText(std::uint64_t digits, int exponent10, bool negative) {
  std::string text = std::to_string(digits);
  if (exponent10 < 0) {
    const std::size_t k = static_cast<std::size_t>(-exponent10);
    if (text.size() <= k) text.insert(0, k + 1 - text.size(), '0');
    text.insert(text.size() - k, ".");
  } else if (exponent10 > 0) {
    text += "e" + std::to_string(exponent10);
  }
  return (negative ? "-" : "") + text;
}

std::string Hex(const Real6& r) {
  std::string out;
  for (std::uint8_t b : r.bytes()) {
    out += "0123456789ABCDEF"[b >> 4];
    out += "0123456789ABCDEF"[b & 15];
  }
  return out;
}

// Checks one number both ways: the quick route, when it answers, and the
// whole reading of its text, by the rule. Gives whether the quick route
// answered.
bool CheckDecimal(std::uint64_t digits, int exponent10, bool negative) {
  const std::string text = DecimalText(digits, exponent10, negative);
  SCOPED_TRACE(text);
  const Real6 expected = DecimalByTheRule(digits, exponent10, negative);
  EXPECT_EQ(Hex(TextToReal(text)), Hex(expected));
  Real6 quick;
  if (!FastDecimalToReal6(digits, exponent10, negative, &quick)) return false;
  EXPECT_EQ(Hex(quick), Hex(expected));
  return true;
}

// Halfway points between two Real6 values that are short decimals: the
// 40-bit significand plus a half, scaled by 2^-k, is exact in k decimals.
TEST(FastDecimalTest, HalfwayPointsRoundAwayFromZero) {
  for (const std::uint64_t odd : {(std::uint64_t{1} << 40) + 1, (std::uint64_t{1} << 41) - 1,
                                  std::uint64_t{1594323} << 20 | 1}) {
    for (int k = 0; k < 10; ++k) {  // below 10^19
      // odd / 2^k = odd * 5^k / 10^k.
      std::uint64_t digits = odd;
      for (int i = 0; i < k; ++i) digits *= 5;
      for (const bool negative : {false, true}) {
        CheckDecimal(digits, -k, negative);
        CheckDecimal(digits - 1, -k, negative);  // just below: down
        CheckDecimal(digits + 1, -k, negative);  // just above: up
      }
    }
  }
}

// 19- and 15-digit decimals next to a halfway point, some of which the rounding to
// 64 bits moves onto it (and so away from zero, although the decimal lies
// below it), others not.
TEST(FastDecimalTest, DecimalsNextToHalfwayPoints) {
  std::mt19937_64 random(17);
  int moved_onto = 0;
  for (int i = 0; i < 3000; ++i) {
    // A halfway point h = odd * 2^-shift with h between 10^18 and 10^19
    // decimal units of 10^-k.
    const std::uint64_t odd = (std::uint64_t{1} << 40) | (random() & ((std::uint64_t{1} << 40) - 1)) | 1;
    const int shift = 20 + static_cast<int>(random() % 30);
    // 19 digits, or 15, which the quick route takes.
    const int k = (i % 2 == 0 ? 19 : 15) - static_cast<int>(std::to_string(odd >> shift).size());
    // digits = h * 10^k, rounded down, and its neighbours.
    const Wide scaled = Wide{odd} * PowerOfTen(k);
    const auto digits = static_cast<std::uint64_t>(scaled >> shift);
    for (std::uint64_t d = digits - 2; d <= digits + 2; ++d) {
      CheckDecimal(d, -k, false);
      const Exact64 at64 = RoundQuotient(d, 0, PowerOfTen(k));
      const Exact64 h = Round64(odd, -shift, false);
      if (at64.significand == h.significand && at64.exponent == h.exponent &&
          Wide{d} << shift != scaled)
        ++moved_onto;
    }
  }
  EXPECT_GT(moved_onto, 0);
}

TEST(FastDecimalTest, EdgesOfWhatItCovers) {
  const struct {
    std::uint64_t digits;
    int exponent10;
  } cases[] = {
      {0, 0},  {0, -5}, {1, 0}, {1, -22}, {1, -23}, {9007199254740991, -1},
      {9007199254740992, -1}, {9999999999999999999ULL, 0}, {1844674407370955161ULL, 1},
      {1844674407370955162ULL, 1}, {1, 19}, {1, 20}, {5, -1}, {75, -2}, {123456789, -4},
      {1099511627776, 0}, {1099511627777, 0}, {1099511627779, 0}, {2199023255553, 0},
  };
  for (const auto& c : cases) {
    CheckDecimal(c.digits, c.exponent10, false);
    CheckDecimal(c.digits, c.exponent10, true);
  }
}

TEST(FastTextToRealTest, PlainDecimalsOnly) {
  const struct {
    const char* text;
    bool plain;  // read by the quick route
    std::uint64_t digits;
    int exponent10;
    bool negative;
  } cases[] = {
      {"17.97", true, 1797, -2, false},
      {"  -0.75", true, 75, -2, true},
      {"+.5", true, 5, -1, false},
      {"5.", true, 5, 0, false},
      {".", true, 0, 0, false},
      {"-.", true, 0, 0, false},
      {"1234567890123456789", true, 1234567890123456789ULL, 0, false},
      {"0.000000000000000001", true, 1, -18, false},
      {"12345678901234567890", false, 1234567890123456789ULL, 1, false},
      {"00000000000000000001.5", false, 15, -1, false},
      {"1e3", false, 1, 3, false},
      {"", false, 0, 0, false},
      {"-", false, 0, 0, false},
      {"1.5.2", false, 0, 0, false},
      {"12a", false, 0, 0, false},
      {"\t5", false, 0, 0, false},
      {"5 ", false, 0, 0, false},
      {"--5", false, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Real6 expected = DecimalByTheRule(c.digits, c.exponent10, c.negative);
    Real6 quick;
    EXPECT_EQ(FastTextToReal(c.text, &quick), c.plain);
    if (c.plain) {
      EXPECT_EQ(Hex(quick), Hex(expected));
    }
    EXPECT_EQ(Hex(TextToReal(c.text)), Hex(expected));
  }
}

// A long run: TURNCONV_RANDOM_CASES=100000000 ctest -R FastDecimalTest.
std::uint64_t RandomCases(std::uint64_t usual) {
  const char* wanted = std::getenv("TURNCONV_RANDOM_CASES");
  return wanted != nullptr ? std::strtoull(wanted, nullptr, 10) : usual;
}

TEST(FastDecimalTest, RandomDecimals) {
  std::mt19937_64 random(23);
  const std::uint64_t cases = RandomCases(200000);
  std::uint64_t quick = 0;
  for (std::uint64_t i = 0; i < cases; ++i) {
    // Mostly report-like decimals (up to 8 digits, 0 to 4 decimals), then
    // any digits and exponents.
    std::uint64_t digits = 0;
    int exponent10 = 0;
    if (i % 2 == 0) {
      digits = random() % 100000000;
      exponent10 = -static_cast<int>(random() % 5);
    } else {
      digits = random() >> (random() % 64);
      exponent10 = static_cast<int>(random() % 45) - 26;
    }
    if (CheckDecimal(digits, exponent10, (random() & 1) != 0) && i % 2 == 0) ++quick;
    if (::testing::Test::HasFailure()) return;
  }
  // The quick route answers nearly always for report-like decimals.
  EXPECT_GT(quick, cases / 2 * 99 / 100);
  std::printf("%llu numbers, %llu of the report-like half by the quick route\n", static_cast<unsigned long long>(cases),
              static_cast<unsigned long long>(quick));
}

Real6 RandomReal(std::mt19937_64& random, int lowest_exponent, int highest_exponent) {
  const int biased = 129 + lowest_exponent +
                     static_cast<int>(random() % static_cast<unsigned>(highest_exponent - lowest_exponent + 1));
  return Real6::FromParts(false, biased, (random() >> 24) | (std::uint64_t{1} << 39));
}

const Real6 kThree = Real6::FromParts(false, 130, std::uint64_t{3} << 38);

bool CheckCubeRoot(const Real6& a) {
  SCOPED_TRACE(Hex(a));
  Real6 quick;
  if (!FastRealRoot(a, kThree, &quick)) return false;
  EXPECT_EQ(Hex(quick), Hex(RealRootStepByStep(a, kThree)));
  return true;
}

TEST(FastRealRootTest, CubesAndRootsNextToHalfwayPoints) {
  for (const char* text : {"1", "8", "27", "0.125", "1000", "3.375", "1e30", "2", "10", "0.001"})
    CheckCubeRoot(TextToReal(text));
  // a = h^3 rounded to a Real6, for halfway points h: the root lies next to
  // h, on either side.
  std::mt19937_64 random(29);
  for (int i = 0; i < 2000; ++i) {
    const std::uint64_t odd = (std::uint64_t{1} << 40) | (random() & ((std::uint64_t{1} << 40) - 1)) | 1;
    const Exact64 h = Round64(odd, -41 + static_cast<int>(random() % 20), false);
    const Exact64 cube = RoundProduct(RoundProduct(h, h), h);
    const Real6 a = ToReal6(cube, false);
    CheckCubeRoot(a);
    // The neighbours of a.
    CheckCubeRoot(Real6::FromParts(false, a.Exponent(), a.Significand() + 1));
    CheckCubeRoot(Real6::FromParts(false, a.Exponent(), a.Significand() - 1));
  }
}

TEST(FastRealRootTest, OnlyCubeRootsOfPositiveValues) {
  Real6 quick;
  EXPECT_FALSE(FastRealRoot(Real6(), kThree, &quick));
  EXPECT_FALSE(FastRealRoot(TextToReal("-8"), kThree, &quick));
  EXPECT_FALSE(FastRealRoot(TextToReal("8"), TextToReal("2"), &quick));
  EXPECT_FALSE(FastRealRoot(TextToReal("8"), TextToReal("-3"), &quick));
  EXPECT_TRUE(FastRealRoot(TextToReal("8"), kThree, &quick));
  EXPECT_EQ(quick, TextToReal("2"));
}

TEST(FastRealRootTest, RandomMasses) {
  std::mt19937_64 random(31);
  const std::uint64_t cases = RandomCases(200000) / 4;
  std::uint64_t quick = 0;
  for (std::uint64_t i = 0; i < cases; ++i) {
    const Real6 a = i % 2 == 0 ? RandomReal(random, -10, 20) : RandomReal(random, -128, 126);
    if (CheckCubeRoot(a)) ++quick;
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(quick, cases * 9 / 10);
  std::printf("%llu roots, %llu by the quick route\n", static_cast<unsigned long long>(cases),
              static_cast<unsigned long long>(quick));
}


Exact64 ToExact64(const Real6& x) { return {x.Significand() << 24, x.Exponent() - 129 - 39 - 24}; }

// speed / 20.0 * mass and shields * root / 3.11, by the rule.
Real6 DriveByTheRule(const Real6& speed, const Real6& mass) {
  if (speed.IsZero() || mass.IsZero()) return Real6();
  const Exact64 v = ToExact64(speed);
  const Exact64 per20 = RoundQuotient(v.significand, v.exponent, 20);
  return ToReal6(RoundProduct(per20, ToExact64(mass)), speed.IsNegative() != mass.IsNegative());
}

Real6 ShieldByTheRule(const Real6& shields, const Real6& root) {
  if (shields.IsZero() || root.IsZero()) return Real6();
  const Exact64 product = RoundProduct(ToExact64(shields), ToExact64(root));
  const Exact64 divisor = RoundQuotient(311, 0, 100);  // 3.11 at 64 bits
  return ToReal6(RoundQuotient(product.significand, product.exponent - divisor.exponent,
                               divisor.significand),
                 shields.IsNegative() != root.IsNegative());
}

bool CheckColumns(const Real6& a, const Real6& b) {
  SCOPED_TRACE(Hex(a) + " " + Hex(b));
  Real6 drive;
  Real6 shield;
  const bool quick_drive = FastDriveValue(a, b, &drive);
  const bool quick_shield = FastShieldValue(a, b, &shield);
  if (quick_drive) {
    EXPECT_EQ(Hex(drive), Hex(DriveByTheRule(a, b)));
  }
  if (quick_shield) {
    EXPECT_EQ(Hex(shield), Hex(ShieldByTheRule(a, b)));
  }
  return quick_drive && quick_shield;
}

Real6 Negated(const Real6& x) { return Real6::FromParts(!x.IsNegative(), x.Exponent(), x.Significand()); }

TEST(FastGroupColumnsTest, WorkedValuesAndHalfwayPoints) {
  const char* values[] = {"0", "1", "20", "3.11", "6.22", "40.00", "0.05", "17.97", "1e-30", "1e30", "-8"};
  for (const char* a : values)
    for (const char* b : values) CheckColumns(TextToReal(a), TextToReal(b));
  // Drive values exactly halfway between two Real6 values: speed 5a and
  // mass b, odd a and b whose product has 41 bits, give a * b / 4. Then
  // their neighbours.
  std::mt19937_64 random(37);
  int halfway = 0;
  while (halfway < 3000) {
    const std::uint64_t a = (random() >> 44) | 1;
    const std::uint64_t b = (random() >> 43) | 1;
    if ((a * b) >> 40 != 1) continue;
    ++halfway;
    const Real6 speed = ToReal6(Round64(5 * a, 0, false), false);
    const Real6 mass = ToReal6(Round64(b, static_cast<int>(random() % 20) - 10, false), false);
    CheckColumns(speed, mass);
    CheckColumns(Negated(speed), mass);
    CheckColumns(Real6::FromParts(false, speed.Exponent(), speed.Significand() + 1), mass);
    CheckColumns(Real6::FromParts(false, speed.Exponent(), speed.Significand() - 1), mass);
  }
}

TEST(FastGroupColumnsTest, RandomGroups) {
  std::mt19937_64 random(41);
  const std::uint64_t cases = RandomCases(200000) / 4;
  std::uint64_t quick = 0;
  for (std::uint64_t i = 0; i < cases; ++i) {
    Real6 a = i % 2 == 0 ? RandomReal(random, -3, 10) : RandomReal(random, -60, 60);
    const Real6 b = i % 2 == 0 ? RandomReal(random, -3, 10) : RandomReal(random, -60, 60);
    if (random() & 1) a = Negated(a);
    if (CheckColumns(a, b)) ++quick;
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(quick, cases * 99 / 100);
  std::printf("%llu pairs, %llu by the quick route\n", static_cast<unsigned long long>(cases),
              static_cast<unsigned long long>(quick));
}


// The product's one two-decimal text against the rule stated digit by
// digit, wherever its quick step decides and wherever it leaves the value
// to the exact one.
void CheckTwoDecimals(const Real6& x) {
  SCOPED_TRACE(Hex(x));
  std::string text = "x";
  AppendTwoDecimalText(x, &text);
  EXPECT_EQ(text, "x" + testing::ReferenceRealText(x, 1, 2));
}

TEST(TwoDecimalTextTest, HalfwayHundredthsAndTheirNeighbours) {
  for (const char* text : {"0", "0.125", "2.675", "0.005", "-0.005", "-0.004", "99.999", "1.005",
                           "12.345", "1234.5", "-3", "549755813887.5", "1e12", "1e-30", "0.0049999",
                           "999999999999999999", "1e18", "1000000000000000050", "1e30", "-1.7e38",
                           "123456789012345678901234567890123456"})
    CheckTwoDecimals(TextToReal(text));
  // (2j + 1) / 200, halfway between two hundredths, as stored: exactly
  // halfway only where a Real6 holds it, else next to it.
  for (std::uint64_t j = 0; j < 20000; j += 7) {
    const Real6 x = ToReal6(RoundQuotient(2 * j + 1, 0, 200), false);
    CheckTwoDecimals(x);
    CheckTwoDecimals(Negated(x));
    CheckTwoDecimals(Real6::FromParts(false, x.Exponent(), x.Significand() + 1));
    CheckTwoDecimals(Real6::FromParts(false, x.Exponent(), x.Significand() - 1));
  }
}

// Every length the quick step writes from one word of digits, on both
// sides of where the length changes, and where that word gives way to the
// digits written pair by pair (a million whole units and more).
TEST(TwoDecimalTextTest, EveryLengthOfTheQuickText) {
  std::uint64_t edge = 1;
  for (int digits = 1; digits <= 12; ++digits, edge *= 10) {
    for (const std::uint64_t hundredths : {edge - 1, edge, edge + 1, 5 * edge}) {
      const std::string text =
          std::to_string(hundredths / 100) + "." + std::to_string(100 + hundredths % 100).substr(1);
      const Real6 x = TextToReal(text);
      CheckTwoDecimals(x);
      if (x.IsZero()) continue;
      CheckTwoDecimals(Negated(x));
      CheckTwoDecimals(Real6::FromParts(false, x.Exponent(), x.Significand() + 1));
      CheckTwoDecimals(Real6::FromParts(false, x.Exponent(), x.Significand() - 1));
    }
  }
}

TEST(TwoDecimalTextTest, RandomValues) {
  std::mt19937_64 random(43);
  const std::uint64_t cases = RandomCases(200000) / 4;
  for (std::uint64_t i = 0; i < cases; ++i) {
    // Whole numbers up to the largest Real6 too, past 18 digits.
    Real6 x = i % 2 == 0   ? RandomReal(random, -8, 20)
              : i % 3 == 0 ? RandomReal(random, 30, 127)
                           : RandomReal(random, -128, 60);
    if (random() & 1) x = Negated(x);
    CheckTwoDecimals(x);
    if (::testing::Test::HasFailure()) return;
  }
}


// The half units of a rebuilt ship type's mass, held exactly.
TEST(TwoDecimalTextTest, HalfUnits) {
  std::mt19937_64 random(59);
  const std::uint64_t edges[] = {0, 1, 2, 3, 19, 20, 21, 199, 200, 201,
                                 (std::uint64_t{1} << 32) + 3, (std::uint64_t{1} << 40) - 1};
  for (std::uint64_t i = 0; i < 20000; ++i) {
    const std::uint64_t halves = i < 12 ? edges[i] : random() >> (24 + random() % 40);
    const Real6 value = Real6::FromHalfUnits(halves);
    ASSERT_EQ(Hex(value), Hex(Real6::FromExtended(Extended(halves) / 2))) << halves;
    ASSERT_EQ(TwoDecimalText(value), testing::ReferenceRealText(value, 1, 2)) << halves;
  }
}

}  // namespace
}  // namespace turnconv
