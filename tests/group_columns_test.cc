#include "sections/group_columns.h"

#include <gtest/gtest.h>

#include "text/numbers.h"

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
    EXPECT_EQ(RealToText(g.drive, 1, 2), c.drive);
    EXPECT_EQ(RealToText(g.shield, 1, 2), c.shield);
    std::string cargo;
    AppendCargoColumns(g, &cargo);
    EXPECT_EQ(cargo, c.cargo_text);
  }
}

}  // namespace
}  // namespace turnconv
