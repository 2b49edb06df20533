// The player's own groups and every other race's groups.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "sections/run.h"
#include "sections/sections.h"
#include "section_run.h"
#include "test_support.h"

namespace turnconv {
namespace {

using testing::Lines;

using testing::SectionRun;

/// The target text with every drawn planet number "#n" shown as "#N".
std::string MaskDraws(const std::string& text) {
  // The pattern wants a digit right after "#", so the lone "#" of the column header is left as it
  // is.
  return std::regex_replace(text, std::regex("#[0-9]+ "), "#N ");
}

// ---- Your groups ----

const std::string kYourHead =
    Lines({"\t\tYour Groups", "",
           "G  #  T \t    D  W  S  C\tT\tQ  D\t\t    F\t\t\t    R\t   P\t  M  L"});

TEST(YourGroupsTest, InSpaceAndInOrbit) {
  // Title and column header are found in spite of uneven blanks, and the rows may be parted by
  // tabs or several blanks. The last two words of a row are the planet and the distance; the
  // planet is given by the end of its name, so "ta" is Beta.
  SectionRun s(Lines({"Nebrix Trevalor Nova9 Turn 12 Report Zorgons", "  Your   Groups", "",
                      "  G  #  T  D  W  S  C  T  Q  D  R",
                      "12 5 Fighter 1.50 1.00 1.00 0.00 - 0 pha 3.75",
                      "13  2\tHauler 1.00 0.00 0.00 1.00 COL 0.50 ta 0", "", "Zorg Groups"}),
               {"Alpha", "Beta"});
  EXPECT_EQ(s.Convert(ConvertYourGroups), -1);
  // A group in orbit gets "- -" where one in space has its drawn number and its distance, so both
  // kinds of row have the same number of columns.
  EXPECT_EQ(MaskDraws(s.target.text()),
            kYourHead +
                Lines({"12 5 Fighter 1.50 1.00 1.00 0.00 - 0 Alpha #N 3.75 0 0 - In_Space",
                       "13 2 Hauler 1.00 0.00 0.00 1.00 COL 0.50 Beta - - 0 0 - In_Orbit", ""}));
  // One dot for each row converted.
  EXPECT_EQ(s.console.text(), "Your groups ..\r\n");
  // The other races' tables are searched for from right after this table.
  EXPECT_EQ(s.reader.ReadLine(), "Zorg Groups");
}

// The eleventh word of a row is read as a number, and anything other than 0 puts the group in
// space, a negative value included. A missing word or one that is no number counts as 0. In space
// the word itself is copied, so 7.5 is not rewritten as 7.50.
TEST(YourGroupsTest, DistanceWordDecidesInSpace) {
  const std::string head = Lines({"Your Groups", "G # T D W S C T Q D R"});
  const struct {
    const char* name;
    std::string row;
    const char* tail;  // the target line after the planet name
  } cases[] = {
      {"zero", "1 1 A 1 1 1 1 - 0 pha 0", "- - 0 0 - In_Orbit"},
      {"zero with decimals", "1 1 A 1 1 1 1 - 0 pha 0.00", "- - 0 0 - In_Orbit"},
      {"a dash", "1 1 A 1 1 1 1 - 0 pha -", "- - 0 0 - In_Orbit"},
      {"missing", "1 1 A 1 1 1 1 - 0 pha", "- - 0 0 - In_Orbit"},
      {"no number", "1 1 A 1 1 1 1 - 0 pha far", "- - 0 0 - In_Orbit"},
      {"negative", "1 1 A 1 1 1 1 - 0 pha -2", "#N -2 0 0 - In_Space"},
      {"copied as written", "1 1 A 1 1 1 1 - 0 pha 7.5", "#N 7.5 0 0 - In_Space"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SectionRun s(head + Lines({c.row, ""}), {"Alpha"});
    EXPECT_EQ(s.Convert(ConvertYourGroups), -1);
    EXPECT_EQ(MaskDraws(s.target.text()),
              kYourHead + Lines({std::string("1 1 A 1 1 1 1 - 0 Alpha ") + c.tail, ""}));
  }
}

TEST(YourGroupsTest, ShortAndEmptyLinesKeepTheirBlanks) {
  // The line right after the column header is taken as a row even when it is blank; from there on
  // a blank line ends the table.
  SectionRun s(Lines({"Your Groups", "G # T D W S C T Q D R", "", "4 1 Probe", "", "end"}),
               {"Alpha", "Beta"});
  EXPECT_EQ(s.Convert(ConvertYourGroups), -1);
  // The empty first line still makes a group; its empty planet name
  // completes to the last planet.
  EXPECT_EQ(s.target.text(), kYourHead + Lines({"         Beta - - 0 0 - In_Orbit",
                                                "4 1 Probe       Beta - - 0 0 - In_Orbit", ""}));
  EXPECT_EQ(s.console.text(), "Your groups ..\r\n");
}

TEST(YourGroupsTest, DrawsEveryPlanetNumberUniformly) {
  std::string rows;
  for (int i = 0; i < 300; ++i) rows += "1 1 A 1 1 1 1 - 0 pha 2.5\r\n";
  const struct {
    int planets;
    std::set<int> expected;
  } cases[] = {{4, {1, 2, 3, 4}}, {0, {1}}};
  // Each number must come up more than half as often as an even share: with four planets the share
  // is 75, so a count must be above 37. An empty catalogue gives number 1 for all 300 rows.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.planets);
    SectionRun s(Lines({"Your Groups", "G # T D W S C T Q D R"}) + rows, {});
    for (int n = 1; n <= c.planets; ++n)
      s.run.catalogue.AppendPlanet(Real6(), Real6(), "P" + std::to_string(n));
    EXPECT_EQ(s.Convert(ConvertYourGroups), -1);
    std::map<int, int> seen;
    // The iterator below keeps positions in this string and a pointer to the regex, so both need
    // names that outlive the loop.
    const std::string text = s.target.text();
    const std::regex draw("#([0-9]+) ");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), draw);
         it != std::sregex_iterator(); ++it)
      ++seen[std::stoi((*it)[1])];
    std::set<int> numbers;
    for (const auto& [number, count] : seen) {
      numbers.insert(number);
      EXPECT_GT(count, 300 / static_cast<int>(c.expected.size()) / 2) << number;
    }
    // Equal sets mean that no number was left out and none fell outside the catalogue.
    EXPECT_EQ(numbers, c.expected);
  }
}

TEST(YourGroupsTest, SeedFromTheClockWhenNoneIsSet) {
  SectionRun s(Lines({"Your Groups", "G # T D W S C T Q D R", "1 1 A 1 1 1 1 - 0 pha 1", ""}),
               {"Alpha", "Beta", "Gamma"});
  s.run.random_seed.reset();
  EXPECT_EQ(s.Convert(ConvertYourGroups), -1);
  // The draw differs from run to run here, so the test can ask no more than a number from 1 to 3,
  // the size of the catalogue.
  EXPECT_TRUE(std::regex_search(s.target.text(), std::regex(" Alpha #[123] 1 0 0 - In_Space\r\n")))
      << s.target.text();
}

TEST(YourGroupsTest, MissingSectionOrColumnHeader) {
  {
    SCOPED_TRACE("no section");
    SectionRun s(Lines({"Zorg Groups", "# N V A W S M", "1 Scout 1 1 1 1 1 pha", "", "end"}),
                 {"Alpha"});
    // A report without own groups is no error: the section returns -1, writes nothing and puts the
    // reader back at the first line for the next search.
    EXPECT_EQ(s.Convert(ConvertYourGroups), -1);
    EXPECT_EQ(s.target.text(), "");
    EXPECT_EQ(s.console.text(), "");
    EXPECT_EQ(s.reader.ReadLine(), "Zorg Groups");  // rewound
  }
  {
    SCOPED_TRACE("no column header");
    SectionRun s(Lines({"Your Groups", "", "1 1 A 1 1 1 1 - 0 pha 1", "", "end"}), {"Alpha"});
    // Once the title is found, a missing column header stops the run with 108. The target is still
    // empty because the title is written after the column header has been found; the console line
    // is left open, without dots or line end.
    EXPECT_EQ(s.Convert(ConvertYourGroups), 108);
    EXPECT_EQ(s.target.text(), "");
    EXPECT_EQ(s.console.text(), "Your groups ");
  }
}

// ---- Other groups ----

const std::string kOtherColumns = "#  T \t    D  W  S  C\tT\tQ  D\tP\t  M";

TEST(OtherGroupsTest, ColumnsRebuiltForEachRace) {
  // The own and the incoming groups must both be passed over, and a blank line may stand between a
  // title and its column header.
  SectionRun s(Lines({"Your Groups", "G # T D W S", "",
                      "Incoming Groups", "O D R S M", "pha ta 1 2 3", "",
                      "Zorgons  Battle Groups", "",  // titled by its first two words
                      " #  N  V  A  W  S  M",
                      "3   Cruiser   8.00   2   1.50   2.00   40.00   Alpha",
                      "1   Scout    12.00   1   1.00   1.00    3.00   Beta", "",
                      "Quarrl Groups", "# N V A W S M", "2 Probe 0 0 0 0 1.00 Gamma", "", "end"}),
               {});
  std::string_view line;
  ASSERT_TRUE(s.reader.SeekKey("G#TDWS", &line));  // as the own groups leave it
  EXPECT_EQ(s.Convert(ConvertOtherGroups), -1);
  // The fourth to sixth words are not simply moved. The third column fits speed times mass over
  // 20: 8.00 * 40.00 / 20 = 16.00 for Cruiser and 12.00 * 3.00 / 20 = 1.80 for Scout. The shield
  // column grows with the cube root of mass over 30: 2.00 * cbrt(40 / 30) = 2.20 and 1.00 * cbrt(3
  // / 30) = 0.46. The mass itself ends the row as written.
  EXPECT_EQ(s.target.text(),
            Lines({"\t\tZorgons Battle", "", kOtherColumns,
                   "3 Cruiser 16.00 1.50 2.20 1.00 MAT 35.50 Alpha 0 40.00",
                   "1 Scout 1.80 1.00 0.46 0 - 0 Beta 0 3.00", "",
                   "\t\tQuarrl Groups", "", kOtherColumns,
                   "2 Probe 0.00 0 0.00 0 - 0 Gamma 0 1.00", ""}));
  // The dots count rows over all the tables: two for Zorgons and one for Quarrl.
  EXPECT_EQ(s.console.text(), "Other groups ...\r\n");
  EXPECT_EQ(s.reader.ReadLine(), "Your Groups");  // rewound
}

// A title must end exactly in "Groups", so a trailing blank or another case rules it out. The
// check for "Incoming" minds case too.
TEST(OtherGroupsTest, WhichLinesAreSectionLines) {
  const struct {
    const char* name;
    const char* title;
    bool converted;
  } cases[] = {
      {"race table", "Zorg Groups", true},
      {"incoming is passed over", "Incoming Groups", false},
      {"incoming in lower case is a race", "incoming Groups", true},
      {"trailing blank", "Zorg Groups ", false},
      {"lower-case groups", "Zorg groups", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SectionRun s(Lines({c.title, "# N V A W S M", "1 Scout 0 0 0 0 2 pha", "", "end"}), {});
    EXPECT_EQ(s.Convert(ConvertOtherGroups), -1);
    const std::string title = std::string("\t\t") + c.title;
    EXPECT_EQ(s.target.text(),
              c.converted ? Lines({title, "", kOtherColumns,
                                   "1 Scout 0.00 0 0.00 1.00 MAT 1.00 pha 0 2", ""})
                          : "");
    // Unlike the own groups, this section prints its name and ends the line even when it finds no
    // table.
    EXPECT_EQ(s.console.text(), c.converted ? "Other groups .\r\n" : "Other groups \r\n");
  }
}

TEST(OtherGroupsTest, OddRows) {
  // Words are copied as written; numbers that are not read as such count
  // 0. A row without mass (here the empty first row) has no shield value.
  SectionRun s(Lines({"Zorg Groups", "# N V A W S M", "", "x Ghost fast 1.5 w 0 heavy here",
                      "5 Brick 0 0 0 0 1.00 Rock", "2 Cargo 10 0 0 0 6.00", ""}),
               {});
  EXPECT_EQ(s.Convert(ConvertOtherGroups), -1);
  // Cargo's speed 10 and mass 6.00 give 10 * 6 / 20 = 3.00, and 4.00 of its mass counts as load.
  // Brick's load comes to 0, which is written "0 - 0" without MAT. In the Ghost row "heavy" counts
  // as 0 in the sums but is still copied to the last column, and Cargo's missing planet leaves two
  // blanks in a row.
  EXPECT_EQ(s.target.text(),
            Lines({"\t\tZorg Groups", "", kOtherColumns, "  0.00  0.00 0 - 0  0 ",
                   "x Ghost 0.00 w 0.00 0 - 0 here 0 heavy",
                   "5 Brick 0.00 0 0.00 0 - 0 Rock 0 1.00",  // Q exactly 0
                   "2 Cargo 3.00 0 0.00 1.00 MAT 4.00  0 6.00", ""}));
  EXPECT_EQ(s.console.text(), "Other groups ....\r\n");
}

TEST(OtherGroupsTest, MissingColumnHeaderStopsAfterEarlierTables) {
  SectionRun s(Lines({"Zorg Groups", "# N V A W S M", "1 Scout 0 0 0 0 2 pha", "",
                      "Quarrl Groups", "", "1 Scout 0 0 0 0 2 pha", "", "end"}),
               {});
  EXPECT_EQ(s.Convert(ConvertOtherGroups), 108);
  // The first table stays in the target, but nothing of the second does, not even its title.
  EXPECT_EQ(s.target.text(), Lines({"\t\tZorg Groups", "", kOtherColumns,
                                    "1 Scout 0.00 0 0.00 1.00 MAT 1.00 pha 0 2", ""}));
  EXPECT_EQ(s.console.text(), "Other groups .");
}

}  // namespace
}  // namespace turnconv
