// The report header and race list, broadcast messages, player status and
// the text map frame.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/stop.h"
#include "catalogue/catalogue.h"
#include "sections/run.h"
#include "sections/sections.h"
#include "test_support.h"

namespace turnconv {
namespace {

using testing::Lines;

// One section run on its own: a report in memory, a galaxy of `size`, the
// header values of Zorgons' report for Nova9, turn 12.
class Section {
 public:
  // The members are built in the order they are declared, not in the order of this list: console
  // and input have to stand before run, which is given them, and run before reader, which reads
  // run.source. Moving a member up or down can break this.
  explicit Section(const std::string& report, std::int16_t size = 150)
      : run(SourceReport(report), console, input) {
    // The target is a string in memory, so a test can compare what a section wrote without any
    // file.
    run.target.SetTarget(&target);
    run.header.own_race_name = "Zorgons";
    run.header.game_name = "Nova9";
    run.header.turn_number = 12;
    // Gives the catalogue its galaxy size. The race list's half size, the size in the report
    // header and the frame of the text map are checked against it.
    run.catalogue.StartSurvey(size);
  }
  /// Runs a section from the line `reader` is at and moves `reader` to
  /// where it left the report.
  void Convert(std::size_t (*convert)(const SectionContext&, std::size_t)) {
    // A section takes a start position and returns the one it leaves, so a new reader is made
    // there. When the section throws, the assignment does not happen and reader stays where it
    // was.
    reader = ReportReader(run.source, convert(run.Context(), reader.Position()));
  }
  /// The stop code a section ends with, or -1 when it runs to its end.
  int StopCode(std::size_t (*convert)(const SectionContext&, std::size_t)) {
    // Only StopRun is caught; another exception goes on to the test framework and fails the test.
    // The -1 cannot be mistaken for the codes expected here, 99 and 103.
    try {
      Convert(convert);
    } catch (const StopRun& stop) {
      return StopNumber(stop.code);
    }
    return -1;
  }
  // Reading also moves the position. Tests call it before a section to start it past the first
  // line, and after it to see which line it left next. At the end of the report it gives an empty
  // text.
  std::string NextLine() { return std::string(reader.ReadLine()); }

  StringOutput console;
  StringOutput target;
  std::istringstream input;
  TestWorkspace workspace;
  Run run;
  // Starts at the first line of the report. It is declared after run because its initializer reads
  // run.source.
  ReportReader reader{run.source, 0};
};

// A whole status block with its closing empty line, to be put before or between other lines. Its
// population of 12345.6 gives the vote 12.35 that the tests look for, and the wide gaps in the
// column line show that blanks do not count when it is matched.
const std::string kStatus = Lines({"Player Status", "", "   D    W    S    C",
                                   "Tech 2.50 1.20 1.00 1.30", "Planets 5",
                                   "Population 12345.6", "Industry 876", ""});

// ---- Race list and header ----

TEST(RaceListTest, Tables) {
  // The count is one more than the list is long: the player's own race, then the entries, among
  // them the empty one that closes a table. Three races give four entries and a count of 5; no
  // table gives no entry and 1. A name is cut at 20 characters, so the 25 letters of the last race
  // end at t.
  const struct {
    const char* name;
    std::string report;
    int count;
    std::vector<std::string> list;
    const char* next_line;  // what the following section reads first
  } cases[] = {
      {"no intelligence table", Lines({"Nebrix", "Race D W S C R Turn", "Quarrl", "", "after"}), 1,
       {}, "Nebrix"},
      {"column line then empty line",
       Lines({"Nebrix", "Intelligence Information", "Race D W S C R Turn", "", "Quarrl", "", "x"}),
       2, {""}, "Quarrl"},
      {"three races",
       Lines({"Nebrix", "Intelli gence  Infor\tmation", "", "Race D W S C R Turn",
              "Quarrl 1.00 1.50 1.00 1.00 War 3", "  Vorn  2.00", "Abcdefghijklmnopqrstuvwxy 1",
              "", "after"}),
       5, {"Quarrl", "Vorn", "Abcdefghijklmnopqrst", ""}, "after"},
      {"table up to the end of the report",
       Lines({"Intelligence Information", "Race D W S C R Turn", "Quarrl 1"}), 3, {"Quarrl", ""},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Section s(c.report);
    s.Convert(ReadRaceList);
    EXPECT_EQ(s.run.races.count, c.count);
    EXPECT_EQ(s.run.races.names, c.list);
    // After a table the position is past its closing empty line; without a table the report is
    // rewound to its first line.
    EXPECT_EQ(s.NextLine(), c.next_line);
    // Reading the races is silent: it shows no progress and writes nothing to the target, unlike
    // the sections that convert.
    EXPECT_EQ(s.console.text(), "");
    EXPECT_EQ(s.target.text(), "");
  }
}

// Once the intelligence key is found its column line is required. Here the rest of the report has
// none, so the section stops instead of taking the Quarrl line for a race.
TEST(RaceListTest, IntelligenceWithoutColumnLineStops99) {
  Section s(Lines({"Intelligence Information", "Quarrl 1.00", "", "end"}));
  EXPECT_EQ(s.StopCode(ReadRaceList), 99);
}

TEST(RaceListTest, HalfSizeTruncates) {
  // The odd sizes are what matters: 101 gives 50 and 1 gives 0, with no rounding up. The report
  // has no intelligence table, so the half size does not depend on one.
  for (std::int16_t size : {100, 101, 150, 1}) {
    SCOPED_TRACE(size);
    Section s(Lines({"x"}), size);
    s.Convert(ReadRaceList);
    EXPECT_EQ(HalfGalaxy(s.run.catalogue), size / 2);
  }
}

TEST(ReportHeaderTest, FiveLines) {
  Section s(Lines({"Nebrix", "end"}));
  s.run.header.turn_number = 0;  // a turn word that is no number
  // The race list has not run in this test, so the player count is set by hand, and the one planet
  // below makes the planet count 1.
  s.run.races.count = 1;
  s.run.catalogue.AppendPlanet(Real6(), Real6(), "Alpha");
  // Moves past the first line, so that the check at the end can tell a position handed back
  // unchanged, at "end", from a rewound one, at "Nebrix".
  s.NextLine();
  s.Convert(ConvertReportHeader);
  EXPECT_EQ(s.console.text(), Lines({"Report's header"}));
  EXPECT_EQ(s.target.text(),
            Lines({"\tZorgons Report for Nebrix KOVA Nova9 Turn 0 Dez comz adnaznachna",
                   "\t\tConverted from Nebrix Trevalor to Nebrix KOVA by turnconv", "",
                   "\t\t\tSize: 150  Planets: 1  Players: 1", ""}));
  EXPECT_EQ(s.NextLine(), "end");  // reads nothing
}

// ---- Broadcast messages ----

TEST(BroadcastTest, CopiesUpToPlayerStatus) {
  // A line ends the messages when it is the status key and nothing more, blanks aside:
  // "PlayerStatus" does, "Player Status Report" does not. The line right after the key is not
  // tested for this, so a status line there is copied. There is one dot for each line copied after
  // the key, except that a report without a status line gets none for its last line: a and b give
  // one dot.
  const struct {
    const char* name;
    std::string report;
    std::string target;
    int dots;
  } cases[] = {
      {"one blank line skipped",
       Lines({"Nebrix", "GLOBAL Messages", "", "Zorgons: peace to all", "Quarrl: never!", "",
              "Player Status", "x"}),
       Lines({"GLOBAL Messages", "Zorgons: peace to all", "Quarrl: never!", ""}), 3},
      {"the second blank line is copied",
       Lines({"GLOBAL Messages", " \t", "  ", "hi", "Player  Status", "x"}),
       Lines({"GLOBAL Messages", "  ", "hi"}), 2},
      {"Player Status Report is a message line",
       Lines({"GLOBAL Messages", "a", "Player Status Report", "b", "PlayerStatus", "x"}),
       Lines({"GLOBAL Messages", "a", "Player Status Report", "b"}), 3},
      {"key line directly followed by the status line",
       Lines({"GLOBAL Messages", "Player Status", "a", "Player Status", "x"}),
       Lines({"GLOBAL Messages", "Player Status", "a"}), 2},
      {"orders when there are no messages",
       Lines({"Nebrix", "Your  Orders ", "move 3 7", "Player Status", "x"}),
       Lines({"Your  Orders ", "move 3 7"}), 1},
      {"messages win over orders before them",
       Lines({"Your Orders", "move", "GLOBAL Messages", "m", "Your Orders", "o", "Player Status"}),
       Lines({"GLOBAL Messages", "m", "Your Orders", "o"}), 3},
      {"no status line: up to the report's last line",
       Lines({"GLOBAL Messages", "a", "b"}), Lines({"GLOBAL Messages", "a", "b"}), 1},
      {"lines copied byte for byte",
       Lines({"GLOBAL Messages", "\ta  \x01tab\t", "  trailing  ", "Player Status"}),
       Lines({"GLOBAL Messages", "\ta  \x01tab\t", "  trailing  "}), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Section s(c.report);
    s.NextLine();  // a section before has moved the read position
    // The step is taken by its place in the table. If the order changes, this stops the test with
    // a clear message instead of running another section. Going through RunSection rather than
    // Convert puts the table's start position under test as well.
    ASSERT_STREQ(kSectionOrder[2].name, "broadcast");
    s.reader = ReportReader(s.run.source, RunSection(s.run, kSectionOrder[2], s.reader.Position()));  // the hand-over puts it at the first line
    // The heading and the empty line under it are the section's own; what follows is copied from
    // the report, starting with the key line itself.
    EXPECT_EQ(s.target.text(), Lines({"\t\t\tBroadcast Message", ""}) + c.target);
    EXPECT_EQ(s.console.text(), "Broadcast message " + std::string(c.dots, '.') + "\r\n");
  }
}

// The key is matched with its capitals, so "Global messages" is no key. The progress line is still
// opened and closed, but the heading is left out, and the search that ran to the end of the report
// rewinds it.
TEST(BroadcastTest, WithoutKeyWritesNothingAndLeavesFirstLine) {
  Section s(Lines({"Nebrix", "Global messages", "Player Status", "x"}));
  s.Convert(ConvertBroadcast);
  EXPECT_EQ(s.target.text(), "");
  EXPECT_EQ(s.console.text(), "Broadcast message \r\n");
  EXPECT_EQ(s.NextLine(), "Nebrix");
}

// The status line that ends the messages is used up. A section that needs it has to search from an
// earlier position.
TEST(BroadcastTest, LeavesTheLineAfterPlayerStatus) {
  Section s(Lines({"GLOBAL Messages", "a", "Player Status", "next", "x"}));
  s.Convert(ConvertBroadcast);
  EXPECT_EQ(s.NextLine(), "next");
}

// ---- Player status ----

TEST(PlayerStatusTest, WorkedExample) {
  // The vote is the population divided by 1000 and rounded to hundredths: 12345.6 gives 12.35.
  // Race rows are taken word by word: the extra x after Vorn's turn is dropped, missing words of
  // the second Quarrl row become empty fields with their separators kept, and a name that comes
  // twice gives two rows.
  Section s(Lines({"Nebrix"}) + kStatus +
            Lines({"Intelligence Information", "", "Race D W S C R Turn",
                   "Quarrl 1.00 1.50 1.00 1.00 War 3", "Vorn 2.00 1.00 1.00 1.00 Peace 12 x",
                   "Quarrl 1.00 1.50 1.00", "", "after", "x"}));
  s.Convert(ConvertPlayerStatus);
  EXPECT_EQ(s.target.text(),
            Lines({"\t\tYour vote:", "", "R   V", "Zorgons 12.35", "",
                   "\t\tStatus of Players (total 100 votes)", "", "N \tD   W   S   C   P   I   #   R",
                   "Zorgons 2.50 1.20 1.00 1.30 12345.6 876 5 - 12.35",
                   "Quarrl\t1.00 1.50 1.00 1.00 0 0 0 War 3",
                   "Vorn\t2.00 1.00 1.00 1.00 0 0 0 Peace 12", "Quarrl\t1.00 1.50 1.00  0 0 0  ",
                   "Unidentyfied  0 0 0 0 0 0 0 War 0", ""}));
  // One dot for each row of the status table: the player's own, the three races and the closing
  // one.
  EXPECT_EQ(s.console.text(), "Players status .....\r\n");
  EXPECT_EQ(s.NextLine(), "after");  // ship types search on from here
}

TEST(PlayerStatusTest, VoteFigure) {
  // Population 999 gives 0.999, shown as 1.00. A word that is no number counts as zero, and a
  // negative one keeps its sign.
  const struct {
    const char* population;
    const char* vote;
  } cases[] = {{"999", "1.00"}, {"12345.6", "12.35"}, {"many", "0.00"}, {"-500", "-0.50"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.population);
    Section s(Lines({"Player Status", "D W S C", "Tech 1 2 3 4", "Planets 2",
                     std::string("Population ") + c.population, "Industry 9", "", "end"}));
    s.Convert(ConvertPlayerStatus);
    // The line end is part of the text searched for, so this finds the vote line and not the
    // status row, which goes on after the name with the four tech values.
    EXPECT_NE(s.target.text().find(Lines({std::string("Zorgons ") + c.vote})), std::string::npos);
    // The population is copied as the report has it, even when it is the word "many"; only the
    // vote is calculated from it. The target puts industry before the planet count, here 9 before
    // 2, while the report gives planets first.
    EXPECT_NE(s.target.text().find(Lines({"Zorgons 1 2 3 4 " + std::string(c.population) +
                                          " 9 2 - " + c.vote})),
              std::string::npos);
  }
}

TEST(PlayerStatusTest, WithoutIntelligenceTableOwnAndClosingRows) {
  Section s(Lines({"Nebrix"}) + kStatus + Lines({"end"}));
  s.Convert(ConvertPlayerStatus);
  const std::string rows = Lines({"N \tD   W   S   C   P   I   #   R",
                                  "Zorgons 2.50 1.20 1.00 1.30 12345.6 876 5 - 12.35",
                                  "Unidentyfied  0 0 0 0 0 0 0 War 0", ""});
  const std::string& t = s.target.text();
  // Without this check a target that is too short would make the subtraction below wrap round, and
  // substr would throw instead of showing a plain failure.
  ASSERT_GE(t.size(), rows.size());
  // Comparing the end of the target also shows that nothing is written after the closing row and
  // its empty line.
  EXPECT_EQ(t.substr(t.size() - rows.size()), rows);
  EXPECT_EQ(s.console.text(), "Players status ..\r\n");
  // The search for the intelligence table found nothing and rewound the report, so the next
  // section starts from the first line.
  EXPECT_EQ(s.NextLine(), "Nebrix");
}

// An empty line right under the race table's column line is the whole
// table: it gives its one empty row, and the section after it is not read
// as races.
TEST(PlayerStatusTest, EmptyRaceTable) {
  Section s(kStatus + Lines({"Intelligence Information", "Race D W S C R Turn", "",
                             "Your Ship Designs", "N D A W S C", "Probe 1 0 0 0 0", "", "x"}));
  s.Convert(ConvertPlayerStatus);
  const std::string& t = s.target.text();
  // Cuts the target at the player's own row; the vote line does not match, since it goes on with
  // 12.35. The empty row is an empty name, a tab, four empty tech values, the three zeros, and an
  // empty relation and turn, which is why it consists mostly of blanks.
  EXPECT_EQ(t.substr(t.find("Zorgons 2.50")),
            Lines({"Zorgons 2.50 1.20 1.00 1.30 12345.6 876 5 - 12.35", "\t    0 0 0  ",
                   "Unidentyfied  0 0 0 0 0 0 0 War 0", ""}));
  EXPECT_EQ(s.console.text(), "Players status ...\r\n");
  EXPECT_EQ(s.NextLine(), "Your Ship Designs");
}

// The status block's own lines stop with 103; the race table it shares
// with the race list stops as the race list does (which, in a run, has
// stopped first).
TEST(PlayerStatusTest, MissingLinesStopAfterTheOpenProgressLine) {
  // A stop leaves the progress line without its line end. The column line has to come after the
  // status key, so one standing before it does not help. In the last case the player's own row is
  // already written when the race table stops the section, hence the one dot.
  const struct {
    const char* name;
    std::string report;
    int code;
    const char* console;
  } cases[] = {
      {"no status key", Lines({"Player", "D W S C", "a", "b", "c", "d", "x"}), 103,
       "Players status "},
      {"no column line", Lines({"Player Status", "D W S", "a", "b", "c", "d", "x"}), 103,
       "Players status "},
      {"status key on the last line", Lines({"D W S C", "Player Status"}), 103,
       "Players status "},
      {"intelligence without race columns",
       kStatus + Lines({"Intelligence Information", "Race D W S C", "Quarrl", "", "x"}), 99,
       "Players status ."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Section s(c.report);
    EXPECT_EQ(s.StopCode(ConvertPlayerStatus), c.code);
    EXPECT_EQ(s.console.text(), c.console);
  }
}

// ---- Text map ----

TEST(TextMapTest, FrameFromGalaxySize) {
  // The centre is a quarter of the galaxy size with its fraction kept: 101 gives 25.25, where the
  // truncated half of 50 would give 25.00, and 7 gives 1.75.
  const struct {
    std::int16_t size;
    const char* title;
    const char* top;
    const char* bottom;
  } cases[] = {
      {200, "\t\tMap around (50.00,50.00) size 200", "0,0\t\t\t\t\t\t\t\t\t200,0",
       "0,200\t\t\t\t\t\t\t\t\t200,200"},
      {150, "\t\tMap around (37.50,37.50) size 150", "0,0\t\t\t\t\t\t\t\t\t150,0",
       "0,150\t\t\t\t\t\t\t\t\t150,150"},
      {101, "\t\tMap around (25.25,25.25) size 101", "0,0\t\t\t\t\t\t\t\t\t101,0",
       "0,101\t\t\t\t\t\t\t\t\t101,101"},
      {7, "\t\tMap around (1.75,1.75) size 7", "0,0\t\t\t\t\t\t\t\t\t7,0",
       "0,7\t\t\t\t\t\t\t\t\t7,7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Section s(Lines({"a", "b"}), c.size);
    // Starts the section at the second line, so that the last check shows it neither reads nor
    // rewinds.
    s.NextLine();
    s.Convert(WriteTextMap);
    const std::string dashes(80, '-');
    // The two lines of dashes follow each other directly: the frame is drawn with no map rows
    // between them.
    EXPECT_EQ(s.target.text(), Lines({c.title, "", c.top, dashes, dashes, c.bottom, ""}));
    EXPECT_EQ(s.console.text(), "Text map\r\n");
    EXPECT_EQ(s.NextLine(), "b");
  }
}

// ---- Through the built program ----

using testing::kBanner;

// A Nova9 map file: galaxy size 150 and 230 planets.
std::string Nova9Map() {
  // Built from fixed values, so each call gives the same bytes and a test can compare a saved map
  // with a new call. The positions (k, -k) all differ, which keeps the 230 planets apart.
  PlanetCatalogue c;
  c.StartSurvey(150);
  for (int k = 1; k <= 230; ++k)
    c.AppendPlanet(Real6::FromExtended(k), Real6::FromExtended(-k), "P" + std::to_string(k));
  return c.EncodeMap();
}

// Checks the pairs both ways: "a\nb\r\n" fails for its lone line feed, "a\rb\r\n" for its lone
// carriage return. An empty text and one without a last line end fail too.
bool EveryLineEndsWithCrLf(const std::string& text) {
  // The length is tested first, because size() - 2 would wrap round for a shorter text and substr
  // would throw.
  if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
  }
  return true;
}

TEST(HeaderSectionsBinaryTest, Nova9WorkedExamples) {
  testing::ScratchDir dir("hdr");
  dir.Write("hdr_nova9.rep", testing::DataFile("hdr_nova9.rep"));
  // The map is named after the game and supplies the size and the 230 planets of the header; no
  // galaxy size is passed as input here.
  dir.Write("Nova9.map", Nova9Map());
  const auto result = testing::RunBinary(dir, {"hdr_nova9.rep"});
  EXPECT_EQ(result.status, 0) << result.console;
  const std::string console = kBanner + Lines({"Report's header", "Broadcast message ...",
                                                "Players status .........."});
  // Only the start of the console is compared, since later sections add their own progress lines.
  // The ten dots are eight races, the player's own row and the closing row.
  EXPECT_EQ(result.console.substr(0, console.size()), console);
  // The target's name is the first five letters of the race and the turn in three digits: Zorgons
  // in turn 12 gives Zorgo012.
  const std::string target = dir.Read("Zorgo012.rep");
  const std::string expected = Lines({
      "\tZorgons Report for Nebrix KOVA Nova9 Turn 12 Dez comz adnaznachna",
      "\t\tConverted from Nebrix Trevalor to Nebrix KOVA by turnconv",
      "",
      "\t\t\tSize: 150  Planets: 230  Players: 10",
      "",
      "\t\t\tBroadcast Message",
      "",
      "GLOBAL Messages",
      "Zorgons: peace to all",
      "Quarrl: never!",
      "",
      "\t\tYour vote:",
      "",
      "R   V",
      "Zorgons 12.35",
      "",
      "\t\tStatus of Players (total 100 votes)",
      "",
      "N \tD   W   S   C   P   I   #   R",
      "Zorgons 2.50 1.20 1.00 1.30 12345.6 876 5 - 12.35",
      "Quarrl\t1.00 1.50 1.00 1.00 0 0 0 War 3",
      "Vorn\t2.00 1.00 1.00 1.00 0 0 0 Peace 12",
      "Hexari\t1.00 1.00 1.00 1.00 0 0 0 War 11",
      "Mlokk\t3.10 2.00 1.00 1.50 0 0 0 War 12",
      "Tessaran\t1.00 1.00 2.00 1.00 0 0 0 Peace 9",
      "Brugg\t1.20 1.00 1.00 1.00 0 0 0 War 12",
      "Yiltha\t1.00 1.00 1.00 1.80 0 0 0 War 10",
      "Omm\t1.00 1.00 1.00 1.00 0 0 0 Peace 2",
      "Unidentyfied  0 0 0 0 0 0 0 War 0",
      "",
  });
  EXPECT_EQ(target.substr(0, expected.size()), expected);
  EXPECT_NE(target.find(Lines({"\t\tMap around (37.50,37.50) size 150"})), std::string::npos);
  // Looks at the whole target, so the sections after the status table are held to the same line
  // ends.
  EXPECT_TRUE(EveryLineEndsWithCrLf(target));
}

TEST(HeaderSectionsBinaryTest, TextMapForEachGalaxySize) {
  const struct {
    const char* size;
    const char* title;
  } cases[] = {{"200", "Map around (50.00,50.00) size 200"},
               {"150", "Map around (37.50,37.50) size 150"},
               {"101", "Map around (25.25,25.25) size 101"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    testing::ScratchDir dir("hdr-map");
    dir.Write("in.rep", testing::DataFile("hdr_minimal.rep"));
    // There is no map file in this directory, so the galaxy size is given on the program's input.
    const auto result = testing::RunBinary(dir, {"in.rep"}, std::string(c.size) + "\n");
    EXPECT_EQ(result.status, 0) << result.console;
    EXPECT_NE(result.console.find("\r\nText map\r\n"), std::string::npos);
    const std::string g = c.size;
    const std::string tabs(9, '\t');
    const std::string dashes(80, '-');
    // Title, corners and dashes are searched for as one block, so a line slipped in between them
    // fails the test as well.
    EXPECT_NE(dir.Read("Orc003.rep")
                  .find(Lines({std::string("\t\t") + c.title, "", "0,0" + tabs + g + ",0", dashes,
                               dashes, "0," + g + tabs + g + "," + g, ""})),
              std::string::npos);
  }
}

TEST(HeaderSectionsBinaryTest, StopsShowTheirProblemAndSaveTheMap) {
  {
    SCOPED_TRACE("99");
    testing::ScratchDir dir("hdr-99");
    dir.Write("in.rep", testing::DataFile("hdr_no_race_columns.rep"));
    dir.Write("Nova9.map", Nova9Map());
    const auto result = testing::RunBinary(dir, {"in.rep"});
    // The problem follows the banner directly: the race list is read before the header shows its
    // progress line, so nothing has reached the target yet.
    EXPECT_EQ(result.console,
              kBanner + Lines({"Problem #99",
                               "The report in.rep has no column line (Race D W S C R Turn) for "
                               "its intelligence table after line 11: it may be cut short."}));
    EXPECT_EQ(dir.Read("Zorgo012.rep"), "");
    // A stopped run must leave the map with the same bytes, or the next turn would be converted
    // from a damaged catalogue.
    EXPECT_EQ(dir.Read("Nova9.map"), Nova9Map());
  }
  {
    SCOPED_TRACE("103");
    testing::ScratchDir dir("hdr-103");
    dir.Write("in.rep", testing::DataFile("hdr_no_status.rep"));
    dir.Write("Nova9.map", Nova9Map());
    const auto result = testing::RunBinary(dir, {"in.rep"});
    // The orders block runs to the end of the report: 52 lines after the
    // first order line, the text map among them.
    EXPECT_EQ(result.console.substr(kBanner.size()),
              Lines({"Report's header", "Broadcast message " + std::string(52, '.'),
                     "Players status Problem #103",
                     "The report in.rep has no Player Status section: it may be cut short, or "
                     "not a Trevalor report."}));
    // What was written before the stop is kept. The target ends with the last line the broadcast
    // section copied, so the status section has added nothing before it stops.
    const std::string target = dir.Read("Zorgo012.rep");
    EXPECT_NE(target.find(Lines({"Your Orders", "move 3 7", ""})), std::string::npos);
    EXPECT_EQ(target.substr(target.size() - 5), Lines({"end"}));
    EXPECT_EQ(dir.Read("Nova9.map"), Nova9Map());
  }
}

}  // namespace
}  // namespace turnconv
