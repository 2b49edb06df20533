// What the program tells a player so that the planet numbers are never
// lost: a wrong galaxy size mended in place, the galaxy-size stop, a first
// run in the middle of a game, a turn after a later one, and --all passing
// over what is converted already.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "test_support.h"

namespace turnconv {
namespace {

using testing::DataFile;
using testing::Lines;
using testing::MemoryResult;
using testing::RunInMemory;

using Files = std::map<std::string, std::string>;

const std::string kPrompt = "Please specify galaxy size (if you aren't sure type 0 now):";

std::string Example(const std::string& name) { return DataFile("../../examples/" + name); }

// The example game's reports: turn 23 and turn 24.
Files ExampleReports() {
  return {{"turn1.rep", Example("turn1.rep")}, {"turn2.rep", Example("turn2.rep")}};
}

// Runs one command on `files` and keeps what it leaves there.
MemoryResult Step(Files* files, const std::vector<std::string>& args,
                  const std::string& input = "") {
  MemoryResult result = RunInMemory(*files, args, input);
  *files = result.workspace.files;
  return result;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(GalaxySizeTest, AWrongSizeMendedGivesTheGameStartedRight) {
  // Started with 1600 instead of 160, and mended after turn 24.
  Files wrong = ExampleReports();
  ASSERT_EQ(Step(&wrong, {"-q", "turn1.rep"}, "1600\n").status, 0);
  ASSERT_EQ(Step(&wrong, {"-q", "turn2.rep"}).status, 0);
  const std::string map_1600 = wrong["Kestrel4.map"];
  EXPECT_NE(map_1600, Example("expected/turn2/Kestrel4.map"));
  auto mended = Step(&wrong, {"--galaxy-size", "160", "Kestrel4.map"});
  EXPECT_EQ(mended.status, 0) << mended.console;
  EXPECT_TRUE(Contains(mended.console, "The galaxy size of Kestrel4.map is now 160 (it was "
                                       "1600); its 154 planets keep their numbers, and "
                                       "Kestrel4.map.bak holds the map as it was.\r\n"))
      << mended.console;
  EXPECT_TRUE(wrong["Kestrel4.map"] == Example("expected/turn2/Kestrel4.map"));
  EXPECT_TRUE(wrong["Kestrel4.map.bak"] == map_1600);
  // Replaced as a conversion replaces it: under the lock, the backup first,
  // each through a temporary file put on the disk before its rename.
  const std::vector<std::string> calls = mended.workspace.calls;
  auto at = [&calls](const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) - calls.begin();
  };
  EXPECT_LT(at("lock Kestrel4.map.lock"), at("rename Kestrel4.map.bak.tmp-1 Kestrel4.map.bak"));
  EXPECT_LT(at("sync Kestrel4.map.tmp-2"), at("rename Kestrel4.map.tmp-2 Kestrel4.map"));
  EXPECT_LT(at("rename Kestrel4.map.tmp-2 Kestrel4.map"), at("unlock Kestrel4.map.lock"));

  // Mended after turn 23, turn 24 then converts as in the game started
  // with 160, to the byte (the same seed draws the same in-space numbers).
  Files early = ExampleReports();
  Files right = ExampleReports();
  ASSERT_EQ(Step(&early, {"-q", "turn1.rep"}, "1600\n").status, 0);
  ASSERT_EQ(Step(&early, {"-q", "--galaxy-size", "160", "Kestrel4.map"}).status, 0);
  ASSERT_EQ(Step(&early, {"-q", "turn2.rep"}).status, 0);
  ASSERT_EQ(Step(&right, {"-q", "turn1.rep"}, "160\n").status, 0);
  ASSERT_EQ(Step(&right, {"-q", "turn2.rep"}).status, 0);
  EXPECT_TRUE(early["Velth024.rep"] == right["Velth024.rep"]);
  EXPECT_TRUE(early["Kestrel4.map"] == right["Kestrel4.map"]);
  // Turn 23's own target was written with 1600, and stays so.
  EXPECT_FALSE(early["Velth023.rep"] == right["Velth023.rep"]);
}

TEST(GalaxySizeTest, WhatIsRefusedLeavesEveryFileAsItWas) {
  const std::string map = Example("expected/turn1/Kestrel4.map");
  const Files files = {{"Kestrel4.map", map},
                       {"Velth023.map", Example("expected/turn1/Velth023.rep")},
                       {"turn1.map", Example("turn1.rep")},
                       {"short.map", std::string(23, '\0')},
                       {"zero.map", std::string(48, '\0')},
                       {"Kestrel4.txt", map}};
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--galaxy-size", "0", "Kestrel4.map"}, 1,
       "The galaxy size must be a whole number from 1 to 32767, not \"0\". Nothing was written."},
      {{"--galaxy-size", "32768", "Kestrel4.map"}, 1, "from 1 to 32767, not \"32768\""},
      {{"--galaxy-size", "-5", "Kestrel4.map"}, 1, "from 1 to 32767, not \"-5\""},
      {{"--galaxy-size", "160.5", "Kestrel4.map"}, 1, "from 1 to 32767, not \"160.5\""},
      {{"--galaxy-size", "160", "Missing.map"}, 1,
       "There is no map file Missing.map. Nothing was written."},
      {{"--galaxy-size", "160", "Kestrel4.txt"}, 1,
       "Give the game's map file, <gamename>.map, after the size: Kestrel4.txt is none."},
      {{"--galaxy-size", "160", "Velth023.map"}, 1,
       "The file Velth023.map is a report, not a map file. Nothing was written."},
      {{"--galaxy-size", "160", "turn1.map"}, 1, "The file turn1.map is a report"},
      {{"--galaxy-size", "160", "short.map"}, 1,
       "The file short.map is no map file: its first 24 bytes hold no galaxy size from 1 to "
       "32767. Nothing was written."},
      {{"--galaxy-size", "160", "zero.map"}, 1, "The file zero.map is no map file"},
      {{"--galaxy-size", "160", "Kestrel4.map"}, 0,
       "The galaxy size of Kestrel4.map is 160 already; it was left as it is."},
      {{"--galaxy-size", "Kestrel4.map"}, 2, "--galaxy-size takes the size and one map file"},
      {{"--galaxy-size", "160", "Kestrel4.map", "zero.map"}, 2, "takes the size and one map"},
      {{"--galaxy-size", "160", "--all", "Kestrel4.map"}, 2, "without --all"},
      {{"Kestrel4.map", "--galaxy-size"}, 2, "--galaxy-size takes the size and one map file"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += arg + " ";
    SCOPED_TRACE(line);
    auto run = RunInMemory(files, c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(Contains(run.console, c.message)) << run.console;
    EXPECT_TRUE(run.workspace.files == files);
    for (const std::string& call : run.workspace.calls)
      EXPECT_TRUE(call.starts_with("lock ") || call.starts_with("unlock ")) << call;
  }
}

// Each situation that used to lead a player to lose the numbers, as a
// command on a folder: its status, what it says, and what it leaves.
TEST(GuidanceTest, EachSituationIsToldBeforeTheMapChanges) {
  const std::string turn23 = Example("turn1.rep");
  const std::string turn24 = Example("turn2.rep");
  const std::string map23 = Example("expected/turn1/Kestrel4.map");
  const std::string map24 = Example("expected/turn2/Kestrel4.map");
  const std::string converted23 = Example("expected/turn1/Velth023.rep");
  const std::string converted24 = Example("expected/turn2/Velth024.rep");
  const std::string mid_game =
      "No map of Kestrel4 is in this folder: this run starts the game's planet numbers here, at "
      "turn 24. If you keep Kestrel4.map elsewhere, type 0 and copy it here first.\r\n" +
      Lines({"Getting planet positions"}) + kPrompt;
  // The game converted from turn 24 on, as a player who began there.
  auto from24 = RunInMemory({{"turn2.rep", turn24}}, {"-q", "turn2.rep"}, "160\n");
  ASSERT_EQ(from24.status, 0);
  struct Case {
    const char* name;
    Files files;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::vector<std::string> said;  // in this order
    std::vector<std::string> not_said;
    bool files_kept;  // every file as it was, none added
  };
  const std::vector<Case> cases = {
      {"a first run mid-game is told before the prompt",
       {{"turn2.rep", turn24}}, {"turn2.rep"}, "160\n", 0, {mid_game, "All done"}, {}, false},
      {"a first run at a game's start says nothing more",
       {{"start.rep", Lines({"Nebrix Trevalor Kestrel4 Turn 1 Report Velthari"}) +
                          turn23.substr(turn23.find("\r\n") + 2)}},
       {"start.rep"}, "160\n", 0, {Lines({"turnconv, report converter, Ver. 1.0",
                                         "Getting planet positions"})}, {"No map of"}, false},
      {"converted reports without a map are named",
       {{"turn2.rep", turn24}, {"Velth023.rep", converted23}}, {"turn2.rep"}, "0\n", 1,
       {"No map of Kestrel4 is in this folder, though it holds its converted report Velth023.rep "
        "(turn 23): this run starts the game's planet numbers here, at turn 24.",
        kPrompt}, {}, true},
      {"the galaxy-size stop names no map to delete where none is",
       {{"turn1.rep", turn23}}, {"turn1.rep"}, "0\n", 1,
       {"the exact size, delete file <gamename>.map\r\n"
        "No map file was written, so the next run asks the galaxy size again: type the size "
        "from your turn-0 report then, or, unsure, a number at least twice as large. Once you "
        "know the exact size, turnconv --galaxy-size <size> Kestrel4.map sets it and keeps every "
        "planet number, where deleting the map, as above, would lose them all.\r\n"},
       {"delete Kestrel4.map"}, true},
      {"the galaxy-size stop in the wrong folder sends the player to the map",
       {{"game/turn2.rep", turn24}, {"game/Kestrel4.map", map23}}, {"game/turn2.rep"}, "0\n", 1,
       {"The map file game/Kestrel4.map of this game lies beside the report",
        "No map file was written here. The planet numbers of this game are in "
        "game/Kestrel4.map: run turnconv in game to go on with them.\r\n"},
       {"No map of", "deleting"}, true},
      {"the galaxy-size stop beside an empty map file leaves it",
       {{"turn1.rep", turn23}, {"Kestrel4.map", ""}}, {"turn1.rep"}, "0\n", 1,
       {"The map file Kestrel4.map holds no planet yet and was left as it is; the next run asks "
        "the galaxy size again.\r\n"}, {}, true},
      {"a turn after a later one that adds planets is refused",
       {{"turn1.rep", turn23}, {"Kestrel4.map", from24.File("Kestrel4.map")},
        {"Velth024.rep", from24.File("Velth024.rep")}},
       {"turn1.rep", "new23.rep"}, "", 1,
       {"Kestrel4 turn 23 after turn 24 (Velth024.rep is here) numbers the 5 planets it adds to "
        "Kestrel4.map differently than converting the turns in order does. Nothing was written; "
        "to convert it so anyway, add --force.\r\n"},
       {"All done"}, true},
      {"an old turn converted again adds no planet and goes on",
       {{"turn1.rep", turn23}, {"Kestrel4.map", map24}, {"Velth024.rep", converted24}},
       {"-q", "turn1.rep"}, "", 0, {}, {"after turn"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = RunInMemory(c.files, c.args, c.input);
    EXPECT_EQ(run.status, c.status) << run.console;
    std::size_t from = 0;
    for (const std::string& said : c.said) {
      const std::size_t at = run.console.find(said, from);
      EXPECT_NE(at, std::string::npos) << "not said (in order): " << said << "\n" << run.console;
      if (at != std::string::npos) from = at + said.size();
    }
    for (const std::string& not_said : c.not_said)
      EXPECT_FALSE(Contains(run.console, not_said)) << not_said << "\n" << run.console;
    if (c.files_kept) {
      EXPECT_TRUE(run.workspace.files == c.files);
    }
  }
}

TEST(GuidanceTest, ATurnAfterALaterOneIsNumberedOtherwiseAndForceConvertsIt) {
  // Turn 24 first, then turn 23: turn 23's planet that turn 24 does not show
  // gets a number after turn 24's planets, not before them.
  Files files = ExampleReports();
  ASSERT_EQ(Step(&files, {"-q", "turn2.rep"}, "160\n").status, 0);
  const Files before = files;
  auto refused = Step(&files, {"-q", "turn1.rep"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(files == before);
  auto forced = Step(&files, {"--force", "turn1.rep"});
  EXPECT_EQ(forced.status, 0) << forced.console;
  EXPECT_TRUE(Contains(forced.console, "Converting Kestrel4 turn 23 after turn 24 (Velth024.rep "
                                       "is here) numbers the 5 planets it adds"))
      << forced.console;
  EXPECT_EQ(files["Kestrel4.map"].size(), Example("expected/turn2/Kestrel4.map").size());
  EXPECT_FALSE(files["Kestrel4.map"] == Example("expected/turn2/Kestrel4.map"));
  // --all keeps turn order, whatever the names: nothing to tell.
  Files folder = {{"a.rep", Example("turn2.rep")}, {"b.rep", Example("turn1.rep")}};
  auto all = Step(&folder, {"-q", "--all", "a.rep", "b.rep"}, "160\n");
  EXPECT_EQ(all.status, 0) << all.console;
  EXPECT_TRUE(folder["Kestrel4.map"] == Example("expected/turn2/Kestrel4.map"));
}

TEST(GuidanceTest, AllConvertsOnlyWhatIsNew) {
  Files folder = ExampleReports();
  folder["notes.txt"] = "bring snacks\r\n";
  const std::vector<std::string> all = {"--all", "notes.txt", "turn1.rep", "turn2.rep"};
  // Turn 23 first, as last week; then the folder with turn 24 added.
  folder.erase("turn2.rep");
  ASSERT_EQ(Step(&folder, {"-q", "--all", "notes.txt", "turn1.rep"}, "160\n").status, 0);
  const std::string converted23 = folder["Velth023.rep"];
  folder["turn2.rep"] = Example("turn2.rep");
  auto week = Step(&folder, all);
  EXPECT_EQ(week.status, 0) << week.console;
  EXPECT_TRUE(Contains(week.console, "Already converted: turn1.rep (Velth023.rep)\r\n"
                                     "[1/1] Kestrel4 turn 24: turn2.rep\r\n"))
      << week.console;
  EXPECT_TRUE(folder["Velth023.rep"] == converted23);
  EXPECT_TRUE(folder["Kestrel4.map"] == Example("expected/turn2/Kestrel4.map"));

  // Again: nothing is new, and not one file is touched.
  const Files after = folder;
  auto again = Step(&folder, all);
  EXPECT_EQ(again.status, 0) << again.console;
  EXPECT_TRUE(Contains(again.console, Lines({"Already converted: turn1.rep (Velth023.rep)",
                                             "Already converted: turn2.rep (Velth024.rep)"})))
      << again.console;
  EXPECT_FALSE(Contains(again.console, "[1/"));
  EXPECT_TRUE(again.workspace.calls.empty());
  EXPECT_TRUE(folder == after);
  // A converted report of another race of the game is no conversion of
  // this one's turn.
  Files other = after;
  std::string foreign = other["Velth024.rep"];
  foreign.replace(1, 8, "Quarrl");
  other["Velth024.rep"] = foreign;
  auto not_this = Step(&other, {"-q", "--all", "turn1.rep", "turn2.rep"});
  EXPECT_EQ(not_this.status, 0);
  EXPECT_EQ(not_this.console, "[1/1] Kestrel4 turn 24: turn2.rep\r\n");
  // --force converts them all again.
  auto forced = Step(&folder, {"-q", "--force", "--all", "turn1.rep", "turn2.rep"});
  EXPECT_EQ(forced.status, 0);
  EXPECT_EQ(forced.console, "[1/2] Kestrel4 turn 23: turn1.rep\r\n"
                            "[2/2] Kestrel4 turn 24: turn2.rep\r\n");
}

// On the disk, where the folder's files are listed by the system: a second
// --all over the folder touches no file, and a turn after a later one is
// refused there too.
TEST(GuidanceTest, TheFolderOnDiskIsReadForItsConvertedReports) {
  testing::ScratchDir dir("guidance");
  dir.Write("turn1.rep", Example("turn1.rep"));
  dir.Write("turn2.rep", Example("turn2.rep"));
  const std::vector<std::string> all = {"--all", "turn1.rep", "turn2.rep"};
  ASSERT_EQ(testing::RunBinary(dir, all, "160\n").status, 0);
  // What each file holds and when it was last written.
  auto snapshot = [&dir] {
    std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      files[entry.path().filename().string()] = {dir.Read(entry.path().filename().string()),
                                                 entry.last_write_time()};
    return files;
  };
  const auto before = snapshot();
  const auto again = testing::RunBinary(dir, all);
  EXPECT_EQ(again.status, 0);
  EXPECT_TRUE(Contains(again.console, Lines({"Already converted: turn1.rep (Velth023.rep)",
                                             "Already converted: turn2.rep (Velth024.rep)"})))
      << again.console;
  EXPECT_TRUE(snapshot() == before);

  testing::ScratchDir backwards("guidance-backwards");
  backwards.Write("turn1.rep", Example("turn1.rep"));
  backwards.Write("turn2.rep", Example("turn2.rep"));
  ASSERT_EQ(testing::RunBinary(backwards, {"-q", "turn2.rep"}, "160\n").status, 0);
  const std::string map = backwards.Read("Kestrel4.map");
  const auto refused = testing::RunBinary(backwards, {"-q", "turn1.rep"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(Contains(refused.console, "Kestrel4 turn 23 after turn 24 (Velth024.rep is here)"))
      << refused.console;
  EXPECT_TRUE(backwards.Read("Kestrel4.map") == map);
  EXPECT_FALSE(backwards.Exists("Velth023.rep"));
}

}  // namespace
}  // namespace turnconv
