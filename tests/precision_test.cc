// Report arithmetic must run with a 64-bit significand when the program
// runs, not only when it is compiled, whatever the floating-point settings
// it runs under. Positions read from a report would otherwise land on other
// 6-byte reals than those in the map file, and planets would lose their
// numbers.
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "text/numbers.h"
#include "text/real6.h"
#include "x87_extended.h"

namespace turnconv {
namespace {

// Hides a value from the optimiser, so that the arithmetic on it happens at
// run time.
volatile int g_one = 1;
Extended AtRunTime(const Extended& x) { return x * Extended(g_one); }

// The 64-bit significand of a finite nonzero value.
std::uint64_t Significand(const Extended& x) { return x.Parts().significand; }

const Real6::Bytes kOne = {0x81, 0x00, 0x00, 0x00, 0x00, 0x00};
const Real6::Bytes kOneAndUnit = {0x81, 0x01, 0x00, 0x00, 0x00, 0x00};  // 1 + 2^-39

TEST(PrecisionTest, SumsAndQuotientsKeepSixtyFourBits) {
  const Extended one = AtRunTime(1);
  const Extended tiny = AtRunTime(Extended::Power2(-63));
  // 2^-63 is the last bit a 64-bit significand holds next to 1.
  EXPECT_TRUE((one + tiny) - one == tiny);
  EXPECT_FALSE(one + tiny == one);

  // 1/3 to 64 bits is 0xAAAAAAAAAAAAAAAB * 2^-65; a 53-bit quotient ends
  // in zeros instead.
  EXPECT_EQ(Significand(one / AtRunTime(3)), 0xAAAAAAAAAAAAAAABULL);

  // 10 / 7 has a repeating binary fraction, so every bit counts.
  EXPECT_EQ(Significand(AtRunTime(10) / AtRunTime(7)), 0xB6DB6DB6DB6DB6DBULL);
}

// Cube roots of masses are exp(ln(a) * (1/3)); for these arguments ln and
// exp give the nearest 64-bit values (GNU MPFR's).
TEST(PrecisionTest, LogarithmAndExponentialKeepSixtyFourBits) {
  const struct {
    const char* what;
    Extended value;
    std::uint64_t significand;
  } kCases[] = {
      {"ln 2", Ln(AtRunTime(2)), 0xB17217F7D1CF79ACULL},
      {"ln 10", Ln(AtRunTime(10)), 0x935D8DDDAAA8AC17ULL},
      {"exp 1", Exp(AtRunTime(1)), 0xADF85458A2BB4A9BULL},
      {"exp 1/3", Exp(AtRunTime(1) / AtRunTime(3)), 0xB2A36D8DD1689885ULL},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Significand(c.value), c.significand) << std::hex << Significand(c.value);
  }
}

// 1 + 2^-40 lies halfway between the 6-byte reals 1 and 1 + 2^-39 and rounds
// up; a value just below it must round down. Rounded to 53 bits first, the
// value below collapses onto the halfway point and rounds up as well.
TEST(PrecisionTest, StoredRealJustBelowHalfwayRoundsDown) {
  const Extended halfway = AtRunTime(1) + AtRunTime(Extended::Power2(-40));
  const Extended below = halfway - AtRunTime(Extended::Power2(-60));
  EXPECT_EQ(Real6::FromExtended(halfway).bytes(), kOneAndUnit);
  EXPECT_EQ(Real6::FromExtended(below).bytes(), kOne);
  EXPECT_EQ(Real6::FromExtended(-below).bytes(),
            (Real6::Bytes{0x81, 0x00, 0x00, 0x00, 0x00, 0x80}));
}

// The same from report text: 19 significant digits, 7e-19 below halfway.
TEST(PrecisionTest, ReportNumberJustBelowHalfwayRoundsDown) {
  EXPECT_EQ(TextToReal("1.000000000000909494").bytes(), kOne);
  EXPECT_EQ(TextToReal("1.000000000000909495").bytes(), kOneAndUnit);
  EXPECT_EQ(TextToReal("-1000000000000.909494e-12").bytes(),
            (Real6::Bytes{0x81, 0x00, 0x00, 0x00, 0x00, 0x80}));
}

#if defined(TURNCONV_HAVE_X87_EXTENDED)
// Sets the calling thread's x87 precision control (bits 8 and 9 of the
// control word; 2 is 53 bits).
void SetX87Precision(unsigned field) {
  std::uint16_t word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  word = static_cast<std::uint16_t>((word & ~0x300u) | (field << 8));
  __asm__ volatile("fldcw %0" : : "m"(word));
}

// Sums, quotients, ln and exp, report numbers and cube roots of masses, as
// 64-bit significands and 6-byte reals.
std::vector<std::uint64_t> ArithmeticResults() {
  const auto packed = [](const Real6& x) {
    std::uint64_t bits = 0;
    for (const std::uint8_t byte : x.bytes()) bits = bits << 8 | byte;
    return bits;
  };
  const Extended one = AtRunTime(1);
  std::vector<std::uint64_t> results = {
      Significand((one + AtRunTime(Extended::Power2(-63))) - one),
      Significand(one / AtRunTime(3)),
      Significand(AtRunTime(10) / AtRunTime(7)),
      Significand(Ln(AtRunTime(10))),
      Significand(Exp(one / AtRunTime(3))),
      packed(Real6::FromExtended(one + AtRunTime(Extended::Power2(-40)) -
                                 AtRunTime(Extended::Power2(-60)))),
      packed(TextToReal("1.000000000000909494")),
  };
  for (const char* mass : {"27", "12.34", "99.5", "1000.01", "0.07"})
    results.push_back(packed(RealRootStepByStep(TextToReal(mass), TextToReal("3"))));
  return results;
}

// Windows starts a thread with the x87 precision control at 53 bits, and
// large reports are converted on several threads: the arithmetic must not
// use the x87 unit, whose sums and quotients would then lose 11 bits.
TEST(PrecisionTest, ThreadWithFiftyThreeBitX87PrecisionKeepsSixtyFourBits) {
  const std::vector<std::uint64_t> here = ArithmeticResults();
  std::vector<std::uint64_t> there;
  std::uint64_t hardware_third = 0;
  std::thread worker([&] {
    SetX87Precision(2);
    hardware_third = (HardExtended(g_one) / HardExtended(3)).Parts().significand;
    there = ArithmeticResults();
  });
  worker.join();
  // The setting took: the hardware's 1/3 ends after 53 bits.
  EXPECT_EQ(hardware_third, 0xAAAAAAAAAAAAA800ULL) << std::hex << hardware_third;
  EXPECT_EQ(there, here);
  EXPECT_EQ(here[1], 0xAAAAAAAAAAAAAAABULL);
}
#endif

}  // namespace
}  // namespace turnconv
