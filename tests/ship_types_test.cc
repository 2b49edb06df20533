// The ship types section: own designs with their mass column, and other
// races' ship types rebuilt from their group tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sections/sections.h"
#include "section_run.h"
#include "test_support.h"

namespace turnconv {
namespace {

using testing::Lines;

/// The ship types section on an in-memory report, for the player's race
/// Humans and the given race list.
struct ShipTypesRun : testing::SectionRun {
  // A report given alone leaves the race list empty, so only the own designs can yield a table.
  // Tests that do pass races close the list with an empty name, and no expected text has a table
  // for that entry.
  explicit ShipTypesRun(std::string report, std::vector<std::string> races = {})
      : SectionRun(std::move(report)) {
    // The in-memory reports have no header line, so the own race's name and the race list are set
    // here by hand.
    run.header.own_race_name = "Humans";
    run.races.names = std::move(races);
  }
  // The result is -1 when the section ran to its end and a problem number when it stopped: 104 for
  // a design table without its column line, 214 for a group table without one.
  int Convert() { return SectionRun::Convert(ConvertShipTypes); }
};

// A heading counts by how its line ends, so "Humans Ship Designs" and "Old Ship Designs" each open
// a table under the same new title. Rows keep their own spacing and gain the mass after one blank.
// Fighter weighs 1.50 + 1.00 + 1.00 + 0.00, plus 0.50 for its second gun, which makes 4.00.
TEST(ShipTypesTest, OwnDesignTablesGetTheMassColumn) {
  ShipTypesRun s(Lines({"Humans Ship Designs",
                        "",
                        "  N   D  A W S C",
                        "Fighter 1.50 2 1.00 1.00 0.00",
                        "Hauler\t2\t0\t0\t0\t10",
                        "",
                        "Old Ship Designs",
                        "N D A W S C",
                        "Probe 1 0 0 0 0",
                        "",
                        "end"}));
  EXPECT_EQ(s.Convert(), -1);
  // A blank line follows the title whether or not the report had one there: the second table has
  // none in the report. The column line is the report's own with " M" added.
  EXPECT_EQ(s.target.text(), Lines({"\t\tYour Ship Types",
                                    "",
                                    "  N   D  A W S C M",
                                    "Fighter 1.50 2 1.00 1.00 0.00 4.00",
                                    "Hauler\t2\t0\t0\t0\t10 12.00",
                                    "",
                                    "\t\tYour Ship Types",
                                    "",
                                    "N D A W S C M",
                                    "Probe 1 0 0 0 0 1.00",
                                    ""}));
  // One dot for each design, counted across both tables.
  EXPECT_EQ(s.console.text(), "Your ship types ...\r\n");
  EXPECT_EQ(s.reader.ReadLine(), "Humans Ship Designs");  // rewound
}

// The mass is D + W + S + C + (A - 1) * W / 2, with no special case for A below 1. "Three" gives 1
// + 2 + 2 * 1 = 5.00, and "None" gives 1 + 2 - 1 = 2.00. Words that are no number count as 0, and
// a negative D is simply added: -1 + 1 + 0.5 = 0.50.
TEST(ShipTypesTest, DesignMassFormula) {
  const struct {
    const char* line;
    const char* mass;
  } cases[] = {
      {"One 1.00 1 2.00 3.00 4.00", "10.00"},    // one gun: the plain sum
      {"Three 1.00 3 2.00 0 0", "5.00"},         // two more guns add 2
      {"None 1.00 0 2.00 0 0", "2.00"},          // no gun takes half a weight off
      {"Decimals 1.00 2.00 2.00 1.00 1.00", "4.00"},  // A 2.00 reads as 0
      {"Junk x y z 1.00", "1.00"},
      {"", "0.00"},                              // the first line, even empty
      {"   ", "0.00"},                           // blanks only: one blank word
      {"Neg -1.00 2 1.00 0 0", "0.50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The row under test comes right after the column line, where even an empty line is converted
    // as a design; the empty line after it is what ends the table.
    ShipTypesRun s(Lines({"Ship Designs", "N D A W S C", c.line, "", "end"}));
    EXPECT_EQ(s.Convert(), -1);
    EXPECT_EQ(s.target.text(), Lines({"\t\tYour Ship Types", "", "N D A W S C M",
                                      std::string(c.line) + " " + c.mass, ""}));
  }
}

// Only a line with no characters at all ends the table. One of blanks and tabs is converted like a
// design without values, so it is copied with mass 0.00 and the rows after it still count.
TEST(ShipTypesTest, BlankLineInsideTableDoesNotEndIt) {
  ShipTypesRun s(Lines({"Ship Designs", "N D A W S C", "A 1 1 0 0 0", " \t", "B 2 1 0 0 0", "",
                        "end"}));
  EXPECT_EQ(s.Convert(), -1);
  EXPECT_EQ(s.target.text(), Lines({"\t\tYour Ship Types", "", "N D A W S C M", "A 1 1 0 0 0 1.00",
                                    " \t 0.00", "B 2 1 0 0 0 2.00", ""}));
}

// The last row has no line end and no empty line after it. It must still be converted, and the
// target still gets its line end and the closing empty line.
TEST(ShipTypesTest, TableAtTheEndOfTheReport) {
  ShipTypesRun s("Ship Designs\r\nN D A W S C\r\nA 1 1 0 0 0\r\nB 2 1 0 0 0");
  EXPECT_EQ(s.Convert(), -1);
  EXPECT_EQ(s.target.text(), Lines({"\t\tYour Ship Types", "", "N D A W S C M", "A 1 1 0 0 0 1.00",
                                    "B 2 1 0 0 0 2.00", ""}));
  EXPECT_EQ(s.console.text(), "Your ship types ..\r\n");
}

// A heading must match to the last character and in case, and needs a line after it. When none is
// found the target gets nothing, but the console still shows the section's line, without dots.
// Zorg, listed but without groups, gets no line at all.
TEST(ShipTypesTest, HeadingsThatAreNotFound) {
  const struct {
    const char* name;
    std::string report;
  } cases[] = {
      {"blank after the heading", Lines({"Ship Designs ", "N D A W S C", "A 1 1 0 0 0", "", "x"})},
      {"heading on the last line", Lines({"x", "Ship Designs"})},
      {"lower case", Lines({"ship designs", "N D A W S C", "A 1 1 0 0 0", "", "x"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShipTypesRun s(c.report, {"Zorg", ""});
    EXPECT_EQ(s.Convert(), -1);
    EXPECT_EQ(s.target.text(), "");
    EXPECT_EQ(s.console.text(), "Your ship types \r\n");
  }
}

// Own designs are looked for from the reader's present position onward, not from the top of the
// report.
TEST(ShipTypesTest, DesignTableBeforeTheStartIsPassedOver) {
  ShipTypesRun s(Lines({"Ship Designs", "N D A W S C", "A 1 1 0 0 0", "", "Race D W S C R Turn",
                        "Zorg 1 2 3 4 5 6", "", "end"}));
  // Moves the reader past the design table, to just after the empty line that ends the Zorg row's
  // table.
  std::string_view line;
  ASSERT_TRUE(s.reader.SeekKey("Zorg", &line));
  ASSERT_TRUE(s.reader.ReadLine().empty());
  EXPECT_EQ(s.Convert(), -1);
  EXPECT_EQ(s.target.text(), "");
}

TEST(ShipTypesTest, DesignHeadingWithoutColumnsStops) {
  ShipTypesRun s(Lines({"Ship Designs", "Fighter 1.50 2 1.00 1.00 0.00", "", "end"}));
  EXPECT_EQ(s.Convert(), 104);
  // The title is already written when the missing column line is noticed, so a stop leaves it in
  // the target and the console line without its end.
  EXPECT_EQ(s.target.text(), Lines({"\t\tYour Ship Types"}));
  EXPECT_EQ(s.console.text(), "Your ship types ");
}

// Group tables: count, type, speed, armament, weapons, shields, mass, place.
TEST(ShipTypesTest, OtherRacesRebuiltFromGroupTables) {
  // Both Zorg tables go under one title, and the player's own groups between them are left out.
  // Equal types are not merged, so Fighter appears twice. Quarrl has no table and leaves no trace.
  // The column lines may differ in spacing and length.
  ShipTypesRun s(Lines({"Zorg Groups",
                        "",
                        "# N V A W S M L",
                        "3 Fighter 40.00 2 5.00 3.00 10.00 Alpha",
                        "2 Probe 0 0 0 0 1.00 Beta",
                        "",
                        "Your Groups",
                        "",
                        "# N V A W S M L",
                        "1 Scout 30 0 0 0 2 Alpha",
                        "",
                        "Zorg Groups",
                        "#  N V  A W",
                        "3 Fighter 40.00 2 5.00 3.00 10.00 Gamma",
                        "",
                        "end"}),
                 {"Quarrl", "Zorg", ""});
  EXPECT_EQ(s.Convert(), -1);
  // Fighter's hull comes to 1.00 + 1.00 + 0.50 + 1.00 = 3.50. Its group mass of 10.00 is more, so
  // C becomes 1.00 and the mass 4.50.
  EXPECT_EQ(s.target.text(), Lines({"\t\tZorg Ship Types",
                                    "",
                                    "N D A W S C M",
                                    "Fighter 1.00 2 1.00 1.00 1.00 4.50",
                                    "Probe 0 0 0 0 1.00 1.00",
                                    "Fighter 1.00 2 1.00 1.00 1.00 4.50",
                                    ""}));
  EXPECT_EQ(s.console.text(), "Your ship types \r\nZorg Ship Types ...\r\n");
  EXPECT_EQ(s.reader.ReadLine(), "Zorg Groups");  // rewound
}

// Real sizes are unknown, so D and S become 1.00 where the group's value is above 0, and W where A
// reads above 0. C becomes 1.00 if the group's mass exceeds what these add up to. Gunship's parts
// make 1 + 1 + 1 + 1 = 4.00: a mass of 4.00 leaves C at 0, while 5.50 gives C 1.00 and a total of
// 5.00. A is copied as text, even when it reads as 0.
TEST(ShipTypesTest, RebuiltShipTypeColumns) {
  const struct {
    const char* group;
    const char* type;
  } cases[] = {
      {"1 Scout 10 1 1 1 3.00 x", "Scout 1.00 1 1.00 1.00 0 3.00"},  // nothing left over
      {"1 Gunship 10 3 1 1 4.00 x", "Gunship 1.00 3 1.00 1.00 0 4.00"},
      {"1 Gunship 10 3 1 1 5.50 x", "Gunship 1.00 3 1.00 1.00 1.00 5.00"},
      {"1 Odd 10 2.00 1 1 9 x", "Odd 1.00 2.00 0 1.00 1.00 3.00"},  // A with decimals
      {"1 Hulk 0 0 0 0 0 x", "Hulk 0 0 0 0 0 0.00"},
      {"1 Wreck 0 0 0 0 -2 x", "Wreck 0 0 0 0 0 0.00"},
      {"1 Back -5 -1 0 -1 4 x", "Back 0 -1 0 0 1.00 1.00"},
      {"", " 0  0 0 0 0.00"},
      {" ", " 0  0 0 0 0.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    ShipTypesRun s(Lines({"Zorg Groups", "# N V A W S M", c.group, "", "end"}), {"Zorg", ""});
    EXPECT_EQ(s.Convert(), -1);
    EXPECT_EQ(s.target.text(), Lines({"\t\tZorg Ship Types", "", "N D A W S C M", c.type, ""}));
  }
}

// Group headings are matched by their end too, so "Zorg Groups" also serves the race org, while
// "org Groups" does not serve Zorg. The search starts again from the top for each race; otherwise
// org would miss Big.
TEST(ShipTypesTest, RaceNameThatEndsAnotherTakesBothTables) {
  ShipTypesRun s(Lines({"Zorg Groups", "#NVAW", "1 Big 1 0 0 0 1 x", "", "org Groups", "#NVAW",
                        "1 Small 0 0 0 0 1 x", "", "end"}),
                 {"Zorg", "org", ""});
  EXPECT_EQ(s.Convert(), -1);
  EXPECT_EQ(s.target.text(), Lines({"\t\tZorg Ship Types", "", "N D A W S C M",
                                    "Big 1.00 0 0 0 0 1.00", "", "\t\torg Ship Types", "",
                                    "N D A W S C M", "Big 1.00 0 0 0 0 1.00",
                                    "Small 0 0 0 0 1.00 1.00", ""}));
  EXPECT_EQ(s.console.text(), "Your ship types \r\nZorg Ship Types .\r\norg Ship Types ..\r\n");
}

TEST(ShipTypesTest, GroupHeadingWithoutColumnsStops) {
  ShipTypesRun s(Lines({"Zorg Groups", "3 Fighter 40.00 2 5.00 3.00 10.00 Alpha", "", "end"}),
                 {"Zorg", ""});
  EXPECT_EQ(s.Convert(), 214);
  // Unlike own designs, rebuilt tables have a fixed column line, written before the report's is
  // looked for, so it is in the target even when the run stops.
  EXPECT_EQ(s.target.text(), Lines({"\t\tZorg Ship Types", "", "N D A W S C M"}));
  EXPECT_EQ(s.console.text(), "Your ship types \r\nZorg Ship Types ");
}

// Whole runs of the program: the ship types come right after the status
// table, and nothing else stands between them and the text map here.
TEST(ShipTypesBinaryTest, DesignsAndRebuiltTypes) {
  const testing::FixtureRun r = testing::RunFixture("ships_designs.rep");
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(testing::TextBetween(r.target, testing::kStatusTableEnd, testing::kTextMapStart),
            Lines({"\t\tYour Ship Types", "", "N D A W S C M", "Fighter 1.50 2 1.00 1.00 0.00 4.00",
                   "", "\t\tZorg Ship Types", "", "N D A W S C M",
                   "Fighter 1.00 2 1.00 1.00 1.00 4.50", "Probe 0 0 0 0 1.00 1.00", ""}));
  // The three console lines must follow one another directly, which also shows that the battles
  // come next.
  EXPECT_NE(r.console.find(Lines({"Your ship types .", "Zorg Ship Types ..", "Battles "})),
            std::string::npos)
      << r.console;
}

TEST(ShipTypesBinaryTest, RaceNameThatEndsAnotherTakesBothTables) {
  const testing::FixtureRun r = testing::RunFixture("ships_suffix.rep");
  EXPECT_EQ(r.status, 0) << r.console;
  // Drone has only a drive and a mass beyond it, so D 1.00 and C 1.00 make 2.00.
  EXPECT_EQ(testing::TextBetween(r.target, testing::kStatusTableEnd, testing::kTextMapStart),
            Lines({"\t\tZorg Ship Types", "", "N D A W S C M", "Fighter 1.00 2 1.00 1.00 1.00 4.50",
                   "", "\t\torg Ship Types", "", "N D A W S C M",
                   "Fighter 1.00 2 1.00 1.00 1.00 4.50", "Drone 1.00 0 0 0 1.00 2.00", ""}));
  EXPECT_NE(r.console.find(Lines({"Your ship types ", "Zorg Ship Types .", "org Ship Types .."})),
            std::string::npos)
      << r.console;
}

}  // namespace
}  // namespace turnconv
