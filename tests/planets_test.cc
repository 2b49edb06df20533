// The planets section: catalogue numbers, the target frame, and the S and
// R values that the map file carries from turn to turn.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/stop.h"
#include "catalogue/catalogue.h"
#include "sections/run.h"
#include "sections/sections.h"
#include "text/numbers.h"
#include "text/two_decimals.h"
#include "test_support.h"

namespace turnconv {
namespace {

using testing::Lines;

// Titles as the section writes them. The tests compare the target text byte for byte, so the tabs
// and runs of blanks count.
constexpr const char* kInhabitedColumns = "  #  X   Y     N\t\t     S\t P   I   R  P   $  M  C  L";
constexpr const char* kOtherColumns = "  #  X   Y     N\t\t     S\t   R  $  M";

// Text that is no number becomes 0 without complaint, so a typing error in a test value shows up
// only as a wrong result.
Real6 R(const char* text) { return TextToReal(text); }

// The planets section on its own, in a galaxy of size 100 (H = 50) whose
// catalogue holds 1 Alpha (10, 20) S 40 R 4, 2 Beta (-30, 5) S 7 R 2 and
// 3 Gamma (0.5, -0.5) S 0 R 0.
class Planets {
 public:
  explicit Planets(const std::string& report)
      : run(SourceReport(report), console, input) {
    run.target.SetTarget(&target);
    // The survey starts before the first planet is appended, and the order of the Add calls fixes
    // the numbers 1, 2 and 3 that the expected lines begin with.
    run.catalogue.StartSurvey(100);
    Add("10", "20", "40", "4");
    Add("-30", "5", "7", "2");
    Add("0.5", "-0.5", "0", "0");
  }
  void Add(const char* x, const char* y, const char* s, const char* r) {
    const int n = run.catalogue.AppendPlanet(R(x), R(y), "");
    run.catalogue.Record(n).s = R(s);
    run.catalogue.Record(n).r = R(r);
  }
  /// Runs the section from the first line and moves `reader` to where it
  /// left the report; the stop code it ends with, or -1.
  int Convert() {
    try {
      // ConvertPlanets returns the position where it left the report. If it throws StopRun
      // instead, the assignment is never reached and reader still stands at the start, while the
      // text and catalogue values written before the stop remain for the test to inspect.
      reader = ReportReader(run.source, ConvertPlanets(run.Context(), 0));
    } catch (const StopRun& stop) {
      return StopNumber(stop.code);
    }
    return -1;
  }
  std::string S(int n) { return TwoDecimalText(run.catalogue.Record(n).s); }
  // The R value of planet n. A member called R would hide the free function R that Add calls.
  std::string R6(int n) { return TwoDecimalText(run.catalogue.Record(n).r); }

  // The order of these members matters: C++ initialises them as declared, so console and input
  // exist before run receives them, and run.source exists before reader is built on it.
  StringOutput console;
  StringOutput target;
  std::istringstream input;
  TestWorkspace workspace;
  Run run;
  ReportReader reader{run.source, 0};
};

// The expected text of one whole table: title, empty line, column titles, the given lines and a
// closing empty line. With no lines the frame alone remains, which is what an empty inhabited
// table must produce.
std::string Inhabited(const std::string& owner, std::initializer_list<std::string_view> lines) {
  std::string out = Lines({"\t\t" + owner + " Planets", "", kInhabitedColumns});
  out += Lines(lines);
  return out + Lines({""});
}

std::string Other(const char* title, std::initializer_list<std::string_view> lines) {
  std::string out = Lines({std::string("\t\t") + title + " Planets", "", kOtherColumns});
  out += Lines(lines);
  return out + Lines({""});
}

// One line of a race's table: the line written, and what the catalogue
// holds afterwards.
TEST(PlanetsTest, InhabitedLines) {
  // A source line gives name, X, Y, R, S, P and I, then either three numbers and a word or a
  // bracketed turn. The target counts from the corner: X + 50 and 50 - Y, so (10, 20) becomes 60
  // and 30. The last column is I + (P - I) / 4: for 800 and 400 that is 400 + 100 = 500. Positions
  // match by value, so 10.0 still finds planet 1, and the unknown position of Delta gets the next
  // number, 4. Unreadable S and R overwrite the stored values with 0.
  const struct {
    const char* source;
    const char* target;
    int number;
    const char* s;
    const char* r;
  } cases[] = {
      {"Alpha 10 20 3.5 25 800 400 1 2 3 Drive",
       "1  60.00 30.00 Alpha 25.00 800 400 3.50 Drive 1 2 3 500.00", 1, "25.00", "3.50"},
      {"Alpha 10.0 20 3.5 25 800 400 (7)",
       "1  60.00 30.00 Alpha 25.00 800 400 3.50 seen_on_7 0 0 0 500.00", 1, "25.00", "3.50"},
      {"Alpha 10 20 3.5 25 80 80", "1  60.00 30.00 Alpha 25.00 80 80 3.50 seen_on_ 0 0 0 80.00",
       1, "25.00", "3.50"},
      {"Alpha 10 20 x y 1 1 (3)", "1  60.00 30.00 Alpha 0.00 1 1 0.00 seen_on_3 0 0 0 1.00", 1,
       "0.00", "0.00"},
      {"Beta -30 5 9 70 100 0 [2025]",
       "2  20.00 45.00 Beta 70.00 100 0 9.00 seen_on_2025 0 0 0 25.00", 2, "70.00", "9.00"},
      {"Delta -50 50 1 2 0 0", "4  0.00 0.00 Delta 2.00 0 0 1.00 seen_on_ 0 0 0 0.00", 4, "2.00",
       "1.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    Planets p(Lines({"Quarrl Worlds", c.source, "", "x"}));
    EXPECT_EQ(p.Convert(), -1);
    EXPECT_EQ(p.target.text(), Inhabited("Quarrl", {c.target}));
    EXPECT_EQ(p.console.text(), "Planets +\r\n");
    EXPECT_EQ(p.S(c.number), c.s);
    EXPECT_EQ(p.R6(c.number), c.r);
    EXPECT_TRUE(p.run.catalogue.Seen(c.number));
  }
}

TEST(PlanetsTest, OwnLinesLoseTheirFirstTwoCharacters) {
  Planets p(Lines({"Your Worlds", "You own these:", "   X  Y  R  S  P  I  $  M  C  P",
                   "AB-Prime 1 2 3 4", "1 Alpha 10 20 5 50 9 1 0 0 0 Drive", "", "x"}));
  EXPECT_EQ(p.Convert(), -1);
  EXPECT_EQ(p.target.text(),
            Inhabited("Your", {"4  51.00 48.00 -Prime 4.00   3.00 seen_on_ 0 0 0 0.00",
                               "1  60.00 30.00 Alpha 50.00 9 1 5.00 Drive 0 0 0 3.00"}));
  EXPECT_EQ(p.console.text(), "Planets **\r\n");
}

TEST(PlanetsTest, OtherWorldsTable) {
  // Lines with R and S go to the Uninhabited table, lines with a position only to the Unidentyfied
  // one, and a table without lines is left out. A long line only raises what is stored: Alpha has
  // S 40 and R 4, so R 2 and S 30 change nothing, while R 50 and S 60 replace both. A short line
  // shows the stored values under the report's name, so U1 at (-30, 5) appears as planet 2 with S
  // 7 and R 2. After "Other known Worlds" the long line is converted but the short one is not.
  const struct {
    const char* name;
    std::string report;
    std::string target;
    const char* progress;
  } cases[] = {
      {"both kinds, in any order",
       Lines({"Other Worlds", "Alpha 10 20 2 30", "U1 -30 5", "Gamma 0.5 -0.5", "New 1 1 1 1", ""}),
       Other("Uninhabited", {"1  60.00 30.00  Alpha  40.00  4.00 0 0",
                             "4  51.00 49.00  New  1.00  1.00 0 0"}) +
           Other("Unidentyfied", {"2  20.00 45.00 U1 7.00 0 0 2.00 0 0 0 0 0 0",
                                  "3  50.50 50.50 Gamma 0.00 0 0 0.00 0 0 0 0 0 0"}),
       "oo.."},
      {"short lines only", Lines({"Other Worlds", "U1 -30 5", "Far 40 -40", ""}),
       Other("Unidentyfied", {"2  20.00 45.00 U1 7.00 0 0 2.00 0 0 0 0 0 0",
                              "4  90.00 90.00 Far 0.00 0 0 0.00 0 0 0 0 0 0"}),
       ".."},
      {"long lines only, values raised", Lines({"Other Worlds", "Alpha 10 20 50 60", ""}),
       Other("Uninhabited", {"1  60.00 30.00  Alpha  60.00  50.00 0 0"}), "o"},
      {"empty first line", Lines({"Other Worlds", "", "Alpha 10 20 2 30", "U1 -30 5", ""}), "", ""},
      {"word 1 Other is always the other-worlds form",
       Lines({"Other known Worlds", "Alpha 10 20 2 30", "U1 -30 5", ""}),
       Other("Uninhabited", {"1  60.00 30.00  Alpha  40.00  4.00 0 0"}), "o"},
      {"any other word 1 names a race", Lines({"Black Hole Worlds", "Beta -30 5 1 1 1 1", ""}),
       Inhabited("Black", {"2  20.00 45.00 Beta 1.00 1 1 1.00 seen_on_ 0 0 0 1.00"}), "+"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Planets p(Lines({"Nebrix"}) + c.report + Lines({"end"}));
    EXPECT_EQ(p.Convert(), -1);
    EXPECT_EQ(p.target.text(), c.target);
    EXPECT_EQ(p.console.text(), "Planets " + std::string(c.progress) + "\r\n");
  }
}

// The same planet in every kind of table, in the report's order of tables:
// one number; inhabited lines overwrite, uninhabited ones raise,
// unidentified ones show what is kept.
TEST(PlanetsTest, OnePositionOneNumberAcrossTables) {
  // Alpha starts with S 40 and R 4. Quarrl's line sets 10 and 9, the own line sets 20 and 2, and
  // the uninhabited line with S 15 and R 3 keeps the larger of each, 20 and 3, which the last
  // table then shows.
  Planets p(Lines({"Quarrl Worlds", "Alpha 10 20 9 10 1 1", "", "Your Worlds", "X Y R S",
                   "1 Alpha 10 20 2 20 1 1", "", "Other Worlds", "Alpha 10 20 3 15",
                   "Alpha 10 20", "", "end"}));
  EXPECT_EQ(p.Convert(), -1);
  EXPECT_EQ(p.target.text(),
            Inhabited("Quarrl", {"1  60.00 30.00 Alpha 10.00 1 1 9.00 seen_on_ 0 0 0 1.00"}) +
                Inhabited("Your", {"1  60.00 30.00 Alpha 20.00 1 1 2.00 seen_on_ 0 0 0 1.00"}) +
                Other("Uninhabited", {"1  60.00 30.00  Alpha  20.00  3.00 0 0"}) +
                Other("Unidentyfied", {"1  60.00 30.00 Alpha 20.00 0 0 3.00 0 0 0 0 0 0"}));
  EXPECT_EQ(p.console.text(), "Planets +*o.\r\n");
  EXPECT_EQ(p.run.catalogue.PlanetCount(), 3);
}

TEST(PlanetsTest, NoTablesNoLines) {
  // Neither line is a title: one has Worlds as its first word, the other a colon after it. The
  // progress line is still written, and the read position returns to the first line.
  Planets p(Lines({"Nebrix", "Worlds of wonder", "Your Worlds:", "end"}));
  EXPECT_EQ(p.Convert(), -1);
  EXPECT_EQ(p.target.text(), "");
  EXPECT_EQ(p.console.text(), "Planets \r\n");
  EXPECT_EQ(std::string(p.reader.ReadLine()), "Nebrix");
}

TEST(PlanetsTest, InhabitedTableWithEmptyFirstLineEndsAtOnce) {
  // An inhabited table that is empty still gets its title and columns, unlike the other worlds,
  // which then write nothing. The planet after the empty line is not read, so Alpha keeps its S of
  // 40.
  for (const std::string& report :
       {Lines({"Quarrl Worlds", "", "Alpha 10 20 1 1 1 1", "", "end"}),
        Lines({"Your Worlds", " X Y R S", "", "1 Alpha 10 20 1 1 1 1", "", "end"})}) {
    SCOPED_TRACE(report);
    Planets p(report);
    EXPECT_EQ(p.Convert(), -1);
    EXPECT_EQ(p.target.text(), Inhabited(report[0] == 'Q' ? "Quarrl" : "Your", {}));
    EXPECT_EQ(p.console.text(), "Planets \r\n");
    EXPECT_EQ(p.S(1), "40.00");
  }
}

// Column titles and lines of blanks hold no position: they neither end a
// table nor put a planet at the galaxy's centre.
TEST(PlanetsTest, ColumnAndBlankLinesAreNoPlanets) {
  Planets p(Lines({"Quarrl Worlds", "   X  Y  R  S  P  I", "Alpha 10 20 1 1 1 1", "   ",
                   "Beta -30 5 1 1 1 1", "", "Other Worlds", " X Y R S", "  \t", "Gamma 0.5 -0.5",
                   "\t", "", "end"}));
  EXPECT_EQ(p.Convert(), -1);
  EXPECT_EQ(p.target.text(),
            Inhabited("Quarrl", {"1  60.00 30.00 Alpha 1.00 1 1 1.00 seen_on_ 0 0 0 1.00",
                                 "2  20.00 45.00 Beta 1.00 1 1 1.00 seen_on_ 0 0 0 1.00"}) +
                Other("Unidentyfied", {"3  50.50 50.50 Gamma 0.00 0 0 0.00 0 0 0 0 0 0"}));
  // No stored planet lies at (0, 0), so a title or blank line read as that position would have
  // added a fourth.
  EXPECT_EQ(p.run.catalogue.PlanetCount(), 3);
}

TEST(PlanetsTest, YourWorldsWithoutColumnTitlesStop107) {
  Planets p(Lines({"Quarrl Worlds", "Alpha 10 20 9 99 1 1", "", "Your Worlds", "1 Beta -30 5",
                   "", "end"}));
  // The stop comes while looking for the column titles of the own planets. Quarrl's table is
  // complete by then, but the progress line lacks its line end.
  EXPECT_EQ(p.Convert(), 107);
  EXPECT_EQ(p.console.text(), "Planets +");
  EXPECT_EQ(p.S(1), "99.00");  // kept for the map file the stop saves
  EXPECT_EQ(p.target.text(),
            Inhabited("Quarrl", {"1  60.00 30.00 Alpha 99.00 1 1 9.00 seen_on_ 0 0 0 1.00"}));
}

// The routing table searches on from where the planets leave the report.
TEST(PlanetsTest, ReadPositionAfterwards) {
  // The position moves on only when an other-worlds table was found. Without one it falls back to
  // the first line, so the tables already converted come up again.
  const struct {
    const char* name;
    std::string report;
    const char* next_line;
  } cases[] = {
      {"after the unidentified planets",
       Lines({"Other Worlds", "Alpha 10 20 1 1", "U1 -30 5", "", "Routing Table", "x"}),
       "Routing Table"},
      {"after the empty line met looking for them",
       Lines({"Other Worlds", "Alpha 10 20 1 1", "", "Routing Table", "x"}), "Routing Table"},
      {"first line without other worlds",
       Lines({"Quarrl Worlds", "Alpha 10 20 1 1 1 1", "", "Routing Table", "x"}), "Quarrl Worlds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Planets p(c.report);
    EXPECT_EQ(p.Convert(), -1);
    EXPECT_EQ(std::string(p.reader.ReadLine()), c.next_line);
  }
}

// ---- Through the built program, two turns of one game ----

// Vega5, galaxy size 100: 31 planets; 1 at (5, -5), 17 at (-12.5, 30.25)
// with S 3 and R 8, 23 at (-20, 10) with S 70 and R 9, 31 at (15, -15).
std::string Vega5Map() {
  PlanetCatalogue c;
  c.StartSurvey(100);
  // Fillers that only take up numbers. At (201, 200) to (231, 200) they lie outside a galaxy that
  // reaches from -50 to 50, so no position within it can match them.
  for (int k = 1; k <= 31; ++k)
    c.AppendPlanet(Real6::FromExtended(200 + k), Real6::FromExtended(200), "");
  const auto place = [&c](int n, const char* x, const char* y, const char* s, const char* r) {
    c.Record(n) = MapRecord{R(x), R(y), R(s), R(r)};
  };
  place(1, "5", "-5", "0", "0");
  place(17, "-12.5", "30.25", "3", "8");
  place(23, "-20", "10", "70", "9");
  place(31, "15", "-15", "0", "0");
  return c.EncodeMap();
}

// Planet n of an encoded map as "S/R", for example "70.00/9.00" for planet 23 of Vega5Map.
std::string SOfMap(const std::string& map, int n) {
  PlanetCatalogue c;
  c.LoadMap(map);
  return TwoDecimalText(c.Record(n).s) + "/" + TwoDecimalText(c.Record(n).r);
}

TEST(PlanetsBinaryTest, TwoTurnsKeepNumbersAndValues) {
  testing::ScratchDir dir("planets");
  // With the map in place the run knows the galaxy size and needs no console input.
  dir.Write("Vega5.map", Vega5Map());

  dir.Write("t4.rep", testing::DataFile("planets_vega5_t4.rep"));
  const auto turn4 = testing::RunBinary(dir, {"t4.rep"});
  EXPECT_EQ(turn4.status, 0) << turn4.console;
  // One mark for each planet line: two own, one of a race, one uninhabited and one unidentified.
  EXPECT_NE(turn4.console.find("\r\nPlanets **+o.\r\n"), std::string::npos) << turn4.console;
  const std::string planets4 =
      Inhabited("Your",
                {"1  55.00 55.00 Homeworld 1000.00 800.00 400.00 10.00 Drive 12.50 3.00 7.25 500.00",
                 "32  62.00 32.00 Outpost 300.00 100.00 60.00 2.00 Cap 1.00 0.50 0.25 70.00"}) +
      Inhabited("Zorgons",
                {"23  30.00 40.00 Zorg-1 50.00 40.00 20.00 5.00 seen_on_12 0 0 0 25.00"}) +
      Other("Uninhabited", {"17  37.50 19.75  Tauri  3.00  10.00 0 0"}) +
      Other("Unidentyfied", {"31  65.00 65.00 U1 0.00 0 0 0.00 0 0 0 0 0 0"});
  const std::string report4 = dir.Read("Quarr004.rep");
  EXPECT_NE(report4.find("\r\n" + planets4), std::string::npos) << report4;
  const std::string map4 = dir.Read("Vega5.map");
  // Each record takes 24 bytes, four Real6 values of six, and one record stands before the
  // planets: 32 planets make 33 records.
  EXPECT_EQ(map4.size(), 33u * 24);
  EXPECT_EQ(SOfMap(map4, 1), "1000.00/10.00");
  // Tauri was uninhabited, so its R was raised from 8 to 10. Zorg-1 was inhabited, so its 70 and 9
  // were overwritten by the lower 50 and 5.
  EXPECT_EQ(SOfMap(map4, 17), "3.00/10.00");
  EXPECT_EQ(SOfMap(map4, 23), "50.00/5.00");
  EXPECT_EQ(SOfMap(map4, 32), "300.00/2.00");

  // Next turn: the race's planet is uninhabited now, Tauri is shown by its
  // position only, U1 is surveyed, and Nova is new.
  dir.Write("t5.rep", testing::DataFile("planets_vega5_t5.rep"));
  // This run starts from the map that turn 4 wrote, so the numbers and values expected below
  // depend on the first run.
  const auto turn5 = testing::RunBinary(dir, {"t5.rep"});
  EXPECT_EQ(turn5.status, 0) << turn5.console;
  EXPECT_NE(turn5.console.find("\r\nPlanets **oo..\r\n"), std::string::npos) << turn5.console;
  const std::string planets5 =
      Inhabited("Your",
                {"1  55.00 55.00 Homeworld 900.00 850.00 450.00 11.00 Drive 12.00 3.00 7.00 550.00",
                 "32  62.00 32.00 Outpost 320.00 120.00 70.00 2.50 Cap 1.00 0.50 0.25 82.50"}) +
      Other("Uninhabited", {"23  30.00 40.00  Zorg-1  60.00  5.00 0 0",
                            "31  65.00 65.00  U1  0.75  1.50 0 0"}) +
      Other("Unidentyfied", {"17  37.50 19.75 Tauri 3.00 0 0 10.00 0 0 0 0 0 0",
                             "33  50.00 50.00 Nova 0.00 0 0 0.00 0 0 0 0 0 0"});
  const std::string report5 = dir.Read("Quarr005.rep");
  EXPECT_NE(report5.find("\r\n" + planets5), std::string::npos) << report5;
  const std::string map5 = dir.Read("Vega5.map");
  EXPECT_EQ(map5.size(), 34u * 24);
  EXPECT_EQ(SOfMap(map5, 1), "900.00/11.00");
  EXPECT_EQ(SOfMap(map5, 17), "3.00/10.00");
  // Now uninhabited, planet 23 has its S raised from 50 to 60 and keeps R 5 from the turn before.
  // Planet 17 was shown by position only and stays unchanged.
  EXPECT_EQ(SOfMap(map5, 23), "60.00/5.00");
  EXPECT_EQ(SOfMap(map5, 31), "0.75/1.50");
  EXPECT_EQ(SOfMap(map5, 32), "320.00/2.50");
  EXPECT_EQ(SOfMap(map5, 33), "0.00/0.00");
  // The record before planet 1 must come through both turns byte for byte.
  EXPECT_EQ(map5.substr(0, 24), Vega5Map().substr(0, 24));
}

TEST(PlanetsBinaryTest, StopWithoutColumnTitlesSavesWhatWasLearnt) {
  testing::ScratchDir dir("planets-107");
  dir.Write("Vega5.map", Vega5Map());
  dir.Write("in.rep", testing::DataFile("planets_no_columns.rep"));
  const auto result = testing::RunBinary(dir, {"in.rep"});
  const std::string tail =
      "\r\nPlanets +Problem #107\r\nThe report in.rep has no column line (X Y R) for your planets "
      "after line 14: it may be cut short.\r\n";
  // The sizes are unsigned, so a console shorter than tail would wrap the subtraction and make
  // substr throw; the assertion ends the test first.
  ASSERT_GE(result.console.size(), tail.size());
  EXPECT_EQ(result.console.substr(result.console.size() - tail.size()), tail);
  // The race's line was read before the stop, and its values reach the map file although the run
  // failed: planet 23 had 70 and 9.
  EXPECT_EQ(SOfMap(dir.Read("Vega5.map"), 23), "50.00/5.00");
  const std::string report = dir.Read("Quarr004.rep");
  const std::string last = Inhabited(
      "Zorgons", {"23  30.00 40.00 Zorg-1 50.00 40.00 20.00 5.00 seen_on_12 0 0 0 25.00"});
  ASSERT_GE(report.size(), last.size());
  // The target report ends with the last table finished before the stop, with nothing of the own
  // planets after it.
  EXPECT_EQ(report.substr(report.size() - last.size()), last);
}

}  // namespace
}  // namespace turnconv
