// Report arithmetic must run with a 64-bit significand when the program
// runs, not only when it is compiled: the width of long double is fixed by
// the compiler, but a platform may lower the x87 precision control under
// the program. Positions read from a report would then land on other 6-byte
// reals than those in the map file, and planets would lose their numbers.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "text/numbers.h"
#include "text/real6.h"

namespace turnconv {
namespace {

// Hides a value from the optimiser, so that the arithmetic on it happens at
// run time under the precision control of the running program.
long double AtRunTime(long double x) {
  volatile long double hidden = x;
  return hidden;
}

const Real6::Bytes kOne = {0x81, 0x00, 0x00, 0x00, 0x00, 0x00};
const Real6::Bytes kOneAndUnit = {0x81, 0x01, 0x00, 0x00, 0x00, 0x00};  // 1 + 2^-39

TEST(PrecisionTest, SumsAndQuotientsKeepSixtyFourBits) {
  const long double one = AtRunTime(1.0L);
  const long double tiny = AtRunTime(std::ldexp(1.0L, -63));
  // 2^-63 is the last bit a 64-bit significand holds next to 1.
  EXPECT_EQ((one + tiny) - one, tiny);
  EXPECT_NE(one + tiny, one);

  // 1/3 to 64 bits is 0xAAAAAAAAAAAAAAAB * 2^-65; a 53-bit quotient ends
  // in zeros instead.
  const long double third = one / AtRunTime(3.0L);
  EXPECT_EQ(static_cast<std::uint64_t>(std::ldexp(third, 65)), 0xAAAAAAAAAAAAAAABULL);

  // 10 / 7 has a repeating binary fraction, so every bit counts.
  const long double ten_sevenths = AtRunTime(10.0L) / AtRunTime(7.0L);
  EXPECT_EQ(static_cast<std::uint64_t>(std::ldexp(ten_sevenths, 63)), 0xB6DB6DB6DB6DB6DBULL);
}

// Cube roots of masses are exp(log(a) / 3): the library's long double
// logarithm and exponential must be as exact as the arithmetic (within one
// unit of the 64th bit; a double-precision library is some 2000 units off).
TEST(PrecisionTest, LogarithmAndExponentialKeepSixtyFourBits) {
  const struct {
    const char* what;
    long double value;
    int scale;  // value * 2^scale is the 64-bit significand
    std::uint64_t significand;
  } kCases[] = {
      {"log 2", std::log(AtRunTime(2.0L)), 64, 0xB17217F7D1CF79ACULL},
      {"log 10", std::log(AtRunTime(10.0L)), 62, 0x935D8DDDAAA8AC17ULL},
      {"exp 1", std::exp(AtRunTime(1.0L)), 62, 0xADF85458A2BB4A9BULL},
      {"exp 1/3", std::exp(AtRunTime(1.0L) / AtRunTime(3.0L)), 63, 0xB2A36D8DD1689885ULL},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto got = static_cast<std::uint64_t>(std::ldexp(c.value, c.scale));
    EXPECT_LE(got > c.significand ? got - c.significand : c.significand - got, 1u)
        << std::hex << got;
  }
}

// 1 + 2^-40 lies halfway between the 6-byte reals 1 and 1 + 2^-39 and rounds
// up; a value just below it must round down. Rounded to 53 bits first, the
// value below collapses onto the halfway point and rounds up as well.
TEST(PrecisionTest, StoredRealJustBelowHalfwayRoundsDown) {
  const long double halfway = AtRunTime(1.0L) + AtRunTime(std::ldexp(1.0L, -40));
  const long double below = halfway - AtRunTime(std::ldexp(1.0L, -60));
  EXPECT_EQ(Real6::FromLongDouble(halfway).bytes(), kOneAndUnit);
  EXPECT_EQ(Real6::FromLongDouble(below).bytes(), kOne);
  EXPECT_EQ(Real6::FromLongDouble(-below).bytes(),
            (Real6::Bytes{0x81, 0x00, 0x00, 0x00, 0x00, 0x80}));
}

// The same from report text: 19 significant digits, 7e-19 below halfway.
TEST(PrecisionTest, ReportNumberJustBelowHalfwayRoundsDown) {
  EXPECT_EQ(TextToReal("1.000000000000909494").bytes(), kOne);
  EXPECT_EQ(TextToReal("1.000000000000909495").bytes(), kOneAndUnit);
  EXPECT_EQ(TextToReal("-1000000000000.909494e-12").bytes(),
            (Real6::Bytes{0x81, 0x00, 0x00, 0x00, 0x00, 0x80}));
}

}  // namespace
}  // namespace turnconv
