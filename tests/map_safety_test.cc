// The map file through the workspace: the order in which it is written,
// flushed and renamed, what a failure at each step leaves, the game's lock,
// the backup, and the names that would make the run destroy a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "test_support.h"

namespace turnconv {
namespace {

using testing::Lines;

std::string Report(const std::string& game = "Nova9") {
  return Lines({"Nebrix Trevalor " + game + " Turn 12 Report Zorgons"}) +
         testing::StatusAndPlanetTables() + testing::EmptyTextMap() + Lines({"end"});
}

// The map file of the game after its first run.
std::string FirstMap() {
  auto first = testing::RunInMemory({{"in.rep", Report()}}, {"in.rep"}, "200\n");
  EXPECT_EQ(first.status, 0) << first.console;
  return first.File("Nova9.map");
}

struct Later {
  int status = 0;
  std::string console;
  TestWorkspace workspace;
};

// A later run of the game on `map`, in a workspace set up by `prepare`;
// its report shows a new planet, Delta.
template <typename Prepare>
Later LaterRun(const std::string& map, Prepare prepare,
               std::vector<std::string> args = {"in.rep"}) {
  Later out;
  std::string report = Report();
  const std::string gamma = "Gamma 50 60 1 10 8 4 (3)\r\n";
  report.insert(report.find(gamma) + gamma.size(), "Delta 70 80 1 10 8 4 (3)\r\n");
  out.workspace.files = {{"in.rep", report}, {"Nova9.map", map}};
  prepare(out.workspace);
  StringOutput console;
  std::istringstream input("");
  ConversionOptions options;
  options.random_seed = 7;
  out.status = RunConversion(args, out.workspace, console, input, options);
  out.console = console.text();
  return out;
}

std::vector<std::string> TemporaryFiles(const TestWorkspace& workspace) {
  std::vector<std::string> left;
  for (const auto& [name, bytes] : workspace.files)
    if (name.find(".tmp") != std::string::npos) left.push_back(name);
  return left;
}

// Every replacement writes a file of its own, puts it on the disk, renames
// it over the old one and then puts the directory on the disk; the backup
// of the map as the run found it comes before the first of them, once. The
// target report's own file is made before them, and it is put on the disk
// and in place the same way at the end. The target's name is claimed before
// the game's lock is taken and let go last; the lock file notes the backup
// before it is replaced, and is emptied when the run is done.
TEST(MapSafetyTest, MapIsFlushedBeforeAndAfterItsRename) {
  const std::string map = FirstMap();
  Later run = LaterRun(map, [](TestWorkspace&) {});
  ASSERT_EQ(run.status, 0) << run.console;
  const std::vector<std::string> expected = {
      "lock Zorgo012.rep.lock",
      "lock Nova9.map.lock",
      "create Zorgo012.rep.tmp-1",
      "note Nova9.map.lock",
      "create Nova9.map.bak.tmp-2",
      "write Nova9.map.bak.tmp-2",
      "sync Nova9.map.bak.tmp-2",
      "close Nova9.map.bak.tmp-2",
      "rename Nova9.map.bak.tmp-2 Nova9.map.bak",
      "sync-directory Nova9.map.bak",
      // the map with the report's planets, at start-up
      "create Nova9.map.tmp-3",
      "write Nova9.map.tmp-3",
      "sync Nova9.map.tmp-3",
      "close Nova9.map.tmp-3",
      "rename Nova9.map.tmp-3 Nova9.map",
      "sync-directory Nova9.map",
      "write Zorgo012.rep.tmp-1",
      "sync Zorgo012.rep.tmp-1",
      "close Zorgo012.rep.tmp-1",
      "rename Zorgo012.rep.tmp-1 Zorgo012.rep",
      "sync-directory Zorgo012.rep",
      // The sections learnt nothing more: the finish finds those bytes in
      // place and writes nothing.
      "note Nova9.map.lock",
      "unlock Nova9.map.lock",
      "remove Zorgo012.rep.lock",
      "unlock Zorgo012.rep.lock",
  };
  EXPECT_EQ(run.workspace.calls, expected);
  EXPECT_EQ(run.workspace.files["Nova9.map.bak"], map);
  EXPECT_EQ(run.workspace.files["Nova9.map"].size(), map.size() + 24);  // Delta
  EXPECT_TRUE(TemporaryFiles(run.workspace).empty());
}

// A planet's new R value reaches the catalogue in the planets section, after
// the start-up save: the finish replaces the map the same safe way.
TEST(MapSafetyTest, AMapChangedAfterStartUpIsWrittenAgainAtTheFinish) {
  const std::string map = FirstMap();
  Later run = LaterRun(map, [](TestWorkspace& w) {
    std::string& report = w.files["in.rep"];
    const std::string alpha = "1 Alpha 10 20 5 ";
    report.replace(report.find(alpha), alpha.size(), "1 Alpha 10 20 6 ");
  });
  ASSERT_EQ(run.status, 0) << run.console;
  const std::vector<std::string>& calls = run.workspace.calls;
  const auto target = std::find(calls.begin(), calls.end(), "sync-directory Zorgo012.rep");
  ASSERT_NE(target, calls.end());
  const std::vector<std::string> finish(target + 1, calls.end());
  const std::vector<std::string> expected = {
      "create Nova9.map.tmp-4",
      "write Nova9.map.tmp-4",
      "sync Nova9.map.tmp-4",
      "close Nova9.map.tmp-4",
      "rename Nova9.map.tmp-4 Nova9.map",
      "sync-directory Nova9.map",
      "note Nova9.map.lock",
      "unlock Nova9.map.lock",
      "remove Zorgo012.rep.lock",
      "unlock Zorgo012.rep.lock",
  };
  EXPECT_EQ(finish, expected);
  EXPECT_EQ(run.workspace.files["Nova9.map.bak"], map);
  EXPECT_NE(run.workspace.files["Nova9.map"].substr(0, map.size()), map);
  EXPECT_TRUE(TemporaryFiles(run.workspace).empty());
}

TEST(MapSafetyTest, AFailureAtAnyStepLeavesTheMapAsItWas) {
  const std::string map = FirstMap();
  const struct {
    const char* failing_call;
    const char* message;
    bool backup_replaced;
    bool map_kept = true;
  } cases[] = {
      {"create Nova9.map.bak.tmp*", "cannot create Nova9.map.bak.tmp-2", false},
      {"write Nova9.map.bak.tmp*", "cannot write Nova9.map.bak.tmp-2", false},
      {"sync Nova9.map.bak.tmp*", "cannot flush Nova9.map.bak.tmp-2 to the disk", false},
      {"close Nova9.map.bak.tmp*", "cannot write Nova9.map.bak.tmp-2", false},
      {"rename Nova9.map.bak.tmp*", "cannot replace Nova9.map.bak", false},
      {"sync-directory Nova9.map.bak", "cannot flush the directory of Nova9.map.bak to the disk",
       true},
      {"create Nova9.map.tmp*", "cannot create Nova9.map.tmp-3", true},
      {"write Nova9.map.tmp*", "cannot write Nova9.map.tmp-3", true},
      {"sync Nova9.map.tmp*", "cannot flush Nova9.map.tmp-3 to the disk", true},
      {"close Nova9.map.tmp*", "cannot write Nova9.map.tmp-3", true},
      {"rename Nova9.map.tmp*", "cannot replace Nova9.map", true},
      // The rename is done: the map with the report's planets stands, but
      // the run cannot vouch for it and ends.
      {"sync-directory Nova9.map", "cannot flush the directory of Nova9.map to the disk", true,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing_call);
    Later run = LaterRun(map, [&](TestWorkspace& w) { w.failing_call = c.failing_call; });
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.console.find(std::string("I/O error: ") + c.message + ": "), std::string::npos)
        << run.console;
    EXPECT_EQ(run.console.find("All done"), std::string::npos);
    EXPECT_EQ(run.workspace.files["Nova9.map"] == map, c.map_kept);
    EXPECT_EQ(run.workspace.files.count("Nova9.map.bak"), c.backup_replaced ? 1u : 0u);
    EXPECT_FALSE(run.workspace.files.count("Zorgo012.rep"));
    EXPECT_EQ(TemporaryFiles(run.workspace), std::vector<std::string>{});
    const std::vector<std::string> end = {"unlock Nova9.map.lock", "remove Zorgo012.rep.lock",
                                          "unlock Zorgo012.rep.lock"};
    ASSERT_GE(run.workspace.calls.size(), end.size());
    EXPECT_EQ(std::vector<std::string>(run.workspace.calls.end() - 3, run.workspace.calls.end()),
              end);
  }
}

TEST(MapSafetyTest, ASecondConversionWaitsAndSaysSoOnce) {
  const std::string map = FirstMap();
  Later run = LaterRun(map, [](TestWorkspace& w) { w.busy_locks.insert("Nova9.map.lock"); });
  ASSERT_EQ(run.status, 0) << run.console;
  const std::string says =
      testing::kBanner +
      Lines({"Waiting for another conversion of Nova9 to finish (it holds Nova9.map.lock)",
             "Report's header"});
  EXPECT_EQ(run.console.substr(0, says.size()), says);
  EXPECT_EQ(run.console.find("Waiting", says.size()), std::string::npos);
  ASSERT_GE(run.workspace.calls.size(), 3u);
  EXPECT_EQ(run.workspace.calls[1], "wait Nova9.map.lock");
  EXPECT_EQ(run.workspace.calls[2], "lock Nova9.map.lock");
}

TEST(MapSafetyTest, AQuietRunWaitsWithoutAWordButSaysWhenItCannotLock) {
  const std::string map = FirstMap();
  Later waits = LaterRun(
      map, [](TestWorkspace& w) { w.busy_locks.insert("Nova9.map.lock"); }, {"-q", "in.rep"});
  EXPECT_EQ(waits.status, 0);
  EXPECT_EQ(waits.console, "");
  Later unlocked = LaterRun(
      map, [](TestWorkspace& w) { w.locks_unavailable = true; }, {"-q", "in.rep"});
  EXPECT_EQ(unlocked.status, 0);
  EXPECT_EQ(unlocked.console.rfind("Cannot lock Nova9.map.lock: ", 0), 0u) << unlocked.console;
}

TEST(MapSafetyTest, WithoutLocksTheRunGoesOnAndSaysSo) {
  const std::string map = FirstMap();
  Later run = LaterRun(map, [](TestWorkspace& w) { w.locks_unavailable = true; });
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_NE(run.console.find("\r\nCannot lock Nova9.map.lock: "), std::string::npos) << run.console;
  EXPECT_NE(run.console.find("; converting without the lock, so no other conversion of Nova9 may "
                             "run meanwhile\r\nReport's header\r\n"),
            std::string::npos)
      << run.console;
  EXPECT_NE(run.console.find("All done"), std::string::npos);
  EXPECT_EQ(run.workspace.files["Nova9.map.bak"], map);
  // Another conversion may have replaced the map meanwhile: the finish
  // writes it again even when this run learnt nothing new.
  EXPECT_EQ(run.workspace.calls.back(), "sync-directory Nova9.map");
  EXPECT_EQ(std::count(run.workspace.calls.begin(), run.workspace.calls.end(),
                       "rename Nova9.map.tmp-3 Nova9.map"),
            1);
}

// Names that would make the run write over a file of the game, and map
// files or targets that are FIFOs or devices: a message, status 1, and not
// a file touched, not even the lock taken.
TEST(MapSafetyTest, NamesOfTheGamesFilesAreRefused) {
  const std::string map = FirstMap();
  const std::string report = Report();
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> special;
    const char* message;
  } cases[] = {
      {"target is the map", {"in.rep", "Nova9.map"}, {},
       "The target report Nova9.map is the game's map file Nova9.map; give another target name. "
       "Nothing was written."},
      {"target is the backup", {"in.rep", "Nova9.map.bak"}, {},
       "The target report Nova9.map.bak is the backup Nova9.map.bak of the game's map file; give "
       "another target name. Nothing was written."},
      {"target is the lock", {"in.rep", "Nova9.map.lock"}, {},
       "The target report Nova9.map.lock is the lock file Nova9.map.lock of the game's map file; "
       "give another target name. Nothing was written."},
      {"target is a temporary file", {"in.rep", "Nova9.map.tmp-3"}, {},
       "The target report Nova9.map.tmp-3 is a temporary file of the game's map file Nova9.map; "
       "give another target name. Nothing was written."},
      {"source is the map", {"Nova9.map"}, {},
       "The source report Nova9.map is the game's map file Nova9.map; give the report another "
       "name. Nothing was written."},
      {"source is the backup", {"Nova9.map.bak", "out.rep"}, {},
       "The source report Nova9.map.bak is the backup Nova9.map.bak of the game's map file; give "
       "the report another name. Nothing was written."},
      {"map is a FIFO", {"in.rep"}, {"Nova9.map"},
       "The map file Nova9.map is no regular file but a FIFO, a device or a socket; a map file "
       "cannot be kept there. Nothing was written."},
      {"target is a FIFO", {"in.rep", "pipe"}, {"pipe"},
       "The target report pipe is no regular file but a FIFO, a device or a socket; give the name "
       "of a file. Nothing was written."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorkspace workspace;
    workspace.files = {{"in.rep", report}, {"Nova9.map.bak", report}};
    if (c.args[0] == "Nova9.map")
      workspace.files["Nova9.map"] = report;  // a report saved under the map's name
    else if (c.special.empty() || c.special[0] != "Nova9.map")
      workspace.files["Nova9.map"] = map;
    for (const std::string& name : c.special) workspace.special_files.insert(name);
    const auto before = workspace.files;
    StringOutput console;
    std::istringstream input("200\n");
    EXPECT_EQ(RunConversion(c.args, workspace, console, input), 1);
    EXPECT_NE(console.text().find(Lines({c.message})), std::string::npos) << console.text();
    EXPECT_EQ(workspace.files, before);
    EXPECT_EQ(workspace.calls, std::vector<std::string>{});
  }
}

// The same through the built program and the paths of the system: every
// spelling of the map file's name is refused, and nothing in the directory
// changes.
TEST(MapSafetyTest, NamesOfTheGamesFilesAreRefusedThroughAnyPath) {
  testing::ScratchDir dir("refused");
  dir.Write("in.rep", Report());
  ASSERT_EQ(testing::RunBinary(dir, {"in.rep"}, "200\n").status, 0);
  ASSERT_EQ(testing::RunBinary(dir, {"in.rep"}).status, 0);
  std::vector<std::vector<std::string>> cases = {
      {"in.rep", "Nova9.map"},
      {"in.rep", "./Nova9.map"},
      {"in.rep", (dir.path() / "Nova9.map").string()},
      {"in.rep", (dir.path() / ".." / dir.path().filename() / "Nova9.map.bak").string()},
      {"in.rep", "Nova9.map.lock"},
      {"in.rep", "Nova9.map.tmp-1-1"},
#ifdef _WIN32
      {"in.rep", "NOVA9.MAP"},  // one file whatever the case
      {"in.rep", ".\\nova9.Map.BAK"},
#endif
  };
  const auto listing = [&dir] {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      files[entry.path().filename().string()] = dir.Read(entry.path().filename().string());
    return files;
  };
  const auto before = listing();
  for (const auto& args : cases) {
    SCOPED_TRACE(args[1]);
    const auto run = testing::RunBinary(dir, args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.console.find("The target report " + args[1] + " is "), std::string::npos)
        << run.console;
    EXPECT_NE(run.console.find("game's map file"), std::string::npos) << run.console;
    EXPECT_EQ(listing(), before);
  }
}

// A report cut by a mail program, converted all the same with --force,
// stops the run, which keeps the planets it learnt, bogus ones too; the
// backup puts the map back as the good turn left it.
TEST(MapSafetyTest, DamagedReportIsUndoneFromTheBackup) {
  const auto example = [](const std::string& name) {
    std::ifstream in(std::filesystem::path(TURNCONV_TEST_DATA) / ".." / ".." / "examples" / name,
                     std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  // Every line cut into pieces of at most 60 characters, each ended by
  // CR LF, as a mail program wraps it.
  std::string folded;
  std::istringstream lines(example("turn2.rep"));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    do {
      folded += line.substr(0, 60) + "\r\n";
      line.erase(0, 60);
    } while (!line.empty());
  }

  testing::ScratchDir dir("undo");
  dir.Write("turn1.rep", example("turn1.rep"));
  dir.Write("turn2.rep", folded);
  const auto good = testing::RunBinary(dir, {"turn1.rep"}, example("galaxy-size.txt"));
  ASSERT_EQ(good.status, 0) << good.console;
  const std::string after_good_turn = dir.Read("Kestrel4.map");

  const auto damaged = testing::RunBinary(dir, {"--force", "turn2.rep"});
  EXPECT_NE(damaged.console.find("Problem #"), std::string::npos) << damaged.console;
  EXPECT_GT(dir.Read("Kestrel4.map").size(), after_good_turn.size());  // bogus planets joined
  EXPECT_EQ(dir.Read("Kestrel4.map.bak"), after_good_turn);

  // The one step of undo: mv Kestrel4.map.bak Kestrel4.map
  std::filesystem::rename(dir.path() / "Kestrel4.map.bak", dir.path() / "Kestrel4.map");
  EXPECT_EQ(dir.Read("Kestrel4.map"), after_good_turn);
}

}  // namespace
}  // namespace turnconv
