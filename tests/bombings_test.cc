// The bombings section: planet numbers, the target's column order and the
// read position left for the incoming groups.
#include <gtest/gtest.h>

#include <string>

#include "sections/sections.h"
#include "text/numbers.h"
#include "section_run.h"
#include "test_support.h"

namespace turnconv {
namespace {

using testing::Lines;

/// The bombings section on an in-memory report. The catalogue holds Gamma
/// (1), a planet this report does not name (2), Alpha (3 to 12, the last
/// one counts) and Beta (13).
struct BombingsRun : testing::SectionRun {
  explicit BombingsRun(std::string report) : SectionRun(std::move(report)) {
    // The survey is started before planets are appended, and the numbers then follow the order of
    // the calls.
    run.catalogue.StartSurvey(100);
    run.catalogue.AppendPlanet(TextToReal("1"), TextToReal("1"), "Gamma");
    // The empty name matters: a table row without a planet name finds this entry, as the "blanks
    // only" case of OddLines shows.
    run.catalogue.AppendPlanet(TextToReal("2"), TextToReal("2"), "");
    // Ten entries share one name and position; appending does not merge them, so a lookup of Alpha
    // has to choose, and the expected rows show 12.
    for (int n = 3; n <= 12; ++n)
      run.catalogue.AppendPlanet(TextToReal("3"), TextToReal("3"), "Alpha");
    run.catalogue.AppendPlanet(TextToReal("4"), TextToReal("4"), "Beta");
  }
  int Convert() { return SectionRun::Convert(ConvertBombings); }
};

// This head is written once the source's column header has been accepted. A missing header stops
// the run after the first two lines.
const std::string kHead = Lines({"\t\tBombings", "", "W O # N P I P $ M C A"});

TEST(BombingsTest, TableAndReadPositionAfterIt) {
  // After the planet name, the source order 500.00 250.00 15.00 3.00 20.00 100.00 becomes 500.00
  // 250.00 100.00 15.00 3.00 20.00 250.00: the sixth value moves to third place and the second is
  // repeated at the end. Values are copied as text, so 500 gains no decimals, and a tab separates
  // words as a blank does.
  BombingsRun s(Lines({"Zorg Groups",
                       "",
                       "   Bombings",
                       "",
                       " O  N  P  I  $  M  C  P",
                       "Zorg Alpha 500.00 250.00 15.00 3.00 20.00 100.00",
                       "Quarrl\tBeta\t500\t7\t1\t2\t3\t4",
                       "",
                       "Incoming Groups",
                       "end"}));
  EXPECT_EQ(s.Convert(), -1);
  EXPECT_EQ(s.target.text(),
            kHead +
                Lines({"Unidentyfied Zorg 12 Alpha 500.00 250.00 100.00 15.00 3.00 20.00 250.00 Wiped",
                       "Unidentyfied Quarrl 13 Beta 500 7 4 1 2 3 7 Wiped", ""}));
  EXPECT_EQ(s.console.text(), "Bombings ..\r\n");
  // The empty line that ends the table is consumed, so the next section starts reading right at
  // its own title.
  EXPECT_EQ(s.reader.ReadLine(), "Incoming Groups");
}

TEST(BombingsTest, OddLines) {
  // Only an empty line ends the table, so a line of blanks is still a row. Missing words leave
  // their separating blanks in place, and words after the eighth are dropped.
  const struct {
    const char* name;
    const char* line;
    const char* written;
  } cases[] = {
      {"blanks only", "   ", "Unidentyfied   2         Wiped"},
      {"short line", "Zorg Gamma 10", "Unidentyfied Zorg 1 Gamma 10       Wiped"},
      {"extra words", "Zorg Gamma 1 2 3 4 5 6 7 8", "Unidentyfied Zorg 1 Gamma 1 2 6 3 4 5 2 Wiped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BombingsRun s(Lines({"Bombings", "ONPI$MCP", c.line, "", "end"}));
    EXPECT_EQ(s.Convert(), -1);
    EXPECT_EQ(s.target.text(), kHead + Lines({c.written, ""}));
  }
}

TEST(BombingsTest, EmptyTableLooksUpNoPlanet) {
  // The catalogue holds an unnamed planet, so a lookup for the empty line would succeed unnoticed
  // in the target as an extra row; the console without dots confirms that no row was counted.
  BombingsRun s(Lines({"Bombings", "ONPI$MCP", "", "end"}));
  EXPECT_EQ(s.Convert(), -1);
  EXPECT_EQ(s.target.text(), kHead + Lines({""}));
  EXPECT_EQ(s.console.text(), "Bombings \r\n");
}

TEST(BombingsTest, TableAtTheEndOfTheReport) {
  // The final row has no line end and no empty line after it, but the target table is still closed
  // with an empty line.
  BombingsRun s("Bombings\r\nONPI$MCP\r\nZorg Gamma 1 2 3 4 5 6");
  EXPECT_EQ(s.Convert(), -1);
  EXPECT_EQ(s.target.text(), kHead + Lines({"Unidentyfied Zorg 1 Gamma 1 2 6 3 4 5 2 Wiped", ""}));
  EXPECT_EQ(s.console.text(), "Bombings .\r\n");
}

TEST(BombingsTest, MissingSectionWritesNothing) {
  const struct {
    const char* name;
    std::string report;
    const char* first_line;
  } cases[] = {
      {"none", Lines({"Battle at Alpha", "ONPI$MCP", "Zorg Alpha 1 2 3 4 5 6", "", "end"}),
       "Battle at Alpha"},
      {"section line last", Lines({"x", "Bombings"}), "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BombingsRun s(c.report);
    // Reading one line first moves the reader off the start, so the last check proves that a
    // failed search goes back to the beginning. Unlike the battles, a missing section prints no
    // title on the console.
    s.reader.ReadLine();
    EXPECT_EQ(s.Convert(), -1);
    EXPECT_EQ(s.target.text(), "");
    EXPECT_EQ(s.console.text(), "");
    EXPECT_EQ(s.reader.ReadLine(), c.first_line);
  }
}

TEST(BombingsTest, Stops) {
  // What was written before a stop remains: the title and its empty line for code 42, and the
  // finished Alpha row for code 41.
  const struct {
    const char* name;
    std::string report;
    int code;
    std::string written;
  } cases[] = {
      {"no column header", Lines({"Bombings", "Zorg Alpha 1 2 3 4 5 6", "", "end"}), 42,
       Lines({"\t\tBombings", ""})},
      {"unknown planet",
       Lines({"Bombings", "ONPI$MCP", "Zorg Alpha 1 2 3 4 5 6", "Zorg Nowhere 1 2 3 4 5 6", "",
              "end"}),
       41, kHead + Lines({"Unidentyfied Zorg 12 Alpha 1 2 6 3 4 5 2 Wiped"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BombingsRun s(c.report);
    EXPECT_EQ(s.Convert(), c.code);
    EXPECT_EQ(s.target.text(), c.written);
  }
}

// A whole run of the program: the bombings follow the status table.
TEST(BombingsBinaryTest, BombedPlanetsWithTheirNumbers) {
  const testing::FixtureRun r = testing::RunFixture("bombings_alpha.rep");
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(testing::TextBetween(r.target, testing::kStatusTableEnd, testing::kTextMapStart),
            kHead + Lines({"Unidentyfied Zorg 12 Alpha 500.00 250.00 100.00 15.00 3.00 20.00 250.00 Wiped",
                           "Unidentyfied Quarrl 13 Beta 12 7 4 1 2 3 7 Wiped", ""}));
  // The battles line has no dots and stands directly before the bombings line, whose two dots
  // match the two rows.
  EXPECT_NE(r.console.find(Lines({"Battles ", "Bombings .."})), std::string::npos) << r.console;
}

}  // namespace
}  // namespace turnconv
