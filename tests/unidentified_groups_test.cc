// Unidentified groups read off the source report's text map.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/stop.h"
#include "sections/run.h"
#include "sections/sections.h"
#include "section_run.h"
#include "test_support.h"

namespace turnconv {
namespace {

using testing::Lines;

const std::string kFrame(72, '-');
const std::string kCornerAbove = "-100.00, 100.00      100.00, 100.00";
const std::string kCornerBelow = "-100.00, -100.00      100.00, -100.00";

/// A source text map: the corner line above, a frame line, 45 rows (empty
/// unless given), a frame line, the corner line below and a line after it.
std::string TextMap(const std::map<int, std::string>& rows,
                    const std::string& above = kCornerAbove,
                    const std::string& below = kCornerBelow) {
  std::string out = Lines({"Incoming Groups", "", above, kFrame});
  for (int row = 1; row <= 45; ++row) {
    auto it = rows.find(row);
    out += (it == rows.end() ? std::string() : it->second) + "\r\n";
  }
  return out + Lines({kFrame, below, "Your Worlds"});
}

/// Runs the section alone on a report, with the given half galaxy size.
struct MapRun : testing::SectionRun {
  explicit MapRun(std::string report, int half_size = 100)
      : testing::SectionRun(std::move(report)) {
    run.catalogue.StartSurvey(static_cast<std::int16_t>(2 * half_size));
  }
  int Convert() { return testing::SectionRun::Convert(ConvertUnidentifiedGroups); }
};

const std::string kHeading = Lines({"\t\tUnidentified Groups", "", "   X   Y"});

TEST(UnidentifiedGroupsTest, CellCentresInTargetFrame) {
  // Row 23 also holds planets and other marks, which are not groups.
  MapRun m(TextMap({{1, "-"},
                    {2, "\t-"},
                    {23, "  o   +   *                         -    o"},
                    {45, std::string(71, ' ') + "-"}}));
  EXPECT_EQ(m.Convert(), -1);
  EXPECT_EQ(m.target.text(),
            kHeading + Lines({"1.39 2.22", "23.61 6.67", "101.39 100.00", "198.61 197.78"}));
  EXPECT_EQ(m.console.text(), "Unidentified Groups ....\r\n");
}

TEST(UnidentifiedGroupsTest, ListedRowByRowLeftToRight) {
  // Corners 0..72 by 0..45 with no shift put a cell's centre at
  // (col - 0.5, row - 45.5), so each line shows the cell it came from.
  const std::string above = "0.00, 45.00      72.00, 45.00";
  const std::string below = "0.00, 0.00      72.00, 0.00";
  MapRun m(TextMap({{3, " -  -"}, {1, "-- x -"}}, above, below), 0);
  EXPECT_EQ(m.Convert(), -1);
  EXPECT_EQ(m.target.text(),
            kHeading + Lines({"0.50 -44.50", "1.50 -44.50", "5.50 -44.50", "1.50 -42.50",
                              "4.50 -42.50"}));
}

TEST(UnidentifiedGroupsTest, TabsAdvanceToDisplayColumns) {
  // With these corners and no shift, target x is the display column - 0.5.
  const std::string above = "0.00, 45.00      72.00, 45.00";
  const std::string below = "0.00, 0.00      72.00, 0.00";
  const struct {
    const char* name;
    std::string row;
    const char* x;
  } cases[] = {
      {"tab at column 1", "\t-", "8.50"},
      {"tab inside the first stop", "abc\t-", "8.50"},
      {"tab at column 8", "1234567\t-", "8.50"},
      {"tab right on a stop", "12345678\t-", "16.50"},
      {"two tabs", "\t\t-", "16.50"},
      {"tab at column 65", std::string(64, 'x') + "\t-", "72.50"},
      {"beyond the map's width", std::string(75, 'x') + "-", "75.50"},
      {"tab beyond column 73 goes back to it", std::string(80, 'x') + "\t-", "72.50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MapRun m(TextMap({{45, c.row}}, above, below), 0);
    EXPECT_EQ(m.Convert(), -1);
    EXPECT_EQ(m.target.text(), kHeading + Lines({std::string(c.x) + " -0.50"}));
  }
}

TEST(UnidentifiedGroupsTest, EveryStepKeptAsSixByteReal) {
  // Corners that put these cell centres within a hair of a half cent, so
  // that the printed figure shows whether each step of the computation was
  // stored as a 6-byte real, at the right points and no others.
  const struct {
    const char* name;
    const char* above;
    const char* below;
    std::map<int, std::string> rows;
    std::string lines;
  } cases[] = {
      {"first step of x and of y", "x y 90.32, 90.17", "-100.00, -100.00",
       {{3, std::string(13, ' ') + "-"}}, Lines({"35.68 20.39"})},
      {"adding the corner to x", "x y 90.32, 90.17", "-100.00, -100.00", {{3, " -"}},
       Lines({"3.96 20.39"})},
      {"no rounding inside a step", "x y 90.84, 0.41", "-90.84, -100.00",
       {{8, std::string(58, ' ') + "-"}}, Lines({"156.78 116.33"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MapRun m(TextMap(c.rows, c.above, c.below));
    EXPECT_EQ(m.Convert(), -1);
    EXPECT_EQ(m.target.text(), kHeading + c.lines);
  }
}

TEST(UnidentifiedGroupsTest, CornerWordsThatAreNoNumbersReadAsZero) {
  MapRun m(TextMap({{10, "   -"}}, "a b c, d", "e, f"));
  EXPECT_EQ(m.Convert(), -1);
  EXPECT_EQ(m.target.text(), kHeading + Lines({"100.00 100.00"}));
}

TEST(UnidentifiedGroupsTest, MapWithoutGroupsWritesNothing) {
  MapRun m(TextMap({{5, "  o  +  *"}}));
  EXPECT_EQ(m.Convert(), -1);
  EXPECT_EQ(m.target.text(), "");
  EXPECT_EQ(m.console.text(), "");
}

TEST(UnidentifiedGroupsTest, IncompleteMapStops) {
  const std::string rows = [] {
    std::string out;
    for (int row = 1; row <= 45; ++row) out += "\r\n";
    return out;
  }();
  const struct {
    const char* name;
    std::string report;
  } cases[] = {
      {"no map at all", Lines({"Nebrix Trevalor Nova9 Turn 12 Report Zorgons", "-", "Your Worlds"})},
      {"frame line with a trailing blank",
       Lines({"x", kCornerAbove, kFrame + " "}) + rows + Lines({kFrame + " ", kCornerBelow, "x"})},
      {"first frame line is the last line", Lines({"x", kCornerAbove, kFrame})},
      {"no second frame line", Lines({"x", kCornerAbove, kFrame}) + rows + Lines({kCornerBelow})},
      {"second frame line is the last line",
       Lines({"x", kCornerAbove, kFrame}) + rows + Lines({kFrame})},
      {"corner line below is the last line",
       Lines({"x", kCornerAbove, kFrame}) + rows + Lines({kFrame, kCornerBelow})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MapRun m(c.report);
    EXPECT_EQ(m.Convert(), 100);
    EXPECT_EQ(m.target.text(), "");
  }
}

TEST(UnidentifiedGroupsTest, RowsPastTheEndOfTheReportAreEmpty) {
  // A map cut short: the map is always taken as 45 rows, so the second
  // frame line (72 groups) and the corner line below it (3) are read as
  // rows 2 and 3, and the rows after the report's end read as empty.
  const std::string report =
      Lines({"x", kCornerAbove, kFrame, "-", kFrame, kCornerBelow, "end"});
  MapRun m(report);
  EXPECT_EQ(m.Convert(), -1);
  const std::string text = m.target.text();
  EXPECT_EQ(text.substr(0, kHeading.size() + 22), kHeading + Lines({"1.39 2.22", "1.39 6.67"}));
  EXPECT_EQ(m.console.text(), "Unidentified Groups " + std::string(76, '.') + "\r\n");
}

}  // namespace
}  // namespace turnconv

namespace turnconv {
namespace {

TEST(UnidentifiedGroupsBinaryTest, ReportWithoutTextMapStopsAfterEverySection) {
  // The same report with and without its text map (the corner line above
  // to the corner line below): without it, every section up to the other
  // groups is written as before, then the run stops with 100.
  const std::string full = testing::DataFile("fleet_medium.rep");
  const std::size_t map_start = full.find("-100.00, 100.00");
  const std::size_t map_end = full.find("\r\n", full.find("-100.00, -100.00")) + 2;
  ASSERT_NE(map_start, std::string::npos);
  std::string without_map = full;
  without_map.erase(map_start, map_end - map_start);

  testing::ScratchDir dir("ugroups-nomap");
  dir.Write("with.rep", full);
  dir.Write("without.rep", without_map);
  const auto with_map = testing::RunBinary(dir, {"with.rep", "with.out"}, "200\n");
  ASSERT_EQ(with_map.status, 0) << with_map.console;
  dir.Write("Orion7.map", "");  // a first run again
  const auto stopped = testing::RunBinary(dir, {"without.rep", "without.out"}, "200\n");
  EXPECT_EQ(stopped.status, StopExitStatus(StopCode::kNoTextMap));
  const std::string tail =
      Lines({"Other groups ...", "Problem #100",
             "The report without.rep has no complete text map (two lines of 72 '-' and a line "
             "after them) up to its end at line 90: it may be cut short."});
  ASSERT_GE(stopped.console.size(), tail.size());
  EXPECT_EQ(stopped.console.substr(stopped.console.size() - tail.size()), tail);

  // The drawn F number of the group in space may differ between the runs.
  const auto mask = [](std::string text) {
    const std::size_t at = text.find(" Alpha #");
    if (at != std::string::npos) text.replace(at + 8, text.find(' ', at + 8) - at - 8, "N");
    return text;
  };
  const std::string unidentified =
      Lines({"\t\tUnidentified Groups", "", "   X   Y", "1.39 2.22", "23.61 6.67",
             "101.39 100.00", "198.61 197.78"});
  EXPECT_EQ(mask(dir.Read("without.out")) + unidentified, mask(dir.Read("with.out")));
  // The catalogue is saved: the galaxy record and the 11 planets.
  EXPECT_EQ(dir.Read("Orion7.map").size(), 12u * 24u);
}

}  // namespace
}  // namespace turnconv
