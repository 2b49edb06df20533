// A folder of reports in one command (--all): reports found by their
// header, games kept apart, turns in order whatever the names, other files
// passed over, and a failed report stopping its game alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "test_support.h"

namespace turnconv {
namespace {

using testing::DataFile;
using testing::Lines;
using testing::RunInMemory;

using testing::Example;

// A small report of `game`, turn `turn`, with one planet of its own per turn
// up to this one, so that the planet numbers tell the order the turns ran.
std::string TurnReport(const std::string& game, int turn) {
  std::string planets;
  for (int k = 1; k <= turn; ++k)
    planets += "P" + std::to_string(k) + " " + std::to_string(k) + ".00 0.50 1 10 8 4 (3)\r\n";
  return Lines({"Nebrix Trevalor " + game + " Turn " + std::to_string(turn) + " Report Zorgons"}) +
         testing::StatusAndPlanetTables() + Lines({"Quarrl Worlds"}) + planets + "\r\n" +
         testing::EmptyTextMap() + Lines({"end"});
}

// The x positions of a map's planets, in number order.
std::vector<std::string> Planets(const std::string& map) {
  return testing::PlanetRecordStarts(map, 6);
}

TEST(FolderTest, TheExampleFolderInEitherOrder) {
  const std::map<std::string, std::string> folder = {
      {"turn1.rep", Example("turn1.rep")},
      {"turn2.rep", Example("turn2.rep")},
      {"Velth023.rep", Example("expected/turn1/Velth023.rep")},
      {"Kestrel4.map", Example("expected/turn2/Kestrel4.map")},
      {"notes.txt", "bring snacks\r\n"},
  };
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "names reversed" : "names in order");
    std::vector<std::string> args = {"-q", "--all"};
    for (const auto& [name, bytes] : folder) args.push_back(name);
    if (reversed) std::reverse(args.begin() + 2, args.end());
    // A game's first run here: the prompt comes once. Without its map the
    // game's converted report of turn 23 holds numbers no map keeps, so
    // that turn is converted again.
    std::map<std::string, std::string> files = folder;
    files.erase("Kestrel4.map");
    args.erase(std::find(args.begin(), args.end(), "Kestrel4.map"));
    auto run = RunInMemory(files, args, "160\n");
    EXPECT_EQ(run.status, 0) << run.console;
    // One line per report, the line that warns of new numbers and the
    // prompt; the other files go without a word.
    EXPECT_EQ(run.console, "[1/2] Kestrel4 turn 23: turn1.rep\r\n"
                           "No map of Kestrel4 is in this folder, though it holds its converted "
                           "report Velth023.rep (turn 23): this run starts the game's planet "
                           "numbers here, at turn 23. If you keep Kestrel4.map elsewhere, type 0 "
                           "and copy it here first.\r\n"
                           "Please specify galaxy size (if you aren't sure type 0 now):"
                           "[2/2] Kestrel4 turn 24: turn2.rep\r\n");
    EXPECT_TRUE(run.File("Kestrel4.map") == Example("expected/turn2/Kestrel4.map"));
    EXPECT_TRUE(run.Has("Velth024.rep"));
    EXPECT_EQ(run.File("notes.txt"), folder.at("notes.txt"));
    // With the map of the first turn there, as the week after: no prompt,
    // and turn 23, converted already, is passed over.
    files["Kestrel4.map"] = Example("expected/turn1/Kestrel4.map");
    args.push_back("Kestrel4.map");
    auto later = RunInMemory(files, args);
    EXPECT_EQ(later.status, 0) << later.console;
    EXPECT_EQ(later.console, "[1/1] Kestrel4 turn 24: turn2.rep\r\n");
    EXPECT_EQ(later.File("Velth023.rep"), folder.at("Velth023.rep"));
    EXPECT_TRUE(later.File("Kestrel4.map") == Example("expected/turn2/Kestrel4.map"));
  }
  // Without -q the files passed over are named, each with what it is.
  auto loud = RunInMemory(folder, {"--all", "Kestrel4.map", "notes.txt", "Velth023.rep"});
  EXPECT_EQ(loud.status, 0);
  EXPECT_NE(loud.console.find(Lines({"Passed over Kestrel4.map: a map file",
                                     "Passed over notes.txt: not a Trevalor report",
                                     "Passed over Velth023.rep: a converted report of Kestrel4"})),
            std::string::npos)
      << loud.console;
}

TEST(FolderTest, TwentyTurnsOfTwoGamesRunInTurnOrder) {
  std::map<std::string, std::string> files;
  std::vector<std::string> args = {"-q", "--all"};
  for (int turn = 1; turn <= 20; ++turn) {
    // Named so that turn 10 sorts before turn 9.
    for (const char* game : {"Nova9", "Orion"}) {
      const std::string name = std::string(game) + "-turn" + std::to_string(turn) + ".rep";
      files[name] = TurnReport(game, turn);
      args.push_back(name);
    }
  }
  std::sort(args.begin() + 2, args.end());
  auto run = RunInMemory(files, args, "200\n200\n");
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_NE(run.console.find("[40/40] Orion turn 20: Orion-turn20.rep"), std::string::npos);
  // One race in both games: the second game's reports get names of their
  // own instead of the first game's converted ones.
  EXPECT_TRUE(run.Has("Zorgo020.rep"));
  EXPECT_TRUE(run.Has("Zorgo020-Orion.rep"));
  for (const char* game : {"Nova9", "Orion"}) {
    SCOPED_TRACE(game);
    // The three planets of every turn, then P1 to P20 in the order of the
    // turns that first showed them.
    auto one_by_one = RunInMemory({{"a.rep", TurnReport(game, 1)}}, {"a.rep"}, "200\n");
    std::string map = one_by_one.File(std::string(game) + ".map");
    for (int turn = 2; turn <= 20; ++turn) {
      auto next = RunInMemory({{"a.rep", TurnReport(game, turn)},
                               {std::string(game) + ".map", map}},
                              {"a.rep"});
      map = next.File(std::string(game) + ".map");
    }
    EXPECT_EQ(Planets(run.File(std::string(game) + ".map")), Planets(map));
    EXPECT_EQ(Planets(map).size(), 23u);
  }
}

TEST(FolderTest, TwoDifferentReportsOfOneTurnAreRefusedBeforeAnything) {
  const std::string report = TurnReport("Nova9", 3);
  std::string other = report;
  other.replace(other.find("P1 "), 3, "Q1 ");
  auto run = RunInMemory({{"a.rep", report}, {"b.rep", other}, {"c.rep", TurnReport("Nova9", 4)}},
                         {"--all", "a.rep", "b.rep", "c.rep"}, "200\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.console.find("a.rep and b.rep are two different reports of Nova9 turn 3; keep "
                             "the right one and run again. Nothing was written."),
            std::string::npos)
      << run.console;
  EXPECT_EQ(run.workspace.files.size(), 3u);
  EXPECT_TRUE(run.workspace.calls.empty());
  // The same report twice is one report.
  auto twice = RunInMemory({{"a.rep", report}, {"copy.rep", report}}, {"--all", "a.rep", "copy.rep"},
                           "200\n");
  EXPECT_EQ(twice.status, 0) << twice.console;
  EXPECT_NE(twice.console.find("Passed over copy.rep: the same as a.rep"), std::string::npos);
}

TEST(FolderTest, AFailedReportStopsItsGameAndTheOthersGoOn) {
  std::string broken = TurnReport("Nova9", 2);
  broken.erase(broken.find("Player Status"), std::string("Player Status").size());
  auto run = RunInMemory({{"n1.rep", TurnReport("Nova9", 1)},
                          {"n2.rep", broken},
                          {"n3.rep", TurnReport("Nova9", 3)},
                          {"o1.rep", TurnReport("Orion", 1)},
                          {"o2.rep", TurnReport("Orion", 2)}},
                         {"-q", "--all", "n1.rep", "n2.rep", "n3.rep", "o1.rep", "o2.rep"},
                         "200\n200\n");
  EXPECT_EQ(run.status, 1);
  // With -q every failure line names its report.
  EXPECT_NE(run.console.find("The report n2.rep has no Player Status section"),
            std::string::npos)
      << run.console;
  EXPECT_NE(run.console.find("[2/5] Nova9 turn 2: n2.rep did not convert; the later turns of "
                             "Nova9 are left as they are: n3.rep."),
            std::string::npos)
      << run.console;
  EXPECT_EQ(run.console.find("n3.rep\r\n["), std::string::npos);  // n3 never started
  EXPECT_NE(run.console.find("[5/5] Orion turn 2: o2.rep"), std::string::npos);
  EXPECT_EQ(Planets(run.File("Orion.map")).size(), 5u);
  EXPECT_FALSE(run.Has("Zorgo003.rep"));
}

}  // namespace
}  // namespace turnconv

#ifdef _WIN32
#include "driver/windows_names.h"

namespace turnconv {
namespace {

// The Windows prompt hands `*` on as it stands: the program names the files
// it stands for, as a shell would.
TEST(FolderTest, WildcardsNameTheFilesOfTheirFolderOnWindows) {
  testing::ScratchDir dir("wildcards");
  for (const char* name : {"b.rep", "a.rep", "c.txt", ".hidden.rep"}) dir.Write(name, "x");
  const std::string folder = dir.path().string() + "\\";
  EXPECT_EQ(ExpandWildcards(folder + "*.rep"),
            (std::vector<std::string>{folder + "a.rep", folder + "b.rep"}));
  EXPECT_EQ(ExpandWildcards(folder + "*").size(), 3u);
  EXPECT_EQ(ExpandWildcards(folder + "*.map"), std::vector<std::string>{folder + "*.map"});
  EXPECT_EQ(ExpandWildcards("turn1.rep"), std::vector<std::string>{"turn1.rep"});
}

}  // namespace
}  // namespace turnconv
#endif
