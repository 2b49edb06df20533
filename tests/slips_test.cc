// A player's slips with the example game: two reports named, another file
// as the target, the wrong folder, a lock file that is no lock, the console
// into the map. Each is refused or harmless, and the one step of undo (the
// map's backup) still goes back exactly one turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace turnconv {
namespace {

using testing::DataFile;
using testing::RunBinary;
using testing::RunInMemory;
using testing::ScratchDir;

using testing::Example;

// Both turns of the example game converted: the map holds turn 24, the
// backup turn 23, and they differ.
void BothTurns(const ScratchDir& dir) {
  dir.Write("turn1.rep", Example("turn1.rep"));
  dir.Write("turn2.rep", Example("turn2.rep"));
  ASSERT_EQ(RunBinary(dir, {"turn1.rep"}, "160\n").status, 0);
  ASSERT_EQ(RunBinary(dir, {"turn2.rep"}).status, 0);
  ASSERT_NE(dir.Read("Kestrel4.map"), dir.Read("Kestrel4.map.bak"));
}

TEST(SlipsTest, RunsThatChangeNothingKeepTheUndo) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {"the same turn again", {"turn2.rep"}, 0, "All done, result in Velth024.rep"},
      {"a target in a folder that does not exist", {"turn2.rep", "gone/x.rep"}, 1,
       "cannot create gone/x.rep"},
      {"a report with its header only", {"header.rep"}, 1, "Problem #103"},
      {"two reports named", {"turn1.rep", "turn2.rep"}, 1,
       "The target turn2.rep is a report still to convert (game Kestrel4, turn 24)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir("slips");
    BothTurns(dir);
    dir.Write("header.rep", "Nebrix Trevalor Kestrel4 Turn 24 Report Velthari\r\n\r\n");
    const std::string map = dir.Read("Kestrel4.map");
    const std::string backup = dir.Read("Kestrel4.map.bak");
    const std::string turn2 = dir.Read("turn2.rep");
    const auto run = RunBinary(dir, c.args);
    EXPECT_EQ(run.status, c.status) << run.console;
    EXPECT_NE(run.console.find(c.says), std::string::npos) << run.console;
    EXPECT_EQ(dir.Read("Kestrel4.map"), map);
    EXPECT_EQ(dir.Read("Kestrel4.map.bak"), backup);
    EXPECT_EQ(dir.Read("turn2.rep"), turn2);
  }
}

// An existing file in the target's place is replaced only when it is empty
// or a converted report of the game; --force replaces any file.
TEST(SlipsTest, OnlyAConvertedReportIsReplaced) {
  const std::string other_game = "\tVelthari Report for Nebrix KOVA Orion7 Turn 23 Dez\r\nx\r\n";
  const std::string this_game = "\tVelthari Report for Nebrix KOVA Kestrel4 Turn 22 Dez\r\n";
  const struct {
    const char* name;
    std::string old_bytes;
    bool force;
    const char* refusal;  // none when the target is replaced
  } cases[] = {
      {"empty", "", false, nullptr},
      {"a converted report of the game", this_game, false, nullptr},
      {"a converted report of another game", other_game, false,
       "is a converted report of another game, Orion7"},
      {"a report still to convert", Example("turn2.rep"), false,
       "is a report still to convert (game Kestrel4, turn 24)"},
      {"a letter", "Dear all,\r\n", false, "is a file that is no converted report"},
      {"a letter, forced", "Dear all,\r\n", true, nullptr},
      {"another game's converted report, forced", other_game, true, nullptr},
  };
  const std::string expected = [] {
    ScratchDir dir("slips");
    dir.Write("turn1.rep", Example("turn1.rep"));
    RunBinary(dir, {"turn1.rep", "out.rep"}, "160\n");
    return dir.Read("out.rep");
  }();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir("slips");
    dir.Write("turn1.rep", Example("turn1.rep"));
    dir.Write("out.rep", c.old_bytes);
    std::vector<std::string> args = {"turn1.rep", "out.rep"};
    if (c.force) args.insert(args.begin(), "--force");
    const auto run = RunBinary(dir, args, "160\n");
    if (c.refusal != nullptr) {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.console.find(c.refusal), std::string::npos) << run.console;
      EXPECT_EQ(run.console.find("galaxy size"), std::string::npos) << "asked before refused";
      EXPECT_EQ(dir.Read("out.rep"), c.old_bytes);
      EXPECT_FALSE(dir.Exists("Kestrel4.map"));
      EXPECT_FALSE(dir.Exists("Kestrel4.map.lock"));
    } else {
      EXPECT_EQ(run.status, 0) << run.console;
      // Only the in-space planet draws differ from run to run: the lines
      // are the same in number and begin alike.
      const std::string out = dir.Read("out.rep");
      EXPECT_EQ(std::count(out.begin(), out.end(), '\n'),
                std::count(expected.begin(), expected.end(), '\n'));
      EXPECT_EQ(out.substr(0, 100), expected.substr(0, 100));
    }
  }
}

// A lock file that is no lockable file stops every run before the map is
// read: none converts without the lock and loses another's planets.
TEST(SlipsTest, ALockFileThatCannotBeLockedStopsEveryRun) {
  const struct {
    const char* name;
    void (*make)(const ScratchDir&);
  } cases[] = {
      {"a directory",
       [](const ScratchDir& d) { std::filesystem::create_directory(d.path() / "Kestrel4.map.lock"); }},
#ifndef _WIN32
      {"a link", [](const ScratchDir& d) {
         std::filesystem::create_symlink("elsewhere", d.path() / "Kestrel4.map.lock");
       }},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir("slips");
    dir.Write("turn1.rep", Example("turn1.rep"));
    ASSERT_EQ(RunBinary(dir, {"turn1.rep"}, "160\n").status, 0);
    std::filesystem::remove(dir.path() / "Kestrel4.map.lock");
    c.make(dir);
    const std::string map = dir.Read("Kestrel4.map");
    constexpr int kRuns = 16;
    std::vector<testing::BinaryResult> results(kRuns);
    std::vector<std::thread> threads;
    for (int i = 0; i < kRuns; ++i) {
      dir.Write("t" + std::to_string(i) + ".rep", Example("turn2.rep"));
      threads.emplace_back([&, i] {
        const std::string n = std::to_string(i);
        results[i] = RunBinary(dir, {"t" + n + ".rep", "t" + n + ".out"});
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (const auto& result : results) {
      EXPECT_EQ(result.status, 1) << result.console;
      EXPECT_NE(result.console.find("Cannot lock Kestrel4.map.lock: "), std::string::npos)
          << result.console;
    }
    EXPECT_EQ(dir.Read("Kestrel4.map"), map);
    EXPECT_FALSE(dir.Exists("Kestrel4.map.bak"));
    EXPECT_FALSE(dir.Exists("t0.out"));
  }
}

// A folder that cannot be written is named as such, before the prompt.
TEST(SlipsTest, AFolderThatCannotBeWrittenIsNamedBeforeThePrompt) {
  TestWorkspace workspace;
  workspace.files = {{"turn1.rep", Example("turn1.rep")}};
  workspace.failing_locks = {{"Kestrel4.map.lock", EACCES}};
  StringOutput console;
  std::istringstream in("160\n");
  EXPECT_EQ(RunConversion({"turn1.rep"}, workspace, console, in), 1);
  EXPECT_NE(console.text().find("The folder . cannot be written (" +
                                std::string(std::strerror(EACCES)) +
                                "): the map file of Kestrel4 and its lock are kept there."),
            std::string::npos)
      << console.text();
  EXPECT_EQ(console.text().find("galaxy size"), std::string::npos);
  EXPECT_EQ(workspace.files.size(), 1u);
}

TEST(SlipsTest, AFirstRunBesideAnotherFoldersMapSaysWhereItIs) {
  ScratchDir dir("slips");
  std::filesystem::create_directories(dir.path() / "game1");
  std::filesystem::create_directories(dir.path() / "elsewhere");
  dir.Write("game1/turn1.rep", Example("turn1.rep"));
  dir.Write("game1/turn2.rep", Example("turn2.rep"));
  ASSERT_EQ(testing::RunBinaryWithin(dir, "game1", {"turn1.rep"}, "160\n").status, 0);
  const std::string report = (std::filesystem::path("..") / "game1" / "turn2.rep").string();
  const auto run = testing::RunBinaryWithin(dir, "elsewhere", {report}, "0\n");
  EXPECT_NE(run.console.find("The map file " +
                             (std::filesystem::path("..") / "game1" / "Kestrel4.map").string() +
                             " of this game lies beside the report: converting here starts new "
                             "planet numbers. Type 0 and run turnconv in"),
            std::string::npos)
      << run.console;
  EXPECT_LT(run.console.find("lies beside the report"), run.console.find("galaxy size"));
  EXPECT_FALSE(dir.Exists("elsewhere/Kestrel4.map"));
}

#ifndef _WIN32
// A run by root keeps the map's owner and group, so that the player can
// still read and replace it.
TEST(SlipsTest, AMapReplacedByAnotherUserKeepsItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  ScratchDir dir("slips");
  BothTurns(dir);
  const auto map = dir.path() / "Kestrel4.map";
  ASSERT_EQ(::chown(map.c_str(), 4242, 4343), 0);
  std::filesystem::remove(dir.path() / "Velth024.rep");
  std::string changed = dir.Read("Kestrel4.map");
  changed.resize(changed.size() - 24);  // the last planet comes back
  dir.Write("Kestrel4.map", changed);
  ASSERT_EQ(RunBinary(dir, {"turn2.rep"}).status, 0);
  struct stat after {};
  ASSERT_EQ(::stat(map.c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, 4242u);
  EXPECT_EQ(after.st_gid, 4343u);
}
#endif

// In memory: the target's flush, an endless galaxy-size reply, a map larger
// than any game's, a target that turns out to be the map once opened.
TEST(SlipsTest, TheEndIsSaidOnlyWhenTheTargetIsOnTheDisk) {
  auto first = RunInMemory({{"turn1.rep", Example("turn1.rep")}}, {"turn1.rep"}, "160\n");
  ASSERT_EQ(first.status, 0);
  TestWorkspace workspace;
  workspace.files = {{"Kestrel4.map", first.File("Kestrel4.map")},
                     {"turn2.rep", Example("turn2.rep")}};
  workspace.failing_call = "sync Velth024.rep.tmp*";
  StringOutput console;
  std::istringstream in;
  EXPECT_EQ(RunConversion({"turn2.rep"}, workspace, console, in), 1);
  EXPECT_NE(console.text().find("I/O error: cannot flush Velth024.rep to the disk"),
            std::string::npos)
      << console.text();
  EXPECT_EQ(console.text().find("All done"), std::string::npos);
}

TEST(SlipsTest, AnOverlongGalaxySizeReplyIsAskedAgain) {
  const std::string reply = std::string(100000, '1') + "\n160\n";
  auto run = RunInMemory({{"turn1.rep", Example("turn1.rep")}}, {"turn1.rep"}, reply);
  EXPECT_EQ(run.status, 0) << run.console.substr(0, 400);
  std::size_t prompts = 0;
  for (std::size_t at = 0; (at = run.console.find("Please specify", at)) != std::string::npos; ++at)
    ++prompts;
  EXPECT_EQ(prompts, 2u);
  // Endless: the end of the input, and no map.
  auto endless = RunInMemory({{"turn1.rep", Example("turn1.rep")}}, {"turn1.rep"},
                             std::string(3 << 20, '0'));
  EXPECT_EQ(endless.status, 1);
  EXPECT_FALSE(endless.Has("Kestrel4.map"));
}

TEST(SlipsTest, AMapLargerThanAnyGamesIsNotRead) {
  const std::string huge(1002 * 24, '\x81');
  auto run = RunInMemory({{"turn2.rep", Example("turn2.rep")}, {"Kestrel4.map", huge}},
                         {"turn2.rep"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.console.find("Map incorrect"), std::string::npos) << run.console;
  EXPECT_EQ(run.File("Kestrel4.map"), huge);
  EXPECT_FALSE(run.Has("Kestrel4.map.bak"));
  EXPECT_FALSE(run.Has("Velth024.rep"));
}

// A target whose name passed every check but that is the map once opened
// (a link made meanwhile) is refused, and the map stays.
class TargetBecomesTheMap : public TestWorkspace {
 public:
  std::unique_ptr<TargetFile> OpenTarget(const std::string& name, std::size_t start,
                                         const std::string& like) override {
    auto target = TestWorkspace::OpenTarget(name, start, like);
    map_id_ = *Identity("Kestrel4.map");
    return std::make_unique<Relabelled>(std::move(target), map_id_);
  }

 private:
  class Relabelled : public TargetFile {
   public:
    Relabelled(std::unique_ptr<TargetFile> inner, FileId id) : inner_(std::move(inner)), id_(id) {}
    void Write(std::string_view bytes) override { inner_->Write(bytes); }
    bool is_new() const override { return inner_->is_new(); }
    std::optional<FileId> id() const override { return id_; }
    std::string OldStart(std::size_t size) override { return inner_->OldStart(size); }
    bool had_bytes() const override { return inner_->had_bytes(); }
    void Sync() override { inner_->Sync(); }
    void Place() override { inner_->Place(); }
    void Drop() override { inner_->Drop(); }

   private:
    std::unique_ptr<TargetFile> inner_;
    FileId id_;
  };
  FileId map_id_;
};

TEST(SlipsTest, ATargetThatIsTheMapOnceOpenedIsRefused) {
  auto first = RunInMemory({{"turn1.rep", Example("turn1.rep")}}, {"turn1.rep"}, "160\n");
  ASSERT_EQ(first.status, 0);
  TargetBecomesTheMap workspace;
  workspace.files = {{"Kestrel4.map", first.File("Kestrel4.map")},
                     {"turn2.rep", Example("turn2.rep")}};
  StringOutput console;
  std::istringstream in;
  EXPECT_EQ(RunConversion({"turn2.rep"}, workspace, console, in), 1);
  EXPECT_NE(console.text().find("The target report Velth024.rep is the game's map file"),
            std::string::npos)
      << console.text();
  EXPECT_EQ(workspace.files["Kestrel4.map"], first.File("Kestrel4.map"));
  EXPECT_FALSE(workspace.files.count("Velth024.rep"));
}

}  // namespace
}  // namespace turnconv
