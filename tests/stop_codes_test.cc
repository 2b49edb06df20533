// Every stop code that a report (or its map file) can lead to, through the
// built program: the message where the console stood, the exit status, and
// what is left on disk.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "text/real6.h"
#include "test_support.h"

namespace turnconv {
namespace {

using testing::DataFile;
using testing::Lines;
using testing::RunBinary;
using testing::ScratchDir;

// All fixtures are one game, Tern3, turn 5, of the race Ghaddi; their planet
// tables hold five planets, the first of them Ghome with an S value of 1000.
const std::string kMap = "Tern3.map";
// No case passes an output name, so the program picks this one itself: the first five letters of
// the race Ghaddi, then turn 5 as three digits.
const std::string kTarget = "Ghadd005.rep";
// Has no line end, because the answer comes from the input and is not part of the console text. A
// stop that comes right after the question therefore continues on this same line, and its expected
// text must begin with the prompt to start at a line start.
const std::string kPrompt = "Please specify galaxy size (if you aren't sure type 0 now):";

// What a stopped run must leave of the map file. Except for kNone, the file's size is checked
// against the planet count. kPlanetsOnly and kWithValues have the same size and are told apart by
// the S value of the first planet alone; R is not compared.
enum class MapLeft {
  kNone,         // no map file
  kPlanetsOnly,  // the first-run catalogue: positions, no S or R values yet
  kWithValues,   // saved by the stop after the planets section filled in S and R
  kUntouched,    // the map file that was there before, byte for byte
};

// A first run over a report whose tables list 1001 planets.
std::string OverfullReport() {
  // The header has to pass the check for Nebrix as word 1 and Report as word 6, and it carries the
  // game name that the expected Tern3.map is built from. Only then does the run reach the planet
  // table.
  std::string report = Lines({"Nebrix Trevalor Tern3 Turn 5 Report Ghaddi", "", "Other Worlds"});
  // Each row has its own name and its own position, so no two can count as the same planet: k =
  // 257 gives "U-257 57.00 2.00", and the last, k = 1000, gives "U-1000 0.00 10.00". All positions
  // stay inside the galaxy size of 100. The first 1000 rows fit, and the last one goes over the
  // limit.
  for (int k = 0; k < 1001; ++k)
    report += "U-" + std::to_string(k) + " " + std::to_string(k % 100) + ".00 " +
              std::to_string(k / 100) + ".00\r\n";
  // An empty line after the rows closes the table, so the row that goes over the limit is not the
  // last line of the report.
  return report + "\r\n";
}

// A map file of a galaxy of size 100 with 1001 planets.
std::string OverfullMap() {
  std::string bytes;
  // The first record describes the galaxy, not a planet: its first field holds the size. The
  // planets start at the second record, so 1001 planets make 1002 records.
  EncodeRecord(MapRecord{Real6::FromExtended(100), {}, {}, {}}, &bytes);
  // The planets differ in their first field alone; the other fields stay zero. The stop expected
  // here depends on how many records there are.
  for (int k = 0; k < 1001; ++k)
    EncodeRecord(MapRecord{Real6::FromExtended(k), {}, {}, {}}, &bytes);
  return bytes;
}

// One run of the program and all that is expected of it. The rows in Cases() fill the fields by
// position, so a field added or moved here has to be added or moved in each row too.
struct StopCase {
  const char* name;
  std::string report;  // written as in.rep when not empty
  std::vector<std::string> args;
  // Given to the program as its console input. It is supplied even where the run stops before
  // asking anything, as in the case with no argument.
  std::string input;
  std::string map_before;  // written as the map file when not empty
  // Compared exactly: 2 for wrong usage, 1 for the other stops.
  int status;
  // The console's last lines, from a line start: the stop's own text, then
  // the line that says what went wrong.
  std::string console_end;
  MapLeft map;
  // Planets in the map file, without the leading galaxy record. Not looked at when the map is
  // kNone.
  int map_planets;
  // Three different expectations: nullopt means the target must not exist, "" means it exists with
  // nothing in it, and other text must close it from a line start.
  std::optional<std::string> target_end;  // the target report's last lines; "" for empty
};

// The rows for damaged reports run roughly in the order in which the conversion reaches the
// sections. The map expectation changes from kPlanetsOnly to kWithValues between the missing
// columns of the own worlds and those of the routes, since S and R are saved after the planets
// section. Messages quote line numbers of the fixtures, so adding or removing a line in a fixture
// shifts the numbers expected here.
std::vector<StopCase> Cases() {
  const std::vector<std::string> in = {"in.rep"};
  // The line end completes the answer. The number must agree with the galaxy size that the test
  // later reads from the first map record.
  const std::string size = "100\n";
  return {
      {"galaxy size 0", DataFile("stop_complete.rep"), in, "0\n", "", 1,
       kPrompt + Lines({"Check your turn-0 report about it. If you still don't know,",
                        "type some number, which is at least 2 times more than galaxy size.",
                        "After that, somewhere in the game, when you are sure you know",
                        "the exact size, delete file <gamename>.map",
                        "No map file was written, so the next run asks the galaxy size again: "
                        "type the size from your turn-0 report then, or, unsure, a number at "
                        "least twice as large. Once you know the exact size, turnconv "
                        "--galaxy-size <size> Tern3.map sets it and keeps every planet number, "
                        "where deleting the map, as above, would lose them all."}),
       MapLeft::kNone, 0, std::nullopt},
      {"no argument",
       "",
       {},
       size,
       "",
       2,
       Lines({"USAGE turnconv.exe <rep.rep> [<outrep.rep>]", "Try 'turnconv --help'."}),
       MapLeft::kNone,
       0,
       std::nullopt},
      {"no such report",
       "",
       {"missing.rep"},
       size,
       "",
       1,
       Lines({"File not found", "missing.rep: No such file or directory"}),
       MapLeft::kNone,
       0,
       std::nullopt},
      {"no header line", DataFile("stop_003_no_header.rep"), in, size, "", 1,
       Lines({"Normal report header not found (word#1=Nebrix, #6=Report)",
              "Line 1 has Turn as its word 4, but its word 1 is \"nebrix\", not \"Nebrix\" (case "
              "matters)."}),
       MapLeft::kNone, 0, std::nullopt},
      {"over 1000 planets in the report", OverfullReport(), in, size, "", 1,
       kPrompt + Lines({"Map incorrect; try doing the same in a clean directory.",
                        "The report in.rep's planet tables would bring the game past 1000 planets; "
                        "the 1000 planets so far are kept in Tern3.map."}),
       MapLeft::kPlanetsOnly, 1000, std::nullopt},
      {"over 1000 planets in the map file", DataFile("stop_complete.rep"), in, size, OverfullMap(),
       1,
       Lines({"Map incorrect; try doing the same in a clean directory.",
              "The map file Tern3.map holds more than 1000 planets: it is damaged or not this "
              "game's; it was left as it is."}),
       MapLeft::kUntouched, 1001, std::nullopt},
      {"race table without columns", DataFile("stop_099_no_race_columns.rep"), in, size, "", 1,
       kPrompt + Lines({"Problem #99",
                        "The report in.rep has no column line (Race D W S C R Turn) for its "
                        "intelligence table after line 15: it may be cut short."}),
       MapLeft::kPlanetsOnly, 5, ""},
      {"no player status", DataFile("stop_103_no_player_status.rep"), in, size, "", 1,
       Lines({"Players status Problem #103",
              "The report in.rep has no Player Status section: it may be cut short, or not a "
              "Trevalor report."}),
       MapLeft::kPlanetsOnly, 5, Lines({"\t\t\tSize: 100  Planets: 5  Players: 3", ""})},
      {"player status without columns", DataFile("stop_103_no_status_columns.rep"), in, size, "", 1,
       Lines({"Players status Problem #103",
              "The report in.rep has no column line (D W S C) for its "
              "player status after line 7: it may be cut short."}),
       MapLeft::kPlanetsOnly, 5, Lines({"GLOBAL Messages", "Zarn: the rift is ours.", ""})},
      {"designs without columns", DataFile("stop_104_no_design_columns.rep"), in, size, "", 1,
       Lines({"Your ship types Problem #104",
              "The report in.rep has no column line (N D A W S C) for your ship designs after line "
              "20: it may be cut short."}),
       MapLeft::kPlanetsOnly, 5,
       Lines({"Unidentyfied  0 0 0 0 0 0 0 War 0", "", "\t\tYour Ship Types"})},
      {"race groups without columns", DataFile("stop_214_no_race_group_columns.rep"), in, size, "",
       1,
       Lines({"Zarn Ship Types Problem #214",
              "The report in.rep has no column line (# N V A W) for a race's groups (read for its "
              "ship types) after line 29: it may be cut short."}),
       MapLeft::kPlanetsOnly, 5, Lines({"\t\tZarn Ship Types", "", "N D A W S C M"})},
      {"battle at an unknown planet", DataFile("stop_041_battle_planet.rep"), in, size, "", 1,
       Lines({"Battles .Problem #41",
              "The report in.rep names a planet in the table after line 25 that none of its planet "
              "tables lists: it may be cut short, or mixed with another turn's report."}),
       MapLeft::kPlanetsOnly, 5, Lines({"Hook 1.00 1 1.00 1.00 1.00 4.00", ""})},
      {"bombing of an unknown planet", DataFile("stop_041_bombed_planet.rep"), in, size, "", 1,
       Lines({"Bombings Problem #41",
              "The report in.rep names a planet in the table after line 40 that none of its planet "
              "tables lists: it may be cut short, or mixed with another turn's report."}),
       MapLeft::kPlanetsOnly, 5, Lines({"\t\tBombings", "", "W O # N P I P $ M C A"})},
      {"bombings without columns", DataFile("stop_042_no_bombing_columns.rep"), in, size, "", 1,
       Lines({"Bombings Problem #42",
              "The report in.rep has no column line (O N P I $ M C P) for its bombings after line "
              "37: it may be cut short."}),
       MapLeft::kPlanetsOnly, 5, Lines({"\t\tBombings", ""})},
      {"incoming groups without columns", DataFile("stop_106_no_incoming_columns.rep"), in, size,
       "", 1,
       Lines({"Incoming groups Problem #106",
              "The report in.rep has no column line (O D R S M) for its incoming groups after line "
              "95: it may be cut short."}),
       MapLeft::kPlanetsOnly, 5, Lines({"Incoming Groups", ""})},
      {"own worlds without columns", DataFile("stop_107_no_world_columns.rep"), in, size, "", 1,
       Lines({"Planets Problem #107",
              "The report in.rep has no column line (X Y R) for your planets after line 100: it "
              "may be cut short."}),
       MapLeft::kPlanetsOnly, 5, Lines({"Zarnat Brill 12.00 2.00 5.00", ""})},
      {"routes without columns", DataFile("stop_107_no_route_columns.rep"), in, size, "", 1,
       Lines({"Routing table Problem #107",
              "The report in.rep has no column line (N $ M C E) for its routing table after line "
              "113: it may be cut short."}),
       MapLeft::kWithValues, 5, Lines({"\t\tYour Routes", "", "N  $  M  C  E"})},
      {"production without columns", DataFile("stop_072_no_production_columns.rep"), in, size, "",
       1,
       Lines({"Prodtable Problem #72",
              "The report in.rep has no column line (N P C U) for its ships in production after "
              "line 118: it may be cut short."}),
       MapLeft::kWithValues, 5, Lines({"\t\tShips In Production", ""})},
      {"production on an unknown planet", DataFile("stop_041_producing_planet.rep"), in, size, "",
       1,
       Lines({"Prodtable Problem #41",
              "The report in.rep names a planet in the table after line 120 that none of its "
              "planet tables lists: it may be cut short, or mixed with another turn's report."}),
       MapLeft::kWithValues, 5, Lines({"\t\tShips In Production", "", "# N S C P L M"})},
      {"own groups without columns", DataFile("stop_108_no_group_columns.rep"), in, size, "", 1,
       Lines({"Your groups Problem #108",
              "The report in.rep has no column line (G # T D W S) for your groups after line 27: "
              "it may be cut short."}),
       MapLeft::kWithValues, 5, Lines({"1 Ghome Dart 2.00 0.50 0 0", ""})},
      {"second race's groups without columns", DataFile("stop_108_no_other_group_columns.rep"), in,
       size, "", 1,
       Lines({"Other groups .Problem #108",
              "The report in.rep has no column line (# N V A W S) for a race's groups after line "
              "133: it may be cut short."}),
       MapLeft::kWithValues, 5, Lines({"2 Hook 2.50 1.10 0.55 1.00 MAT 1.00 Zarnat 0 5.00", ""})},
      {"no text map", DataFile("stop_100_no_text_map.rep"), in, size, "", 1,
       Lines({"Other groups .", "Problem #100",
              "The report in.rep has no complete text map (two lines of 72 '-' and a line after "
              "them) up to its end at line 80: it may be cut short."}),
       MapLeft::kWithValues, 5, Lines({"2 Hook 2.50 1.10 0.55 1.00 MAT 1.00 Zarnat 0 5.00", ""})},
      {"text map without its second frame", DataFile("stop_100_no_second_frame.rep"), in, size, "",
       1,
       Lines({"Other groups .", "Problem #100",
              "The report in.rep has no complete text map (two lines of 72 '-' and a line after "
              "them) up to its end at line 129: it may be cut short."}),
       MapLeft::kWithValues, 5, Lines({"2 Hook 2.50 1.10 0.55 1.00 MAT 1.00 Zarnat 0 5.00", ""})},
  };
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The size test has to come first: with a longer end the unsigned subtraction would wrap round,
  // and compare would throw for a start past the text. An empty end matches any text.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// True when `end` closes `text` and begins at a line start.
bool EndsWithLines(const std::string& text, const std::string& end) {
  if (!EndsWith(text, end)) return false;
  // With equal sizes the end starts at the very beginning and there is no character before it to
  // look at; testing that first keeps the index from wrapping round. Otherwise the character
  // before must be a line end: "Problem #99" straight after the prompt is refused, because a colon
  // stands before it.
  return text.size() == end.size() || text[text.size() - end.size() - 1] == '\n';
}

// All cases share one test. A failed EXPECT lets the remaining checks and cases go on, while a
// failed ASSERT leaves the whole function, so the cases after it are not run.
TEST(StopCodesTest, EachStopLeavesItsMessageStatusAndFiles) {
  for (const StopCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, because a map or target left by an earlier case would change both
    // the run and the checks on which files exist.
    ScratchDir dir("stop");
    if (!c.report.empty()) dir.Write("in.rep", c.report);
    // Has to be in place before the run, which is to find it as the map of an earlier turn.
    if (!c.map_before.empty()) dir.Write(kMap, c.map_before);
    const auto result = RunBinary(dir, c.args, c.input);

    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(EndsWithLines(result.console, c.console_end))
        << "console ends:\n" << result.console.substr(result.console.size() > 300
                                                           ? result.console.size() - 300 : 0);

    if (c.map == MapLeft::kNone) {
      EXPECT_FALSE(dir.Exists(kMap));
    } else {
      const std::string map = dir.Read(kMap);
      // An ASSERT, since the code below decodes records at fixed offsets and would read past the
      // end of a shorter file. The added one is the galaxy record: 5 planets need 6 records.
      ASSERT_EQ(map.size(), PlanetCatalogue::kRecordSize * (c.map_planets + 1u));
      if (c.map == MapLeft::kUntouched) {
        // Compared inside EXPECT_TRUE, so a mismatch does not print the binary contents.
        EXPECT_TRUE(map == c.map_before);
      } else {
        const auto* bytes = reinterpret_cast<const unsigned char*>(map.data());
        EXPECT_TRUE(DecodeRecord(bytes).x == Real6::FromExtended(100));  // the galaxy size
        // Steps over the galaxy record to the first planet.
        const Real6 s = DecodeRecord(bytes + PlanetCatalogue::kRecordSize).s;
        // For the fixtures this planet is Ghome, whose S is 1000 once the planets section has been
        // saved and 0 before that.
        EXPECT_TRUE(s == Real6::FromExtended(c.map == MapLeft::kWithValues ? 1000 : 0))
            << "S value of planet 1";
      }
    }
    // Holds for every case, whether or not a map is expected.
    EXPECT_FALSE(dir.Exists(kMap + ".tmp"));

    // Asks whether an expectation is present, not whether it is empty: "" goes to the other
    // branch.
    if (!c.target_end) {
      EXPECT_FALSE(dir.Exists(kTarget));
    } else {
      ASSERT_TRUE(dir.Exists(kTarget));
      const std::string target = dir.Read(kTarget);
      // Needs its own check, because EndsWithLines accepts an empty end for any text that closes
      // with a line end.
      if (c.target_end->empty()) {
        EXPECT_EQ(target, "");  // created, nothing written yet
      }
      // What was converted before the stop must have reached the disk, up to the last line
      // written.
      EXPECT_TRUE(EndsWithLines(target, *c.target_end)) << "target report ends:\n"
          << target.substr(target.size() > 200 ? target.size() - 200 : 0);
    }
  }
}

// The fixtures differ from one complete report by one missing line each; the
// complete one converts to the end.
TEST(StopCodesTest, CompleteFixtureConverts) {
  // The control for the cases above: the same report stops when the size is answered with 0 and
  // converts when it is 100, so the stops of the other fixtures come from their missing lines.
  ScratchDir dir("stop-complete");
  dir.Write("in.rep", DataFile("stop_complete.rep"));
  const auto result = RunBinary(dir, {"in.rep"}, "100\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(EndsWithLines(result.console, Lines({"All done, result in " + kTarget})))
      << result.console;
  // The target's closing lines show that the conversion wrote its last section, which the exit
  // status alone would not.
  EXPECT_TRUE(EndsWithLines(dir.Read(kTarget), Lines({"   X   Y", "13.19 23.33"})));
}

}  // namespace
}  // namespace turnconv
