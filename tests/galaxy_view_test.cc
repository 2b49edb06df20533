// What a conversion tells a front end that draws the galaxy (the page), and
// the pieces of the driver that the page calls on their own.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "driver/convert.h"
#include "sections/galaxy_view.h"
#include "sections/run.h"
#include "test_support.h"

namespace turnconv {
namespace {

using testing::Lines;

// Your planets Alpha and Beta, the race planet Gamma, the other worlds
// Delta (uninhabited), U1 (unidentified) and `more`, and two of your
// groups, one flying to Alpha (shown as "pha") and one in orbit.
std::string Report(const std::string& more = "") {
  // With `more` empty the list only gains a second blank line after the other worlds, so the
  // default report still holds five planets.
  return Lines({"Nebrix Trevalor Nova9 Turn 12 Report Zorgons"}) +
         testing::StatusAndPlanetTables() +
         Lines({"Other Worlds", "Delta -5 -5 3 4", "U1 7 8", more, "",
                "Your Groups", "", "G  #  T  D  W  S  C  T  Q  D  R",
                "12 5 Fighter 1.50 1.00 1.00 0.00 - 0 pha 3.75",
                "13 2 Hauler 1.00 0.00 0.00 1.00 COL 0.50 ta 0", ""}) +
         testing::EmptyTextMap() + Lines({"end"});
}

// What one run leaves behind, kept by value so that two runs can be compared after both have
// ended.
struct Converted {
  int status = 0;
  std::string console;
  TestWorkspace workspace;
};

// An empty `map` leaves the game without a map file, as on its first run, and the galaxy size is
// then taken from the reply 200. A null `view` asks for the conversion alone.
Converted Convert(const std::string& report, const std::string& map, GalaxyView* view) {
  Converted c;
  c.workspace.files["turn.rep"] = report;
  if (!map.empty()) c.workspace.files["Nova9.map"] = map;
  StringOutput console;
  std::istringstream input("200\n");
  ConversionOptions options;
  // The group in flight gets a drawn planet number in the converted report. A fixed seed makes two
  // runs of the same report draw alike; without it the byte comparison of their files could fail
  // by chance.
  options.random_seed = 3;
  options.galaxy_view = view;
  c.status = RunConversion({"turn.rep"}, c.workspace, console, input, options);
  c.console = console.text();
  return c;
}

TEST(GalaxyViewTest, TellsKindsAndGroupsAndChangesNoByte) {
  GalaxyView view;
  const Converted with = Convert(Report(), "", &view);
  const Converted without = Convert(Report(), "", nullptr);
  EXPECT_EQ(with.status, 0) << with.console;
  EXPECT_EQ(with.console, without.console);
  EXPECT_EQ(with.workspace.files, without.workspace.files);

  EXPECT_EQ(view.game_name, "Nova9");
  EXPECT_EQ(view.own_race_name, "Zorgons");
  EXPECT_EQ(view.turn_number, 12);
  // This is the reply Convert puts in the input, while the turn number 12 comes from the header
  // line.
  EXPECT_EQ(view.space_size, 200);
  EXPECT_EQ(view.stop_code, -1);
  struct Expected {
    const char* name;
    double x, y;
    PlanetKind kind;
    const char* owner;
  };
  // In number order: own planets, the other race's, then the other worlds. Delta's row has two
  // values after its position and counts as uninhabited; U1's has the position alone and is
  // unidentified.
  const Expected expected[] = {{"Alpha", 10, 20, PlanetKind::kOwn, ""},
                               {"Beta", 30, 40, PlanetKind::kOwn, ""},
                               {"Gamma", 50, 60, PlanetKind::kOtherRace, "Quarrl"},
                               {"Delta", -5, -5, PlanetKind::kUninhabited, ""},
                               {"U1", 7, 8, PlanetKind::kUnidentified, ""}};
  ASSERT_EQ(view.planets.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].name);
    const ViewPlanet& p = view.planets[i];
    EXPECT_EQ(p.number, static_cast<int>(i) + 1);
    EXPECT_EQ(p.name, expected[i].name);
    EXPECT_EQ(p.x, expected[i].x);
    EXPECT_EQ(p.y, expected[i].y);
    EXPECT_EQ(p.kind, expected[i].kind);
    EXPECT_EQ(p.owner, expected[i].owner);
  }
  // The report has two groups, but number 13 has distance 0 and is in orbit, so the view leaves it
  // out.
  ASSERT_EQ(view.groups.size(), 1u);
  EXPECT_EQ(view.groups[0].group, "12");
  EXPECT_EQ(view.groups[0].destination, "Alpha");
  // This is Alpha's own number in the catalogue, not the drawn one that the converted report shows
  // beside the name.
  EXPECT_EQ(view.groups[0].destination_number, 1);
  EXPECT_EQ(view.groups[0].distance, 3.75);
}

TEST(GalaxyViewTest, PlanetOfTheMapAloneIsNotShownAndTheTableThatSaysMoreWins) {
  GalaxyView first;
  const Converted turn = Convert(Report(), "", &first);
  // The map file with one planet more, far away, that the report leaves out.
  std::string map = turn.workspace.files.at("Nova9.map");
  // Appends a copy of the 24 bytes at offset 24 as one more record. The next line flips one bit in
  // the copy's second byte, so its position differs from that of the planet it was copied from.
  map += map.substr(24, 24);
  map[map.size() - 24 + 1] ^= 0x40;  // another x
  GalaxyView view;
  // Beta once more, as a position only: it stays your planet.
  Convert(Report("B2 30 40"), map, &view);
  // One planet more, not two: the row B2 has Beta's position, 30 40, and is taken for Beta in
  // spite of its other name.
  ASSERT_EQ(view.planets.size(), first.planets.size() + 1);
  EXPECT_EQ(view.planets[1].kind, PlanetKind::kOwn);
  EXPECT_EQ(view.planets.back().kind, PlanetKind::kNotShown);
  EXPECT_EQ(view.planets.back().name, "");
}

TEST(GalaxyViewTest, TellsTheStopCode) {
  GalaxyView no_header;
  Convert(Lines({"just a note"}), "", &no_header);
  EXPECT_EQ(no_header.stop_code, 3);
  // The reply 200 was waiting in the input, yet the size stays 0 because the run stops at the
  // missing header.
  EXPECT_EQ(no_header.space_size, 0);

  // Without a text map the run stops at the last section, with code 100.
  std::string report = Report();
  // Without a count, erase cuts from here to the end of the report, the closing line included.
  // Were the text not found, erase would throw and the test would fail instead of running on a
  // whole report.
  report.erase(report.find("-100.00, 100.00"));
  GalaxyView no_map;
  Convert(report, "", &no_map);
  EXPECT_EQ(no_map.stop_code, 100);
  // What was read before the stop stays in the view.
  EXPECT_EQ(no_map.planets.size(), 5u);
}

TEST(HeaderLineTest, FoundAsAConversionFindsIt) {
  struct Case {
    const char* what;
    std::string report;
    bool found;
    const char* game;
    int turn;
  };
  // A header needs a line after it, hence the "x" that ends the other header cases. A turn that is
  // no number still gives a header, with turn 0.
  const Case cases[] = {
      {"after other lines", Lines({"note", "Nebrix Trevalor Nova9 Turn 12 Report Zorgons", "x"}),
       true, "Nova9", 12},
      {"turn not a number", Lines({"Nebrix Trevalor Nova9 Turn twelve Report Zorgons", "x"}), true,
       "Nova9", 0},
      {"header is the last line", Lines({"Nebrix Trevalor Nova9 Turn 12 Report Zorgons"}), false,
       "", 0},
      {"lower case", Lines({"nebrix Trevalor Nova9 Turn 12 Report Zorgons", "x"}), false, "", 0},
      {"empty", "", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReportHeader header;
    EXPECT_EQ(ReadReportHeader(c.report, &header), c.found);
    if (c.found) {
      EXPECT_EQ(header.game_name, c.game);
      EXPECT_EQ(header.own_race_name, "Zorgons");
      EXPECT_EQ(header.turn_number, c.turn);
    }
  }
}

TEST(GalaxySizeReplyTest, AsThePromptTakesIt) {
  // Replies from 0 to 32767 are sizes and -1 marks a refused one, so 0 remains a valid answer.
  // Blanks and a carriage return around the number are ignored, but the rest must be one whole
  // number: "12 13" and "1e3" are refused.
  const std::pair<const char*, long> cases[] = {
      {"160", 160}, {" 42\r", 42}, {"+7", 7},     {"0", 0},   {"-0", 0},     {"32767", 32767},
      {"32768", -1}, {"-5", -1},  {"abc", -1}, {"", -1}, {"12 13", -1}, {"1e3", -1}};
  for (const auto& [reply, size] : cases) {
    SCOPED_TRACE(reply);
    EXPECT_EQ(GalaxySizeOfReply(reply), size);
  }
}

}  // namespace
}  // namespace turnconv
