/*
 * Checks the conversions between text, 32-bit integers and the six-byte Real6, mainly with tables
 * of inputs and expected results. FromExtended rounds an Extended into a Real6 and ToExtended
 * widens it again, so layout, rounding and range are compared exactly, without a tolerance.
 * TextToReal then supplies the values for the two-decimal tests, which are held against fixed
 * strings, a reference formatter and printf. The random test starts from a fixed seed, so a
 * failure repeats.
 */
#include "text/numbers.h"
#include "text/two_decimals.h"
#include "reference_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace turnconv {
namespace {

// n * 2^p, exactly.
Extended E(std::int64_t n, int p = 0) { return Extended(n) * Extended::Power2(p); }

// A Real6 as a double, exactly (40 significant bits).
double ToDouble(const Real6& r) {
  if (r.IsZero()) return 0;
  // The leading 1 of the significand sits at bit 39 and the exponent is biased by 129, so both are
  // taken off. For 1 they are 2^39 and 129, which gives 2^39 * 2^-39 = 1.
  const double magnitude = std::ldexp(static_cast<double>(r.Significand()), r.Exponent() - 129 - 39);
  return r.IsNegative() ? -magnitude : magnitude;
}

std::string Hex(const Real6& r) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (std::uint8_t b : r.bytes()) {
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

TEST(Real6Test, ByteLayout) {
  // The first byte is the biased exponent; the last has the sign in its top bit and the highest
  // seven fraction bits below. -3.25 is -1.625 * 2: exponent 129 + 1 = 82 hex, fraction 0.625 *
  // 128 = 50 hex, with the sign D0.
  const struct {
    Extended value;
    const char* bytes;
  } cases[] = {
      {1, "81 00 00 00 00 00"},        {3, "82 00 00 00 00 40"},
      {-2, "82 00 00 00 00 80"},       {1000, "8A 00 00 00 00 7A"},
      {0, "00 00 00 00 00 00"},        {100, "87 00 00 00 00 48"},
      {E(25, -1), "84 00 00 00 00 48"}, {E(-13, -2), "82 00 00 00 00 D0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const Real6 r = Real6::FromExtended(c.value);
    EXPECT_EQ(Hex(r), c.bytes);
    EXPECT_TRUE(r.ToExtended() == c.value);
  }
}

TEST(Real6Test, RoundsTiesAwayFromZeroAndCarries) {
  const Extended ulp = Extended::Power2(-39);
  const auto stored = [](const Extended& x) { return Real6::FromExtended(x).ToExtended(); };
  // Exactly half a unit above 1: rounds up (away from zero), both signs.
  EXPECT_TRUE(stored(1 + ulp / 2) == 1 + ulp);
  EXPECT_TRUE(stored(-(1 + ulp / 2)) == -(1 + ulp));
  // Just below half a unit: down.
  EXPECT_TRUE(stored(1 + ulp / 2 - Extended::Power2(-62)) == 1);
  // All fraction bits set plus a half: carries into the exponent.
  EXPECT_TRUE(stored(2 - ulp / 2) == 2);
}

// An exponent byte of 0 means zero, so 1 to 255 remain: magnitudes run from 2^-128 to just under
// 2^127. Smaller ones become zero, larger ones stop at the largest value with their sign.
TEST(Real6Test, Range) {
  const auto stored = [](const Extended& x) { return Real6::FromExtended(x).ToExtended(); };
  EXPECT_TRUE(stored(Extended::Power2(-128)) == Extended::Power2(-128));
  EXPECT_TRUE(Real6::FromExtended(Extended::Power2(-129)).IsZero());
  const Extended largest = (2 - Extended::Power2(-39)) * Extended::Power2(126);
  EXPECT_TRUE(stored(largest) == largest);
  EXPECT_TRUE(stored(Extended::Power2(997)) == largest);  // saturates
  EXPECT_TRUE(stored(-Extended::Power2(997)) == -largest);
  EXPECT_TRUE(stored(Extended::Infinity(false)) == largest);
  EXPECT_TRUE(Real6::FromExtended(Extended::NaN()).IsZero());
}

TEST(Real6Test, ZeroWithLeftoverBytesEqualsZero) {
  const Real6 odd = Real6::FromBytes({0, 1, 2, 3, 4, 0x85});
  // Equality goes by value: an exponent byte of 0 makes the number zero whatever the other five
  // bytes hold.
  EXPECT_EQ(odd, Real6());
  EXPECT_TRUE(odd.ToExtended() == 0);
  EXPECT_EQ(odd.bytes()[5], 0x85);  // kept for writing back
}

TEST(TextToIntTest, Grammar) {
  // Text that breaks the grammar or the range yields 0, which a caller cannot tell from a real
  // zero. Hex digits fill the 32-bit pattern, so $FFFFFFFF is -1, while decimals must fit the
  // signed range.
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"42", 42},           {"-17", -17},        {"+5", 5},          {" 8", 8},
      {"8 ", 0},            {"$1F", 31},         {"$1f", 31},        {"-$1F", -31},
      {"$FFFFFFFF", -1},    {"$0000000001", 1},  {"$100000000", 0},  {"12a", 0},
      {"", 0},              {"-", 0},            {"$", 0},           {"\t8", 0},
      {"2147483647", 2147483647},                {"2147483648", 0},
      {"-2147483648", -2147483647 - 1},          {"-2147483649", 0}, {"1.5", 0},
      {"00012", 12},        {"+-1", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToInt(c.text), c.value);
  }
}

TEST(IntToTextTest, PlainAndPadded) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(IntToTextPadded(7, 3, '0'), "007");
  EXPECT_EQ(IntToTextPadded(12, 3, '0'), "012");
  EXPECT_EQ(IntToTextPadded(1234, 3, '0'), "1234");
  // The minus counts towards the width and the fill goes in front of it.
  EXPECT_EQ(IntToTextPadded(-5, 3, '0'), "0-5");
}

TEST(TextToRealTest, Grammar) {
  // Values out of range give zero here, where FromExtended would stop at its largest value: 1e39
  // exceeds 2^127, about 1.7e38. The exponent may be hex, so 1E$A is 10^10.
  const struct {
    const char* text;
    Extended value;
  } cases[] = {
      {"12.5", E(25, -1)}, {"-0.75", E(-3, -2)}, {".5", E(1, -1)}, {"5.", 5},
      {"1e3", 1000},       {"2.5E-1", E(1, -2)}, {"  7", 7},       {"+3", 3},
      {"1E$A", 10000000000}, {"-.e5", 0},
      {".", 0},     {"abc", 0},     {"1.0e", 0}, {"1.5.2", 0},
      {"", 0},      {"-", 0},       {"1 ", 0},   {"\t1", 0},
      {"e5", 0},    {"1e4999", 0},  {"1e39", 0}, {"1e-39", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToReal(c.text), Real6::FromExtended(c.value));
  }
}

TEST(TextToRealTest, SameValueSameBits) {
  EXPECT_EQ(TextToReal("10").bytes(), TextToReal("10.0").bytes());
  EXPECT_EQ(TextToReal("0.1").bytes(), TextToReal("1e-1").bytes());
  EXPECT_GT(ToDouble(TextToReal("1.7e38")), 1.6e38);
}

TEST(TwoDecimalTextTest, Table) {
  // Rounding works on the stored 40-bit value, with ties away from zero. 2.675 is stored slightly
  // low and shows 2.67, 12.345 slightly high and shows 12.35; 0.125 is exact, and its tie becomes
  // 0.13. 1e30 shows 18 significant digits and then zeros.
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"0", "0.00"},          {"0.5", "0.50"},       {"12.345", "12.35"},
      {"-3", "-3.00"},        {"1234.5", "1234.50"}, {"0.125", "0.13"},
      {"2.5", "2.50"},        {"-0.005", "-0.01"},   {"-0.004", "-0.00"},
      {"99.999", "100.00"},   {"2.675", "2.67"},     {"9.996", "10.00"},
      {"12.3456", "12.35"},   {"0.999", "1.00"},     {"1e30", "999999999999534742000000000000.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TwoDecimalText(TextToReal(c.text)), c.shown);
    EXPECT_EQ(testing::ReferenceRealText(TextToReal(c.text), 1, 2), c.shown);
  }
}

TEST(TwoDecimalTextTest, AppendedAndWrittenFormsAreTheReferenceText) {
  for (const char* text : {"0", "-0.004", "0.005", "12.345", "-7.5", "999999999999999999",
                           "1e18", "3e30", "-1e-30", "123456789.125"}) {
    SCOPED_TRACE(text);
    const Real6 x = TextToReal(text);
    std::string out = "x";
    AppendTwoDecimalText(x, &out);
    EXPECT_EQ(out, "x" + testing::ReferenceRealText(x, 1, 2));
    char chars[kLongestTwoDecimalText];
    EXPECT_EQ(std::string(chars, TwoDecimalChars(x, chars)), TwoDecimalText(x));
  }
}

// The reference's other forms, which the tests use.
TEST(ReferenceRealTextTest, WidthAndOtherDecimals) {
  EXPECT_EQ(testing::ReferenceRealText(TextToReal("2.5"), 8, 2), "    2.50");
  EXPECT_EQ(testing::ReferenceRealText(TextToReal("2.5"), 0, 0), "3");
  EXPECT_EQ(testing::ReferenceRealText(TextToReal("-2.5"), 1, 0), "-3");
  EXPECT_EQ(testing::ReferenceRealText(TextToReal("0.5"), 1, 3), "0.500");
  EXPECT_EQ(testing::ReferenceRealText(Real6::FromExtended(Extended::Power2(-128)), 1, 2), "0.00");
}

TEST(TwoDecimalTextTest, AgreesWithPrintfOnRandomValues) {
  std::mt19937_64 gen(42);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-20, 40);
  for (int i = 0; i < 2000; ++i) {
    // The magnitude stays within 2^40, about 1.1e12, so 13 digits and two decimals fit in the 18
    // digits that the text carries.
    const auto scaled = static_cast<std::int64_t>(std::ldexp(mantissa(gen), 53));
    const Real6 r = Real6::FromExtended(E(scaled, exponent(gen) - 53));
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.6f", std::fabs(ToDouble(r)));
    // Far from a rounding edge, the two decimals agree with printf's.
    const std::string six = buf;
    const std::string tail = six.substr(six.size() - 4);
    // The tail holds decimals three to six. At 49 or 50 the value is close to a half, where the
    // rules may part: 0.125 shows 0.13 here, but 0.12 from a printf that rounds ties to even.
    if (tail.substr(0, 2) == "49" || tail.substr(0, 2) == "50") continue;
    std::snprintf(buf, sizeof buf, "%.2f", std::fabs(ToDouble(r)));
    std::string expected = (ToDouble(r) < 0 ? "-" : "") + std::string(buf);
    EXPECT_EQ(TwoDecimalText(r), expected) << ToDouble(r);
  }
}

TEST(RealRootTest, CubeRoots) {
  EXPECT_EQ(RealRoot(TextToReal("27"), TextToReal("3")), TextToReal("3"));
  EXPECT_EQ(testing::ReferenceRealText(RealRoot(TextToReal("10"), TextToReal("3")), 1, 5), "2.15443");
  EXPECT_TRUE(RealRoot(Real6(), TextToReal("3")).IsZero());
  // A negative first argument yields zero, even with the odd degree 3.
  EXPECT_TRUE(RealRoot(TextToReal("-8"), TextToReal("3")).IsZero());
}

}  // namespace
}  // namespace turnconv
