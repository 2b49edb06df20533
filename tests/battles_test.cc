// The battles section: headings with planet numbers, group lines in the
// target layout, the block-ending rules and the one-shot battle protocol.
#include <gtest/gtest.h>

#include <string>

#include "sections/sections.h"
#include "text/numbers.h"
#include "section_run.h"
#include "test_support.h"

namespace turnconv {
namespace {

using testing::Lines;

/// The battles section on an in-memory report. The catalogue holds
/// Gamma (1), Beta (2) and Alpha (3); the player's race is Humans.
struct BattlesRun : testing::SectionRun {
  explicit BattlesRun(std::string report) : SectionRun(std::move(report)) {
    // This name ties the two forms of the player's own table together: "Humans Groups" is
    // converted like "Your Groups", and a shot that involves a group listed under "Your Groups"
    // calls its race Humans.
    run.header.own_race_name = "Humans";
    run.catalogue.StartSurvey(100);
    // Planet numbers follow the order of appending, so this list must keep its order for the (#1),
    // (#2) and (#3) in the expected headings. All three share one position, so a planet can be
    // told apart only by its name.
    for (const char* name : {"Gamma", "Beta", "Alpha"})
      run.catalogue.AppendPlanet(TextToReal("1"), TextToReal("2"), name);
  }
  // The result is -1 when the section runs to its end, and the code of the stop otherwise, such as
  // 41 in UnknownPlanetStops.
  int Convert() { return SectionRun::Convert(ConvertBattles); }
};

// The block that closes a converted battle holds a single shot, however many groups the battle
// lists. The tests differ only in the shot line, which shows the names held when the battle ended.
std::string Protocol(const std::string& shot) {
  return Lines({"\t\tBattle Protocol", "", shot, ""});
}

TEST(BattlesTest, OneBattle) {
  // The report line before the heading is skipped, empty lines inside the block are copied, and
  // the single word "Bombings" ends the block without being written.
  BattlesRun s(Lines({"Nebrix Trevalor Nova9 Turn 12 Report Humans",
                      "",
                      "   Battle at Alpha",
                      "",
                      "Your Groups",
                      "",
                      "#  T  D  W  S  C  Q  L",
                      "2 Scout 30.00 0 0 0 2.00 0",
                      "",
                      "Zorg Groups",
                      "",
                      "#  T  D  W  S  C  Q  L",
                      "3 Fighter 40.00 2 5.00 3.00 10.00 1",
                      "",
                      "Bombings",
                      "",
                      "end"}));
  EXPECT_EQ(s.Convert(), -1);
  // The player's row gets fixed figures and keeps only its count, name and last number. The Zorg
  // row is computed; counting the numbers after the name, 40.00 * 10.00 / 20 = 20.00, the third is
  // copied as 5.00, and 3.00 * cube root of (10.00 / 30) = 2.08. The MAT figure starts from the
  // fifth number, 10.00, and loses 1 for a nonzero first number, (2 + 1) / 2 = 1.5 for the second,
  // 1 for a nonzero fourth and a further 1, which leaves 5.50.
  EXPECT_EQ(s.target.text(),
            Lines({"\t\tBattle at (#3) Alpha",
                   "",
                   "Your Groups",
                   "",
                   "#  T  D  W  S  C  Q  L",
                   "2 Scout 1.00 1.00 1.00 1.00 - 0.00 0  In_Battle",
                   "",
                   "Zorg Groups",
                   "",
                   "#  T  D  W  S  C  Q  L",
                   "3 Fighter 20.00 5.00 2.08 1.00 MAT 5.50 1  In_Battle",
                   ""}) +
                Protocol("Zorg Fighter fires on Humans Scout : Destroyed"));
  EXPECT_EQ(s.console.text(), "Battles .\r\n");
  // The reader is back at the first line, so a section converted later can search the whole
  // report, including text above the battles.
  EXPECT_EQ(s.reader.ReadLine(), "Nebrix Trevalor Nova9 Turn 12 Report Humans");
}

// Each block ends on the next heading; the protocol names are not cleared
// between battles, and a two-word line ends the whole section.
TEST(BattlesTest, BattlesRunOnUntilABlockEndsOnAnotherLine) {
  // The Fighter has guns and ships left, so it becomes the firing side; the Scouts drop from 2 to
  // 1 and become the target. The Rock changes neither name, so Beta repeats Alpha's shot. The
  // Drones have a gun but no ships left, so at Gamma they replace only the target.
  BattlesRun s(Lines({"Battle at Alpha",
                      "Zorg Groups",
                      "2 Fighter 40 1 1 0 3 2",
                      "Humans Groups",
                      "2 Scout 30 0 0 0 2 1",
                      "Battle at Beta",
                      "Quarrl Groups",
                      "1 Rock 0 0 0 0 2 1",
                      "Fight at Gamma",
                      "Quarrl Groups",
                      "4 Drone 10 1 1 1 4 0",
                      "Some Text",
                      "Battle at Alpha",
                      "Zorg Groups",
                      "1 Fighter 40 1 1 0 3 1",
                      "",
                      "end"}));
  EXPECT_EQ(s.Convert(), -1);
  // "Fight at Gamma" counts as a heading too and comes out as "Battle at". The Fighter's fifth
  // number is 3, and 3 - 1 - 1 - 1 = 0 leaves nothing for MAT, so its row has "0 - 0"; the Drone's
  // 4 - 1 - 1 - 1 - 1 = 0 gives the same. The Rock has 2 - 1 = 1.00 left.
  EXPECT_EQ(s.target.text(),
            Lines({"\t\tBattle at (#3) Alpha", "Zorg Groups", "2 Fighter 6.00 1 0.00 0 - 0 2  In_Battle",
                   "Humans Groups", "2 Scout 1.00 1.00 1.00 1.00 - 0.00 1  In_Battle"}) +
                Protocol("Zorg Fighter fires on Humans Scout : Destroyed") +
                Lines({"\t\tBattle at (#2) Beta", "Quarrl Groups",
                       "1 Rock 0.00 0 0.00 1.00 MAT 1.00 1  In_Battle"}) +
                Protocol("Zorg Fighter fires on Humans Scout : Destroyed") +
                Lines({"\t\tBattle at (#1) Gamma", "Quarrl Groups",
                       "4 Drone 2.00 1 0.51 0 - 0 0  In_Battle"}) +
                Protocol("Zorg Fighter fires on Quarrl Drone : Destroyed"));
  // One dot is printed for each battle heading reached; the second battle at Alpha lies behind
  // "Some Text" and gets none.
  EXPECT_EQ(s.console.text(), "Battles ...\r\n");
}

// The lone Rock has no guns and keeps its 1 ship, so both sides of the shot stay empty. The blanks
// between race, type and the fixed words are still written, which gives two before "fires on" and
// three after it.
TEST(BattlesTest, ProtocolBeforeAnyGroupQualified) {
  BattlesRun s(Lines({"Battle at Alpha", "Zorg Groups", "1 Rock 0 0 0 0 2 1", "", "end"}));
  EXPECT_EQ(s.Convert(), -1);
  EXPECT_EQ(s.target.text(),
            Lines({"\t\tBattle at (#3) Alpha", "Zorg Groups",
                   "1 Rock 0.00 0 0.00 1.00 MAT 1.00 1  In_Battle", ""}) +
                Protocol("  fires on   : Destroyed"));
}

// What each kind of block line writes, and whether the block goes on past
// it (the next line "1 Tail ..." is written only when it does).
TEST(BattlesTest, BlockLineRules) {
  // Word counting decides most cases, and a trailing blank counts as the start of another word:
  // "Some Text" ends the block while "Some Text " is skipped. A line can also match two rules: the
  // "1 Odd" row holds a W, so it is copied as a column header and then converted as a group, with
  // the W read as 0. The line "5" is written as a group and then ends the block as a single word.
  const struct {
    const char* name;
    const char* line;
    std::string written;
    bool goes_on;
  } cases[] = {
      {"empty line", "", Lines({""}), true},
      {"blanks only", "   ", "", false},
      {"table title", "Zorg Groups", Lines({"Zorg Groups"}), true},
      {"title with a trailing blank", "Zorg Groups ", Lines({"Zorg Groups "}), true},
      {"column header", "# T V W S", Lines({"# T V W S"}), true},
      {"two words", "Some Text", "", false},
      {"two words and a blank", "Some Text ", "", true},
      {"one word", "Destroyed", "", false},
      {"other text", "the fleet was hit", "", true},
      {"zero ships", "0 Ghost 1 1 1 1 5 0", "", true},
      {"group line and column header", "1 Odd 10 W 0 0 4 1",
       Lines({"1 Odd 10 W 0 0 4 1", "1 Odd 2.00 0 0.00 1.00 MAT 2.00 1  In_Battle"}), true},
      {"one-word group line", "5", Lines({"5  0.00  0.00 0 - 0   In_Battle"}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // "Other Text" has two words and ends the block when the tested line did not, so the "1 Tail"
    // row alone shows the difference.
    BattlesRun s(Lines({"Battle at Alpha", "Quarrl Groups", c.line, "1 Tail 0 0 0 0 3 1",
                        "Other Text", "end"}));
    EXPECT_EQ(s.Convert(), -1);
    const std::string expected =
        Lines({"\t\tBattle at (#3) Alpha", "Quarrl Groups"}) + c.written +
        (c.goes_on ? Lines({"1 Tail 0.00 0 0.00 1.00 MAT 2.00 1  In_Battle"}) : "");
    // The comparison stops before the protocol, because the shot depends on the groups and is
    // checked in FiringAndTargetChoice.
    EXPECT_EQ(s.target.text().substr(0, s.target.text().find("\t\tBattle Protocol")), expected);
  }
}

TEST(BattlesTest, OwnGroupsAndTableOwners) {
  // The Guard and the Bomber both have a gun and ships left; the expected shot names the Bomber,
  // the later of the two. No group here loses ships, so the target stays empty.
  BattlesRun s(Lines({"Battle at Alpha",
                      "2 Stray 20 0 0 0 5 2",  // before any title: no owner
                      "Humans Groups",
                      "2 Scout 30 0 0 0 2 2",
                      "Your Groups",
                      "1 Guard 10 1 1 1 9 1",
                      "Zorg Groups",
                      "3 Bomber 20 1 2 1 8 3",
                      "Other Text",
                      "end"}));
  EXPECT_EQ(s.Convert(), -1);
  EXPECT_EQ(s.target.text(),
            Lines({"\t\tBattle at (#3) Alpha", "2 Stray 5.00 0 0.00 1.00 MAT 3.00 2  In_Battle",
                   "Humans Groups", "2 Scout 1.00 1.00 1.00 1.00 - 0.00 2  In_Battle",
                   "Your Groups", "1 Guard 1.00 1.00 1.00 1.00 - 0.00 1  In_Battle", "Zorg Groups",
                   "3 Bomber 8.00 2 0.64 1.00 MAT 4.00 3  In_Battle"}) +
                Protocol("Zorg Bomber fires on   : Destroyed"));
}

TEST(BattlesTest, FiringAndTargetChoice) {
  // The rule compares three numbers of a group: the count in front, the second number after the
  // name (guns) and the last one (ships left). With guns and ships left the group fires, even if
  // it lost some, as with 2 left of 3. Otherwise it becomes the target if fewer ships are left
  // than the count, so 3 of 3 and 4 of 3 change nothing.
  const struct {
    const char* name;
    const char* group;
    const char* shot;
  } cases[] = {
      {"guns and ships left", "3 Fighter 1 2 1 1 9 1", "Zorg Fighter fires on   : Destroyed"},
      {"armament with decimals fires", "3 Fighter 1 1.5 1 1 9 3",
       "Zorg Fighter fires on   : Destroyed"},
      {"lost ships but still firing", "3 Fighter 1 1 1 1 9 2", "Zorg Fighter fires on   : Destroyed"},
      {"no guns, lost ships", "3 Barge 1 0 0 1 9 2", "  fires on Zorg Barge : Destroyed"},
      {"guns, no ships left", "3 Fighter 1 1 1 1 9 0", "  fires on Zorg Fighter : Destroyed"},
      {"no guns, no losses", "3 Barge 1 0 0 1 9 3", "  fires on   : Destroyed"},
      {"more ships than before", "3 Barge 1 0 0 1 9 4", "  fires on   : Destroyed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BattlesRun s(Lines({"Battle at Alpha", "Zorg Groups", c.group, "", "end"}));
    EXPECT_EQ(s.Convert(), -1);
    const std::string& text = s.target.text();
    EXPECT_EQ(text.substr(text.find("\t\tBattle Protocol")), Protocol(c.shot));
  }
}

TEST(BattlesTest, EndOfReportEndsTheBlock) {
  // The last line has no line end, yet it must be converted as a group before the end of the input
  // closes the block and brings out the protocol.
  BattlesRun s("Battle at Alpha\r\nZorg Groups\r\n\r\n3 Fighter 40 2 5 3 10 1");
  EXPECT_EQ(s.Convert(), -1);
  EXPECT_EQ(s.target.text(),
            Lines({"\t\tBattle at (#3) Alpha", "Zorg Groups", "",
                   "3 Fighter 20.00 5 2.08 1.00 MAT 5.50 1  In_Battle"}) +
                Protocol("Zorg Fighter fires on   : Destroyed"));
  EXPECT_EQ(s.console.text(), "Battles .\r\n");
}

// A heading needs at least one line after it to open a battle. Without a battle the section title
// still goes to the console, with no dots, and the target stays untouched.
TEST(BattlesTest, NoBattle) {
  const struct {
    const char* name;
    std::string report;
  } cases[] = {
      {"none", Lines({"Zorg Groups", "3 Fighter 40 2 5 3 10 1", "end"})},
      {"heading on the last line", Lines({"x", "Battle at Alpha"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BattlesRun s(c.report);
    EXPECT_EQ(s.Convert(), -1);
    EXPECT_EQ(s.target.text(), "");
    EXPECT_EQ(s.console.text(), "Battles \r\n");
  }
}

TEST(BattlesTest, UnknownPlanetStops) {
  BattlesRun s(Lines({"Battle at Alpha", "Zorg Groups", "Battle at Nowhere", "Zorg Groups", "",
                      "end"}));
  EXPECT_EQ(s.Convert(), 41);
  // The heading at Nowhere first closes the battle at Alpha, so that battle is complete with its
  // protocol when the lookup fails. Nothing of the second battle is written.
  EXPECT_EQ(s.target.text(),
            Lines({"\t\tBattle at (#3) Alpha", "Zorg Groups"}) + Protocol("  fires on   : Destroyed"));
  // The dot comes before the planet lookup, so the failed battle has one too, and the stop leaves
  // the console line without its line end.
  EXPECT_EQ(s.console.text(), "Battles ..");
}

// Whole runs of the program. The first battle has no group that fires or
// loses ships; a line of blanks ends the second block and the section, so
// the battle at Gamma after it is not converted.
TEST(BattlesBinaryTest, BattlesUpToALineOfBlanks) {
  const testing::FixtureRun r = testing::RunFixture("battles_alpha.rep");
  EXPECT_EQ(r.status, 0) << r.console;
  // Battles keep the order of the report, not of the planet numbers: 13 comes before 12. The empty
  // names of the first shot are filled by the groups of the second battle.
  EXPECT_EQ(testing::TextBetween(r.target, testing::kStatusTableEnd, testing::kTextMapStart),
            Lines({"\t\tBattle at (#13) Beta", "", "Quarrl Groups",
                   "1 Rock 0.00 0 0.00 1.00 MAT 1.00 1  In_Battle", ""}) +
                Protocol("  fires on   : Destroyed") +
                Lines({"\t\tBattle at (#12) Alpha", "Your Groups",
                       "2 Scout 1.00 1.00 1.00 1.00 - 0.00 0  In_Battle", "Zorg Groups",
                       "3 Fighter 20.00 5.00 2.08 1.00 MAT 5.50 1  In_Battle"}) +
                Protocol("Zorg Fighter fires on Humans Scout : Destroyed"));
  EXPECT_NE(r.console.find(Lines({"Your ship types ", "Battles .."})), std::string::npos)
      << r.console;
}

// The Scouts come after the Fighters here and keep 1 ship of 2, which is loss enough to make them
// the target.
TEST(BattlesBinaryTest, TwoWordLineEndsTheSection) {
  const testing::FixtureRun r = testing::RunFixture("battles_two_word.rep");
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(testing::TextBetween(r.target, testing::kStatusTableEnd, testing::kTextMapStart),
            Lines({"\t\tBattle at (#12) Alpha", "Zorg Groups",
                   "3 Fighter 20.00 5.00 2.08 1.00 MAT 5.50 1  In_Battle", "Humans Groups",
                   "2 Scout 1.00 1.00 1.00 1.00 - 0.00 1  In_Battle"}) +
                Protocol("Zorg Fighter fires on Humans Scout : Destroyed"));
  EXPECT_NE(r.console.find(Lines({"Battles ."})), std::string::npos) << r.console;
}

}  // namespace
}  // namespace turnconv
