#include "sections/group_columns.h"

#include <gtest/gtest.h>

#include <random>

#include "text/numbers.h"
#include "text/two_decimals.h"

namespace turnconv {
namespace {

TEST(RebuildGroupColumnsTest, WorkedGroups) {
  const struct {
    const char *v, *a, *s, *m;
    const char *drive, *shield, *cargo_text;
  } cases[] = {
      {"40.00", "2", "3.00", "10.00", "20.00", "2.08", " 1.00 MAT 5.50 "},
      {"8.00", "2", "2.00", "40.00", "16.00", "2.20", " 1.00 MAT 35.50 "},
      {"12.00", "1", "1.00", "3.00", "1.80", "0.46", " 0 - 0 "},
      {"0", "0", "0", "5.00", "0.00", "0.00", " 1.00 MAT 4.00 "},
      {"0", "0", "0", "1.00", "0.00", "0.00", " 0 - 0 "},       // Q exactly 0
      {"10", "1.5", "0", "3.00", "1.50", "0.00", " 1.00 MAT 1.00 "},  // A not whole
      {"10", "2", "1", "", "0.00", "0.00", " 0 - 0 "},          // no mass
      {"10", "2", "1", "-8", "-4.00", "0.00", " 0 - 0 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.v) + " " + c.a + " " + c.s + " " + c.m);
    const GroupColumns g =
        RebuildGroupColumns(TextToReal(c.v), TextToInt(c.a), TextToReal(c.s), TextToReal(c.m));
    EXPECT_EQ(TwoDecimalText(g.drive), c.drive);
    EXPECT_EQ(TwoDecimalText(g.shield), c.shield);
    LineBuffer line;
    PutCargoColumns(g, &line);
    std::string cargo;
    line.AppendTo(&cargo);
    EXPECT_EQ(cargo, c.cargo_text);
  }
}

}  // namespace
}  // namespace turnconv

namespace turnconv {
namespace {

// Where the parts balance is summed without storing each step, it must be
// what storing each step gives.
TEST(ExactPartsBalanceTest, AgreesWithStoringEveryStep) {
  std::mt19937_64 random(5);
  int exact = 0;
  for (int i = 0; i < 200000; ++i) {
    const int magnitude = static_cast<int>(random() % 80) - 40;
    const Extended raw =
        Extended(random() >> 11) * Extended::Power2(magnitude - 53);
    const Extended mass = Real6::FromExtended((random() & 7) == 0 ? -raw : raw).ToExtended();
    const int units = static_cast<int>(random() % 4);
    const std::int32_t armaments[] = {0, 1, 2, 3, 17, 1000, 2147483647, -5};
    const std::int32_t armament = armaments[random() % 8];
    Extended fast;
    if (!ExactPartsBalance(mass, units, armament, &fast)) continue;
    ++exact;
    Extended stored = mass;
    for (int u = 0; u < units - 1; ++u) stored = Round6(stored - 1);
    if (armament > 0) stored = Round6(stored - 1 - Extended(armament - 1) / 2);
    if (units > 0) stored = Round6(stored - 1);
    ASSERT_EQ(Real6::FromExtended(fast), Real6::FromExtended(stored))
        << i << " " << units << " " << armament;
    ASSERT_TRUE(fast == stored);
  }
  EXPECT_GT(exact, 10000);
}

}  // namespace
}  // namespace turnconv
