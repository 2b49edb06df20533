/*
 * Checks the columns worked out from a group's four numbers, and the balance of mass that the
 * cargo column rests on. Hand-worked rows are read from text and compared as printed text, so
 * rounding to two decimals is part of the check. The balance is compared with a plain loop that
 * rounds after each part, over listed and random masses and random part lists.
 */
#include "sections/group_columns.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "text/numbers.h"
#include "text/two_decimals.h"

namespace turnconv {
namespace {

TEST(RebuildGroupColumnsTest, WorkedGroups) {
  // In each row the drive is v * m / 20, as in 40.00 * 10.00 / 20 = 20.00. The cargo figure is
  // what is left of m after the parts: 10 - 1 - 1.5 - 1 - 1 = 5.50, two guns taking 1.5. A rest of
  // zero or less prints as "0 - 0".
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

// The parts balance against its rule, every step stored as a Real6: the
// cargo column's parts (drive, shields, guns, the hold's own unit) and a
// rebuilt ship type's (drive, guns, shields), for masses on both sides of
// where the steps are exact.
TEST(PartsBalanceTest, AgreesWithStoringEveryStep) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937_64 random(5);
  const std::int32_t armaments[] = {0, 1, 2, 3, 17, 1000, 2147483647, -5};
  const char* masses[] = {"1",  "0.99", "1.5", "2", "3", "3.5", "5.5", "1073741823.5", "1073741824",
                          "-8", "0",    "1.0000001", "2.9999999", "1e-30", "1e30"};
  for (int i = 0; i < 200000; ++i) {
    const int magnitude = static_cast<int>(random() % 80) - 40;
    const Real6 raw = Real6::FromExtended(Extended(random() >> 11) * Extended::Power2(magnitude - 53));
    // The first 1500 rounds use each of the 15 listed masses 100 times; later ones are random,
    // about one in eight negative.
    const Real6 mass = i < 1500 ? TextToReal(masses[i % 15])
                                : Real6::FromExtended((random() & 7) == 0 ? -raw.ToExtended()
                                                                          : raw.ToExtended());
    const std::int32_t armament =
        (random() & 1) ? armaments[random() % 8]
                       : static_cast<std::int32_t>(random() % (std::uint64_t{1} << (random() % 31)));
    std::vector<ShipPart> parts;
    const int before = static_cast<int>(random() % 3);
    for (int k = 0; k < before; ++k) parts.push_back({});
    // An armament of 0 or -5 adds no gun part.
    if (armament > 0) parts.push_back({armament - 1});
    for (int k = static_cast<int>(random() % 3); k > 0; --k) parts.push_back({});
    // The reference rounds once per part, so rounding errors must agree too.
    Extended stored = mass.ToExtended();
    for (const ShipPart& part : parts)
      stored = Round6((stored - 1) - Extended(part.further_guns) / 2);
    ASSERT_EQ(PartsBalance(mass, parts), Real6::FromExtended(stored))
        << i << " " << parts.size() << " " << armament;
  }
}

}  // namespace
}  // namespace turnconv
