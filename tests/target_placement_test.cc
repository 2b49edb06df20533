// The target report is written beside its place and put there whole: a run
// that stops or fails never leaves a part of a report over a good one, and
// a name another run took meanwhile is not written over.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <sstream>
#include <string>

#include "base/stop.h"
#include "driver/convert.h"
#include "driver/workspace.h"
#include "test_workspace.h"
#include "test_support.h"

namespace turnconv {
namespace {

using testing::Example;
using testing::RunInMemory;

bool HasTemporaryFiles(const TestWorkspace& workspace) {
  for (const auto& [name, bytes] : workspace.files)
    if (name.find(".tmp-") != std::string::npos) return true;
  return false;
}

// The example game after turn 1, with turn 2 converted well: its map and
// its converted report.
std::map<std::string, std::string> AfterAGoodTurnTwo() {
  auto first = RunInMemory({{"turn1.rep", Example("turn1.rep")}}, {"turn1.rep"}, "160\n");
  EXPECT_EQ(first.status, 0) << first.console;
  auto second = RunInMemory({{"Kestrel4.map", first.File("Kestrel4.map")},
                             {"turn2.rep", Example("turn2.rep")}},
                            {"turn2.rep"});
  EXPECT_EQ(second.status, 0) << second.console;
  return second.workspace.files;
}

// Turn 2 cut at a line end inside its planet tables: the run stops with a
// section's code after the target was begun.
std::string CutTurnTwo() {
  const std::string report = Example("turn2.rep");
  return report.substr(0, report.rfind("\r\n", 2600) + 2);
}

TEST(TargetPlacementTest, AStopKeepsAGoodConvertedReportAndSaysSo) {
  std::map<std::string, std::string> files = AfterAGoodTurnTwo();
  const std::string good = files["Velth024.rep"];
  files["cut.rep"] = CutTurnTwo();
  auto run = RunInMemory(files, {"cut.rep", "Velth024.rep"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.console.find("Problem #"), std::string::npos) << run.console;
  EXPECT_NE(run.console.find("The target report Velth024.rep stays as it was before this run"),
            std::string::npos)
      << run.console;
  EXPECT_EQ(run.File("Velth024.rep"), good);
  EXPECT_FALSE(HasTemporaryFiles(run.workspace));
}

TEST(TargetPlacementTest, AStopWithNoReportThereLeavesWhatWasWritten) {
  std::map<std::string, std::string> files = AfterAGoodTurnTwo();
  files.erase("Velth024.rep");
  files["cut.rep"] = CutTurnTwo();
  auto run = RunInMemory(files, {"cut.rep"});
  EXPECT_EQ(run.status, 1);
  ASSERT_TRUE(run.Has("Velth024.rep"));
  EXPECT_FALSE(run.File("Velth024.rep").empty());
  EXPECT_EQ(run.console.find("stays as it was"), std::string::npos) << run.console;
  EXPECT_FALSE(HasTemporaryFiles(run.workspace));
}

TEST(TargetPlacementTest, AFailedWriteKeepsTheGoodReport) {
  std::map<std::string, std::string> files = AfterAGoodTurnTwo();
  const std::string good = files["Velth024.rep"];
  for (const char* failing : {"write Velth024.rep.tmp*", "sync Velth024.rep.tmp*",
                              "close Velth024.rep.tmp*", "rename Velth024.rep.tmp*"}) {
    SCOPED_TRACE(failing);
    TestWorkspace workspace;
    workspace.files = files;
    workspace.failing_call = failing;
    StringOutput console;
    std::istringstream in;
    EXPECT_EQ(RunConversion({"turn2.rep"}, workspace, console, in), 1);
    EXPECT_NE(console.text().find("I/O error: cannot "), std::string::npos) << console.text();
    EXPECT_NE(console.text().find("Velth024.rep"), std::string::npos) << console.text();
    EXPECT_EQ(console.text().find("All done"), std::string::npos);
    EXPECT_EQ(workspace.files["Velth024.rep"], good);
    EXPECT_FALSE(HasTemporaryFiles(workspace));
  }
}

// Another conversion (another game of the same race) puts its report
// under the name while this one writes: it is not written over.
class NameTakenMeanwhile : public TestWorkspace {
 public:
  std::string taken_by = "the other game's report";
  void RenameNew(const std::string& from, const std::string& to) override {
    files[to] = taken_by;
    TestWorkspace::RenameNew(from, to);
  }
  void RenameOver(const std::string& from, const std::string& to,
                  const FileId& expected) override {
    Remove(to);
    files[to] = taken_by;
    TestWorkspace::RenameOver(from, to, expected);
  }
};

TEST(TargetPlacementTest, ANameTakenMeanwhileIsNotWrittenOver) {
  for (const bool was_there : {false, true}) {
    SCOPED_TRACE(was_there ? "over an old report" : "a new name");
    std::map<std::string, std::string> files = AfterAGoodTurnTwo();
    if (!was_there) files.erase("Velth024.rep");
    NameTakenMeanwhile workspace;
    workspace.files = files;
    StringOutput console;
    std::istringstream in;
    EXPECT_EQ(RunConversion({"turn2.rep"}, workspace, console, in), 1);
    EXPECT_NE(console.text().find("The target report Velth024.rep was written by another "
                                  "conversion while this one ran"),
              std::string::npos)
        << console.text();
    EXPECT_EQ(console.text().find("All done"), std::string::npos) << console.text();
    EXPECT_EQ(workspace.files["Velth024.rep"], workspace.taken_by);
    EXPECT_FALSE(HasTemporaryFiles(workspace));
  }
}

// A target whose bytes cannot be read cannot be told from a report worth
// keeping: the run ends on the failure and the file stays, where a read
// that failed once counted as an empty file and was replaced.
class UnreadableTarget : public TestWorkspace {
 public:
  std::optional<std::string> ReadStart(const std::string& name, std::size_t size,
                                       std::optional<FileId>* id, bool follow) override {
    if (name == "Velth024.rep") throw IoError("cannot read " + name, EIO);
    return TestWorkspace::ReadStart(name, size, id, follow);
  }
};

TEST(TargetPlacementTest, ATargetThatCannotBeReadIsNotReplaced) {
  std::map<std::string, std::string> files = AfterAGoodTurnTwo();
  files["Velth024.rep"] = "a letter the player keeps\r\n";
  UnreadableTarget workspace;
  workspace.files = files;
  StringOutput console;
  std::istringstream in;
  EXPECT_EQ(RunConversion({"turn2.rep"}, workspace, console, in), 1);
  EXPECT_NE(console.text().find("I/O error: cannot create Velth024.rep: "), std::string::npos)
      << console.text();
  EXPECT_EQ(workspace.files["Velth024.rep"], "a letter the player keeps\r\n");
  EXPECT_FALSE(HasTemporaryFiles(workspace));
}

}  // namespace
}  // namespace turnconv
