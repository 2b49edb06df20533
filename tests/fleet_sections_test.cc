// Incoming groups, the routing table and ships in production.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "sections/run.h"
#include "sections/sections.h"
#include "section_run.h"
#include "test_support.h"

namespace turnconv {
namespace {

using testing::Lines;

using testing::SectionRun;

// ---- Incoming groups ----

TEST(IncomingGroupsTest, TableKeptWithFullPlanetNames) {
  // The planet list passed last is what shortened names are completed from: "pha" becomes Alpha
  // and "ta" becomes Beta. The rows mix runs of blanks with tabs, and the second carries six
  // values where the table has room for three.
  SectionRun s(Lines({"Nebrix Trevalor Nova9 Turn 12 Report Zorgons",
                      "   Incoming  Groups",
                      "",
                      "  O    D    R    S    M",
                      "pha    ta    12.40   3.50   20.00",
                      "\tta\tpha 1 2 3 4 5 6",
                      "",
                      "Your Worlds"}),
               {"Alpha", "Beta"});
  // -1 means that the conversion ended without a stop. Other values, such as 106 in
  // MissingColumnHeaderStops, are the numbers of stops.
  EXPECT_EQ(s.Convert(ConvertIncomingGroups), -1);
  // The title and column lines keep their spacing, while rows are rebuilt with single blanks and
  // cut after the fifth word, so 4 5 6 are gone from the second one. The search for the title
  // passes over its leading and doubled blanks.
  EXPECT_EQ(s.target.text(), Lines({"   Incoming  Groups", "", "  O    D    R    S    M",
                                    "Alpha Beta 12.40 3.50 20.00", "Beta Alpha 1 2 3", ""}));
  // Two rows give three dots, because the empty line that ends the table is counted too.
  EXPECT_EQ(s.console.text(), "Incoming groups ...\r\n");
  // The section leaves the reader at the top of the report, so the next line read is the first one
  // again.
  EXPECT_EQ(s.reader.ReadLine(), "Nebrix Trevalor Nova9 Turn 12 Report Zorgons");
}

// Each case shares one heading, which the section copies as it stands, so the same `head` serves
// as source and as expected target. With "pha" alone, the missing second name becomes Gamma, and
// the three missing values still get their separators, hence the three blanks at the end of that
// line.
TEST(IncomingGroupsTest, TableShapes) {
  const std::string head = Lines({"Incoming Groups", "", "O D R S M"});
  const struct {
    const char* name;
    std::string rows;  // source lines after the column header
    std::string table; // target lines after the column header
    // One dot for each row and one for the end of the table, whether that is an empty line or the
    // end of the report. An empty table therefore still shows one.
    const char* dots;
  } cases[] = {
      {"no groups", Lines({"", "pha ta 1 2 3"}), Lines({""}), "."},
      // A missing name completes like an empty one: to the last planet.
      {"short line", Lines({"pha", ""}), Lines({"Alpha Gamma   ", ""}), ".."},
      {"unknown names stay", Lines({"xyz Zeta 1 2 3", ""}), Lines({"xyz Zeta 1 2 3", ""}), ".."},
      {"report ends inside the table", "pha ta 1 2 3\r\n", Lines({"Alpha Beta 1 2 3", ""}), ".."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SectionRun s(head + c.rows, {"Alpha", "Beta", "Gamma"});
    EXPECT_EQ(s.Convert(ConvertIncomingGroups), -1);
    EXPECT_EQ(s.target.text(), head + c.table);
    EXPECT_EQ(s.console.text(), std::string("Incoming groups ") + c.dots + "\r\n");
  }
}

// The section looks only ahead of the reader. SeekKey has already moved past the table, so nothing
// is found; that is no stop, and the result is still -1 with no target or console text. The rewind
// happens even then.
TEST(IncomingGroupsTest, SearchesOnFromCurrentPosition) {
  const std::string report = Lines({"Incoming Groups", "O D R S M", "pha ta 1 2 3", "",
                                    "Bombings", "", "Planets follow"});
  SectionRun s(report, {"Alpha", "Beta"});
  std::string_view line;
  ASSERT_TRUE(s.reader.SeekKey("Bombings", &line));
  EXPECT_EQ(s.Convert(ConvertIncomingGroups), -1);
  EXPECT_EQ(s.target.text(), "");
  EXPECT_EQ(s.console.text(), "");
  EXPECT_EQ(s.reader.ReadLine(), "Incoming Groups");  // rewound
}

// The stop comes after output has begun: the title and the empty line are already in the target,
// and the console line has neither dots nor a line end.
TEST(IncomingGroupsTest, MissingColumnHeaderStops) {
  SectionRun s(Lines({"Incoming Groups", "", "pha ta 1 2 3", "", "end"}), {"Alpha", "Beta"});
  EXPECT_EQ(s.Convert(ConvertIncomingGroups), 106);
  EXPECT_EQ(s.target.text(), Lines({"Incoming Groups", ""}));
  EXPECT_EQ(s.console.text(), "Incoming groups ");
}

// ---- Routing table ----

const std::string kRoutesHead = Lines({"\t\tYour Routes", "", "N  $  M  C  E"});

// The source title and column line are not copied here; the target gets the fixed heading in
// kRoutesHead. Each of the five cells is completed on its own, and a lone "-" stays as it is.
TEST(RoutingTableTest, CellsWrittenWithFullNames) {
  SectionRun s(Lines({"Routing Table", "", "   N    $    M    C    E",
                      "pha     -     ta     mma     -", "-\t-\t-\t-\tta",
                      "ta ta pha pha mma", "", "Ships in Production"}),
               {"Alpha", "Beta", "Gamma"});
  EXPECT_EQ(s.Convert(ConvertRoutingTable), -1);
  EXPECT_EQ(s.target.text(), kRoutesHead + Lines({"Alpha - Beta Gamma -", "- - - - Beta",
                                                  "Beta Beta Alpha Alpha Gamma", ""}));
  EXPECT_EQ(s.console.text(), "Routing table ...\r\n");
  EXPECT_EQ(s.reader.ReadLine(), "Routing Table");  // rewound
}

// Unlike the incoming groups, the first line after the column titles is taken as a route without a
// test for emptiness, and only later empty lines end the table. A cell may match inside a name, as
// "mm" does in Gamma, whereas "--" and "x-" match no planet and are written unchanged.
TEST(RoutingTableTest, OddCells) {
  const std::string head = Lines({"Routing Table", "N $ M C E"});
  const struct {
    const char* name;
    std::string rows;
    std::string table;
    // One dot for each route; the line that ends the table adds none, unlike in the incoming
    // groups.
    const char* dots;
  } cases[] = {
      // Missing cells complete like empty names, to the last planet.
      {"short line", Lines({"pha -", ""}), Lines({"Alpha - Gamma Gamma Gamma", ""}), "."},
      // An empty first line is a route too, and the table goes on after it.
      {"empty first line", Lines({"", "pha - - - -", ""}),
       Lines({"Gamma Gamma Gamma Gamma Gamma", "Alpha - - - -", ""}), ".."},
      {"dash-like cells are names", Lines({"-- x- - mm -", ""}),
       Lines({"-- x- - Gamma -", ""}), "."},
      {"words after the fifth", Lines({"- - - - - pha ta", ""}), Lines({"- - - - -", ""}), "."},
      {"report ends inside the table", "pha - - - -\r\n- ta - - -",
       Lines({"Alpha - - - -", "- Beta - - -", ""}), ".."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SectionRun s(head + c.rows, {"Alpha", "Beta", "Gamma"});
    EXPECT_EQ(s.Convert(ConvertRoutingTable), -1);
    EXPECT_EQ(s.target.text(), kRoutesHead + c.table);
    EXPECT_EQ(s.console.text(), std::string("Routing table ") + c.dots + "\r\n");
  }
}

TEST(RoutingTableTest, TableBeforeCurrentPositionIsLeftOut) {
  SectionRun s(Lines({"Routing Table", "N $ M C E", "pha - - - -", "", "Other Worlds", "",
                      "end"}),
               {"Alpha"});
  std::string_view line;
  // The key is given without blanks and still finds the line "Other Worlds".
  ASSERT_TRUE(s.reader.SeekKey("OtherWorlds", &line));
  EXPECT_EQ(s.Convert(ConvertRoutingTable), -1);
  EXPECT_EQ(s.target.text(), "");
  EXPECT_EQ(s.console.text(), "");
  EXPECT_EQ(s.reader.ReadLine(), "Routing Table");
}

TEST(RoutingTableTest, MissingColumnHeaderStops) {
  SectionRun s(Lines({"Routing Table", "", "pha - - - -", "", "end"}), {"Alpha"});
  EXPECT_EQ(s.Convert(ConvertRoutingTable), 107);
  // The whole target heading, column titles included, is already written when the source's column
  // line turns out to be missing.
  EXPECT_EQ(s.target.text(), kRoutesHead);
  EXPECT_EQ(s.console.text(), "Routing table ");
}

// ---- Ships in production ----

const std::string kProductionHead = Lines({"\t\tShips In Production", "", "# N S C P L M"});

TEST(ShipsInProductionTest, LinesLedByPlanetNumber) {
  SectionRun s(Lines({"Routing Table", "", "  Ships  in  Production", "",
                      "  N   P   C   U", "Alpha   Cruiser   12.50   0.35",
                      "Twin Scout 1.00 0.10 extra words", "Beta\tDrone", "", "Your Groups"}),
               {"Twin", "Beta", "x", "y", "z", "Twin", "Alpha"});
  // The search starts at the top of the report, as the routing table leaves it.
  EXPECT_EQ(s.Convert(ConvertShipsInProduction), -1);
  // The leading number is the planet's place in the list, counted from 1: Alpha is seventh. Words
  // after the fourth are dropped and "0 0" is put at the end. Drone has no third or fourth word,
  // so two empty values leave three blanks before the zeros.
  EXPECT_EQ(s.target.text(),
            kProductionHead + Lines({"7 Alpha Cruiser 12.50 0.35 0 0",
                                     "6 Twin Scout 1.00 0.10 0 0",  // the last of two Twins
                                     "2 Beta Drone   0 0", ""}));
  EXPECT_EQ(s.console.text(), "Prodtable ...\r\n");
  EXPECT_EQ(s.reader.ReadLine(), "Routing Table");  // rewound
}

TEST(ShipsInProductionTest, EmptyTableWritesNoLine) {
  // An empty line right after the column titles names no planet; looking
  // it up would stop the run, or pick a planet this report does not show.
  SectionRun s(Lines({"Ships in Production", "N P C U", "", "Alpha Cruiser 1 2", ""}),
               {"Alpha", ""});
  // The empty line ends the table at once, so the Alpha row after it is not converted and no dot
  // is shown. The routing table would take the same line as a route.
  EXPECT_EQ(s.Convert(ConvertShipsInProduction), -1);
  EXPECT_EQ(s.target.text(), kProductionHead + Lines({""}));
  EXPECT_EQ(s.console.text(), "Prodtable \r\n");
}

TEST(ShipsInProductionTest, Stops) {
  {
    SCOPED_TRACE("no column header");
    SectionRun s(Lines({"Ships in Production", "", "Alpha Cruiser 1 2", "", "end"}), {"Alpha"});
    // Here the column titles are not yet in the target at the stop, unlike in the routing table.
    EXPECT_EQ(s.Convert(ConvertShipsInProduction), 72);
    EXPECT_EQ(s.target.text(), Lines({"\t\tShips In Production", ""}));
    EXPECT_EQ(s.console.text(), "Prodtable ");
  }
  {
    SCOPED_TRACE("planet not in the catalogue");
    SectionRun s(Lines({"Ships in Production", "N P C U", "Alpha Cruiser 1 2",
                        "alpha Cruiser 1 2", "", "end"}),
                 {"Alpha"});
    // Planet names must match exactly here, case included, so "alpha" does not find Alpha. The row
    // before it stays in the target with its dot; the failing row leaves neither.
    EXPECT_EQ(s.Convert(ConvertShipsInProduction), 41);
    EXPECT_EQ(s.target.text(), kProductionHead + Lines({"1 Alpha Cruiser 1 2 0 0"}));
    EXPECT_EQ(s.console.text(), "Prodtable .");
  }
}

TEST(ShipsInProductionTest, NoSectionWritesNothing) {
  SectionRun s(Lines({"Nebrix Trevalor Nova9 Turn 12 Report Zorgons", "Ships in Production"}),
               {"Alpha"});
  EXPECT_EQ(s.Convert(ConvertShipsInProduction), -1);  // a key on the last line is missed
  EXPECT_EQ(s.target.text(), "");
  EXPECT_EQ(s.console.text(), "");
}

}  // namespace
}  // namespace turnconv

// ---- The fleet sections through the built program ----

namespace turnconv {
namespace {

TEST(FleetReportBinaryTest, MediumReportConvertsThroughEverySection) {
  // A first run of a small game: own race Humans, Alpha is planet 7 of
  // the own table, Quarrl and Vorn have group tables, the text map shows
  // four groups, and a battle names its own "Your Groups" table before
  // the player's groups section.
  testing::ScratchDir dir("fleet-medium");
  dir.Write("orion.rep", testing::DataFile("fleet_medium.rep"));
  // The input line answers the galaxy size question that a first run asks.
  const auto result = testing::RunBinary(dir, {"orion.rep"}, "200\n");
  EXPECT_EQ(result.status, 0) << result.console;
  const std::string tail = Lines({"Incoming groups ...", "Planets *******++o.", "Routing table ..",
                                  "Prodtable ..", "Your groups ...", "Other groups ...",
                                  "Unidentified Groups ....",
                                  "All done, result in Human012.rep"});
  // Without this check, a shorter console text would make the unsigned subtraction below wrap
  // around, and substr would throw instead of the test failing with the console shown.
  ASSERT_GE(result.console.size(), tail.size()) << result.console;
  EXPECT_EQ(result.console.substr(result.console.size() - tail.size()), tail);

  const std::string target = dir.Read("Human012.rep");
  const std::string incoming =
      Lines({"              Incoming Groups", "", "  O      D      R      S      M",
             "Alpha Beta 12.40 3.50 20.00", "Homeworld Gamma 7.00 2.25 11.00", "",
             "\t\tYour Planets"});
  EXPECT_NE(target.find(incoming), std::string::npos) << target;

  // This is compared with the target from the routes heading to its very end, so any text after
  // the last unidentified group fails the test too. The N after "Alpha #" stands in for a number
  // that the test only holds to a range.
  const std::string from_routes = Lines({
      "\t\tYour Routes", "", "N  $  M  C  E", "Alpha - Beta Gamma -", "- - - - Kepler", "",
      "\t\tShips In Production", "", "# N S C P L M", "7 Alpha Cruiser 12.50 0.35 0 0",
      "1 Homeworld Fighter 3.00 1.00 0 0", "",
      "\t\tYour Groups", "",
      "G  #  T \t    D  W  S  C\tT\tQ  D\t\t    F\t\t\t    R\t   P\t  M  L",
      "12 5 Fighter 1.50 1.00 1.00 0.00 - 0 Alpha #N 3.75 0 0 - In_Space",
      "13 2 Hauler 1.00 0.00 0.00 1.00 COL 0.50 Beta - - 0 0 - In_Orbit",
      "14 1 Scout 1.00 0.00 0.00 0.00 - 0 Homeworld - - 0 0 - In_Orbit", "",
      "\t\tQuarrl Groups", "", "#  T \t    D  W  S  C\tT\tQ  D\tP\t  M",
      "3 Cruiser 16.00 1.50 2.20 1.00 MAT 35.50 Alpha 0 40.00",
      "1 Scout 1.80 1.00 0.46 0 - 0 Beta 0 3.00", "",
      "\t\tVorn Groups", "", "#  T \t    D  W  S  C\tT\tQ  D\tP\t  M",
      "4 Drone 0.00 0 0.00 0 - 0 Kepler 0 0", "",
      "\t\tUnidentified Groups", "", "   X   Y", "1.39 2.22", "23.61 6.67", "101.39 100.00",
      "198.61 197.78"});
  const std::size_t routes = target.find("\t\tYour Routes");
  ASSERT_NE(routes, std::string::npos) << target;
  // The search starts at the routes so that an earlier match cannot be taken. " Alpha #" is 8
  // characters long, so the number begins at draw + 8 and runs to the next blank.
  const std::size_t draw = target.find(" Alpha #", routes);
  ASSERT_NE(draw, std::string::npos);
  const std::size_t draw_end = target.find(' ', draw + 8);
  const int number = std::stoi(target.substr(draw + 8, draw_end - draw - 8));
  EXPECT_GE(number, 1);
  EXPECT_LE(number, 11);  // the catalogue's planets
  std::string masked = target.substr(routes);
  // Positions are less `routes` because `masked` begins there. The number may have one or two
  // digits, and its whole length is replaced by the single N.
  masked.replace(draw - routes + 8, draw_end - draw - 8, "N");
  EXPECT_EQ(masked, from_routes);
}

}  // namespace
}  // namespace turnconv
