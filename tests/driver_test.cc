// The run from start to finish: arguments, header, map file, stop codes.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/catalogue.h"
#include "text/numbers.h"
#include "test_support.h"

namespace turnconv {
namespace {

using testing::Lines;
using testing::RunInMemory;

using testing::kBanner;

// A small report with an own table (Alpha, Beta) and a race table (Gamma).
std::string SmallReport(const std::string& extra_planets = "") {
  // Without `extra_planets` the text names three planets, numbered in report order: Alpha 1, Beta
  // 2, Gamma 3. With the galaxy record in front, its map is 4 records of 24 bytes, the 96 that
  // tests below expect. The rows before the text map are part of the Gamma table, so a row passed
  // in joins that table; an empty one is simply the line that closes it.
  return Lines({"Nebrix Trevalor Nova9 Turn 12 Report Zorgons", ""}) +
         testing::PlayerStatusBlock() +
         Lines({
                "Your Worlds",
                "",
                "  X Y R S",
                "1 Alpha 10 20 5 100",
                "2 Beta 30 40 2 50",
                "",
                "Quarrl Worlds",
                "",
                "X Y R S",
                "Gamma 50 60 1 10",
                extra_planets,
                ""}) +
         testing::EmptyTextMap() + Lines({"end"});
}

TEST(DriverTest, NoArgumentShowsUsage) {
  auto r = RunInMemory({}, {});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.console, kBanner + Lines({"USAGE turnconv.exe <rep.rep> [<outrep.rep>]",
                                        "Try 'turnconv --help'."}));
  EXPECT_TRUE(r.workspace.files.empty());
  // An empty argument counts as no argument: it ends with the usage status 2, not with the status
  // 1 of a report that cannot be found.
  EXPECT_EQ(RunInMemory({}, {""}).status, 2);
}

// Each case stops before anything is converted, with status 1 and exactly two lines after the
// banner. The whole console is compared, so any added output breaks all cases.
TEST(DriverTest, EarlyStops) {
  const std::string header = "Normal report header not found (word#1=Nebrix, #6=Report)";
  // Each stop's own text, then one line that says what went wrong.
  const struct {
    // The name is more than a trace label: "missing" makes the loop below leave in.rep out. Under
    // another name that case would get an empty in.rep and so the explanation "The file is empty."
    const char* name;
    // The UTF-16 case gives its length, 20, for 10 characters of two bytes each. Without it the
    // string would end at the first NUL, after the "N".
    std::string report;
    std::string message;
    std::string explanation;
  } cases[] = {
      {"missing", "", "File not found", "in.rep: No such file or directory"},
      {"empty", "", header, "The file is empty."},
      {"lower case", Lines({"nebrix x Nova9 Turn 1 for Orc", "x"}), header,
       "Line 1 has Turn as its word 4, but its word 1 is \"nebrix\", not \"Nebrix\" (case "
       "matters)."},
      {"word 4 is not Turn", Lines({"Nebrix x Nova9 Tour 1 for Orc", "x"}), header,
       "Line 1 begins with Nebrix, but its word 4 is \"Tour\", not \"Turn\": it is no report "
       "header."},
      {"header on last line", Lines({"x", "Nebrix x Nova9 Turn 1 for Orc"}), header,
       "The header line is the report's last line (line 2): the report is cut short."},
      {"a web page", Lines({"<!DOCTYPE html>", "<html><body>Turn report</body></html>"}), header,
       "The file is a web page (HTML), not the report: save the report itself."},
      {"utf-16 without its mark", std::string("N\0e\0b\0r\0i\0x\0 \0T\0\r\0\n\0", 20),
       header, "The file looks like UTF-16 without a byte-order mark: save it again as plain text."},
      {"another file", Lines({"Dear all,", "see you next turn."}), header,
       "No line begins with Nebrix and has Turn as its word 4: the file is not a Trevalor "
       "report."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> files;
    if (std::string(c.name) != "missing") files["in.rep"] = c.report;
    auto r = RunInMemory(files, {"in.rep"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, kBanner + Lines({c.message, c.explanation}));
    EXPECT_EQ(r.workspace.files.size(), files.size());  // nothing created
  }
}

// Three lines are typed. "abc" and "-5" are refused, each bringing the hint and a new prompt; "
// 200 " is taken despite its blanks and the CR. That makes three prompts and two hints. The prompt
// has no line end of its own, so in the captured console the hint follows it directly.
TEST(DriverTest, FirstRunAsksGalaxySizeAndWritesMap) {
  auto r = RunInMemory({{"in.rep", SmallReport()}}, {"in.rep"}, "abc\n-5\n 200 \r\n");
  EXPECT_EQ(r.status, 0) << r.console;
  const std::string prompt = "Please specify galaxy size (if you aren't sure type 0 now):";
  const std::string again =
      Lines({"Type the galaxy size as a whole number from 1 to 32767, or 0 if you are not sure."});
  const std::string asked =
      kBanner +
      Lines({"No map of Nova9 is in this folder: this run starts the game's planet numbers here, "
             "at turn 12. If you keep Nova9.map elsewhere, type 0 and copy it here first.",
             "Getting planet positions"}) +
      prompt + again + prompt + again + prompt;
  // Only the start of the console is compared, because the progress of the conversion follows the
  // last prompt.
  EXPECT_EQ(r.console.substr(0, asked.size()), asked);
  ASSERT_TRUE(r.Has("Nova9.map"));
  // 96 bytes are the galaxy record and the three planets of SmallReport, 24 bytes each.
  EXPECT_EQ(r.File("Nova9.map").size(), 96u);
  ASSERT_TRUE(r.Has("Zorgo012.rep"));
  EXPECT_NE(r.console.find("All done, result in Zorgo012.rep\r\n"), std::string::npos);
}

// "-0" counts as 0, and input that ends without a line is treated like a typed 0. The run must
// stop before it writes either file: a map left behind would keep the next run from asking for the
// size.
TEST(DriverTest, GalaxySizeZeroOrNoInputStopsWithoutMap) {
  for (const char* input : {"0\n", "-0\n", ""}) {
    SCOPED_TRACE(input);
    auto r = RunInMemory({{"in.rep", SmallReport()}}, {"in.rep"}, input);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.console.find(Lines({"Check your turn-0 report about it. If you still don't know,",
                                    "type some number, which is at least 2 times more than galaxy size.",
                                    "After that, somewhere in the game, when you are sure you know",
                                    "the exact size, delete file <gamename>.map"})),
              std::string::npos);
    EXPECT_FALSE(r.Has("Nova9.map"));
    EXPECT_FALSE(r.Has("Zorgo012.rep"));
  }
}

// A planet's number is its place in the map file, so it must not depend on the order of the
// report. Here Delta comes first yet gets the next free number, 4, while Gamma stays 3 and Alpha
// stays 1. Alpha is now written "10.0" instead of "10": positions are matched by value, not by
// their text.
TEST(DriverTest, SecondRunKeepsNumbersAndListsUnseenPlanets) {
  auto first = RunInMemory({{"in.rep", SmallReport()}}, {"in.rep"}, "200\n");
  ASSERT_EQ(first.status, 0);
  const std::string map = first.File("Nova9.map");
  // Second turn: Beta is gone, Delta is new, the rest reordered.
  const std::string second_report =
      Lines({"Nebrix Trevalor Nova9 Turn 13 Report Zorgons", ""}) + testing::PlayerStatusBlock() +
      Lines({"Quarrl Worlds", "",
             "Delta 70 80 1 1", "Gamma 50 60 1 10", "", "Your Worlds", "", "  X Y R S", "1 Alpha 10.0 20 5 100",
             ""}) +
      testing::EmptyTextMap() + Lines({"end"});
  // No galaxy size is typed here, as the size comes from the map of the first run.
  auto second = RunInMemory({{"in.rep", second_report}, {"Nova9.map", map}}, {"in.rep", "out.rep"});
  EXPECT_EQ(second.status, 0) << second.console;
  const std::string tail = Lines({"2", "All done, result in out.rep"});
  ASSERT_GE(second.console.size(), tail.size());
  // The "2" is Beta, which is in the map but not in this report. The line end in front of it is
  // compared too, so that the number must stand on a line of its own and cannot be the last digit
  // of, say, 12.
  EXPECT_EQ(second.console.substr(second.console.size() - tail.size() - 2),
            "\r\n" + tail);
  const std::string after = second.File("Nova9.map");
  // Five records: the galaxy, the three known planets and Delta. Beta keeps its record although
  // the report no longer shows it; dropping it would move every later number down by one.
  ASSERT_EQ(after.size(), 5u * 24);
  EXPECT_EQ(after.substr(0, 4 * 24).substr(0, 24), map.substr(0, 24));
  // Planet 4 is Delta at 70, 80.
  PlanetCatalogue c;
  // The planets are checked through the catalogue's own decoding. The expected values pass through
  // TextToReal as well, so they can be compared exactly.
  ASSERT_EQ(c.LoadMap(after), PlanetCatalogue::MapLoad::kLoaded);
  EXPECT_EQ(c.Record(4).x, TextToReal("70"));
  EXPECT_EQ(c.Record(3).x, TextToReal("50"));
  EXPECT_EQ(c.Record(1).x, TextToReal("10"));
}

// The name is built from at most five characters of the race and the turn filled up to three
// digits. Turn 7 gives 007, turn 1234 keeps its four digits, and a turn that is no number becomes
// 000. A short race such as Orc is not filled up.
TEST(DriverTest, DefaultTargetNames) {
  const struct {
    const char* header;
    const char* target;
  } cases[] = {
      {"Nebrix T Nova9 Turn 7 for Orc", "Orc007.rep"},
      {"Nebrix T Nova9 Turn 12 for Zorgons", "Zorgo012.rep"},
      {"Nebrix T Nova9 Turn 1234 for Zorgons", "Zorgo1234.rep"},
      {"Nebrix T Nova9 Turn x for Zorgons", "Zorgo000.rep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    auto r = RunInMemory({{"in.rep", Lines({c.header}) + testing::PlayerStatusBlock() + testing::EmptyTextMap() + "end\r\n"}},
                         {"in.rep"}, "100\n");
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_TRUE(r.Has(c.target));
  }
}

// The game names the map file and the race names the default target, so both come from the report
// into file names. The first two headers have a bad game, the third a bad race. The backslash is
// refused on every platform, not just on Windows.
TEST(DriverTest, NamesFromTheReportThatCannotNameFilesAreRefused) {
  for (const char* header : {"Nebrix T ../evil Turn 1 for Orc", "Nebrix T a\\b Turn 1 for Orc",
                             "Nebrix T Nova9 Turn 1 for ../Orc"}) {
    SCOPED_TRACE(header);
    auto r = RunInMemory({{"in.rep", Lines({header, "end"})}}, {"in.rep"}, "100\n");
    EXPECT_EQ(r.status, 1);
    // The one file left is in.rep itself.
    EXPECT_EQ(r.workspace.files.size(), 1u);
    EXPECT_NE(r.console.find("Nothing was written"), std::string::npos);
  }
  // A race name is no file name when the target is given.
  auto r = RunInMemory(
      {{"in.rep", Lines({"Nebrix T Nova9 Turn 1 for ../Orc"}) + testing::PlayerStatusBlock() +
                     testing::EmptyTextMap() + "end\r\n"}},
      {"in.rep", "out.rep"}, "100\n");
  EXPECT_EQ(r.status, 0);
}

// The second case gives no target: race Zorgons and turn 12 lead to the default name Zorgo012.rep,
// which is the source. A galaxy size is ready on the input, so the missing map cannot be put down
// to an unanswered prompt.
TEST(DriverTest, TargetThatIsTheSourceIsRefused) {
  const std::string report = Lines({"Nebrix T Nova9 Turn 12 for Zorgons", "end"});
  for (auto args : {std::vector<std::string>{"in.rep", "in.rep"},
                    std::vector<std::string>{"Zorgo012.rep"}}) {
    auto r = RunInMemory({{args[0], report}}, args, "100\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.File(args[0]), report);
    EXPECT_FALSE(r.Has("Nova9.map"));
  }
}

// The file holds ten bytes, less than one 24-byte record. It is treated as if there were no map:
// the size is asked for, and a full map of 96 bytes takes its place.
TEST(DriverTest, EmptyMapFileMeansFirstRun) {
  auto r = RunInMemory({{"in.rep", SmallReport()}, {"Nova9.map", std::string(10, 'x')}},
                       {"in.rep"}, "150\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.File("Nova9.map").size(), 96u);
}

// The map begins as a valid one and grows by 1001 whole records, so it is their number that is
// refused and not a broken length. Starting afresh, as with the ten-byte file above, would cost
// the player all planet numbers; the run therefore stops and keeps the bytes.
TEST(DriverTest, OversizedMapFileIsLeftUnchanged) {
  PlanetCatalogue c;
  c.StartSurvey(100);
  const std::string map = c.EncodeMap() + std::string(1001 * 24, '\0');
  auto r = RunInMemory({{"in.rep", SmallReport()}, {"Nova9.map", map}}, {"in.rep"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("Map incorrect; try doing the same in a clean directory.\r\n"),
            std::string::npos);
  EXPECT_EQ(r.File("Nova9.map"), map);
}

// Help that is asked for ends with status 0, unlike the usage text shown for a missing argument,
// which ends with 2. The version is the banner alone.
TEST(DriverTest, HelpAndVersion) {
  auto help = RunInMemory({}, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.console.find("USAGE turnconv.exe"), std::string::npos);
  auto version = RunInMemory({}, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.console, kBanner);
}

}  // namespace
}  // namespace turnconv

namespace turnconv {
namespace {

// The same runs through the built program, as a player starts it.
TEST(DriverBinaryTest, UsageMissingReportAndFirstRun) {
  // All runs share this directory and their order matters: the check for an empty directory holds
  // only until the first report is written, and the last run must find no Nova9.map, or it would
  // not ask for the size typed to it.
  testing::ScratchDir dir("driver");
  auto usage = testing::RunBinary(dir, {});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.console, kBanner + Lines({"USAGE turnconv.exe <rep.rep> [<outrep.rep>]",
                                            "Try 'turnconv --help'."}));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  auto missing = testing::RunBinary(dir, {"nothing.rep"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.console,
            kBanner + Lines({"File not found", "nothing.rep: No such file or directory"}));

  dir.Write("noheader.rep", Lines({"just", "text"}));
  auto noheader = testing::RunBinary(dir, {"noheader.rep"});
  EXPECT_EQ(noheader.status, 1);
  EXPECT_EQ(noheader.console,
            kBanner + Lines({"Normal report header not found (word#1=Nebrix, #6=Report)",
                             "No line begins with Nebrix and has Turn as its word 4: the file "
                             "is not a Trevalor report."}));

  dir.Write("in.rep", SmallReport());
  auto first = testing::RunBinary(dir, {"in.rep"}, "200\n");
  EXPECT_EQ(first.status, 0) << first.console;
  EXPECT_EQ(dir.Read("Nova9.map").size(), 96u);
  EXPECT_TRUE(dir.Exists("Zorgo012.rep"));
  EXPECT_FALSE(dir.Exists("Nova9.map.tmp"));
  // 34 is the length of the expected line with its CR LF: 20 characters before the name, 12 in the
  // name and 2 for the line end. It has to change along with the text.
  EXPECT_EQ(first.console.substr(first.console.size() - 34), "All done, result in Zorgo012.rep\r\n");
}

}  // namespace
}  // namespace turnconv

#ifdef _WIN32
namespace turnconv {
namespace {

// Names that Windows would take for a drive, a stream or a device.
TEST(DriverTest, WindowsDriveStreamAndDeviceNamesAreRefused) {
  // The first four headers have the bad name as the game, the last one as the race. The device
  // names are in lower case because Windows reserves them in any case.
  for (const char* header : {"Nebrix T C: Turn 1 for Orc", "Nebrix T Kes:x Turn 1 for Orc",
                             "Nebrix T nul Turn 1 for Orc", "Nebrix T com7 Turn 1 for Orc",
                             "Nebrix T Nova9 Turn 1 for a:b"}) {
    SCOPED_TRACE(header);
    // Apart from its names the report is complete and the size is supplied, so nothing but the
    // name can stop the run.
    auto r = RunInMemory({{"in.rep", Lines({header}) + testing::PlayerStatusBlock() +
                                         testing::EmptyTextMap() + "end\r\n"}},
                         {"in.rep"}, "100\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.workspace.files.size(), 1u);
  }
}

}  // namespace
}  // namespace turnconv
#endif
