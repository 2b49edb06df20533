// Input/output failures through the built program: a full disk, places in
// the working directory that cannot be written, a map file that cannot be
// read. Each must end with a message naming the error and a nonzero exit
// status, and leave the map file as it was last written whole.
// The faults are made with POSIX devices and links, so this file is left
// out on Windows.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "test_support.h"
#include "text/real6.h"

namespace turnconv {
namespace {

using testing::Lines;
using testing::RunBinary;
using testing::ScratchDir;

// Three planets; the planets section stores their S and R values, so the
// map file of a finished run differs from the one written at start-up.
std::string Report(const std::string& text_map = testing::EmptyTextMap()) {
  return Lines({"Nebrix Trevalor Nova9 Turn 12 Report Zorgons"}) + testing::StatusAndPlanetTables() +
         text_map + Lines({"end"});
}

Real6 R(const Extended& v) { return Real6::FromExtended(v); }

// The map file a first run writes before it converts anything: galaxy size
// 200 and the three positions, S and R values still 0.
std::string StartUpMap() {
  std::string out;
  EncodeRecord(MapRecord{R(200), {}, {}, {}}, &out);
  EncodeRecord(MapRecord{R(10), R(20), {}, {}}, &out);
  EncodeRecord(MapRecord{R(30), R(40), {}, {}}, &out);
  EncodeRecord(MapRecord{R(50), R(60), {}, {}}, &out);
  return out;
}

std::string ErrorText(int error_number) {
  return std::string(std::strerror(error_number)) + " (error " + std::to_string(error_number) + ")";
}

// The bytes of a good first run's map file, for the later-run faults.
std::string FinishedMap(const ScratchDir& dir) {
  dir.Write("in.rep", Report());
  const auto run = RunBinary(dir, {"in.rep"}, "200\n");
  EXPECT_EQ(run.status, 0) << run.console;
  const std::string map = dir.Read("Nova9.map");
  EXPECT_NE(map, StartUpMap());  // the finish stored the planets' values
  std::filesystem::remove(dir.path() / "Zorgo012.rep");
  return map;
}

void ExpectNoLeftovers(const ScratchDir& dir) {
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.path() / "Nova9.map.tmp")));
}

TEST(FaultsTest, TargetReportOnAFullDisk) {
  const struct {
    const char* name;
    bool later_run;
    std::string report;
  } cases[] = {
      {"first run", false, Report()},
      {"later run", true, Report()},
      // A stop that would save the catalogue: the failed report comes first.
      {"first run ending with a stop", false, Report("")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir("faults");
    const std::string before = c.later_run ? FinishedMap(dir) : StartUpMap();
    dir.Write("in.rep", c.report);
    const auto run = RunBinary(dir, {"in.rep", "/dev/full"}, c.later_run ? "" : "200\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.console.find("cannot write /dev/full: " + ErrorText(ENOSPC)), std::string::npos)
        << run.console;
    EXPECT_EQ(run.console.find("All done"), std::string::npos);
    EXPECT_EQ(dir.Read("Nova9.map"), before);
    ExpectNoLeftovers(dir);
  }
}

TEST(FaultsTest, WorkingDirectoryThatCannotBeWritten) {
  // A directory where the new map file is written first.
  {
    ScratchDir dir("faults");
    dir.Write("in.rep", Report());
    std::filesystem::create_directory(dir.path() / "Nova9.map.tmp");
    const auto first = RunBinary(dir, {"in.rep"}, "200\n");
    EXPECT_EQ(first.status, 1);
    EXPECT_NE(first.console.find("cannot write Nova9.map.tmp: " + ErrorText(EISDIR)), std::string::npos)
        << first.console;
    EXPECT_FALSE(dir.Exists("Nova9.map"));
    EXPECT_FALSE(dir.Exists("Zorgo012.rep"));  // stopped before the target report
  }
  {
    ScratchDir dir("faults");
    const std::string before = FinishedMap(dir);
    std::filesystem::create_directory(dir.path() / "Nova9.map.tmp");
    const auto later = RunBinary(dir, {"in.rep"});
    EXPECT_EQ(later.status, 1);
    EXPECT_NE(later.console.find("cannot write Nova9.map.tmp"), std::string::npos) << later.console;
    EXPECT_EQ(dir.Read("Nova9.map"), before);
  }
  // A directory where the target report goes: the map file written at
  // start-up stays, the finish never comes.
  {
    ScratchDir dir("faults");
    dir.Write("in.rep", Report());
    std::filesystem::create_directory(dir.path() / "Zorgo012.rep");
    const auto run = RunBinary(dir, {"in.rep"}, "200\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.console.find("cannot create Zorgo012.rep: " + ErrorText(EISDIR)), std::string::npos)
        << run.console;
    EXPECT_EQ(dir.Read("Nova9.map"), StartUpMap());
    ExpectNoLeftovers(dir);
  }
}

TEST(FaultsTest, MapFileOnAFullDisk) {
  ScratchDir dir("faults");
  const std::string before = FinishedMap(dir);
  std::filesystem::create_symlink("/dev/full", dir.path() / "Nova9.map.tmp");
  const auto run = RunBinary(dir, {"in.rep"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.console.find("cannot write Nova9.map.tmp: " + ErrorText(ENOSPC)), std::string::npos)
      << run.console;
  EXPECT_EQ(dir.Read("Nova9.map"), before);
  EXPECT_FALSE(dir.Exists("Zorgo012.rep"));
  ExpectNoLeftovers(dir);

  // Nothing of the fault is left in the way of the next turn.
  const auto next = RunBinary(dir, {"in.rep"});
  EXPECT_EQ(next.status, 0) << next.console;
  EXPECT_EQ(dir.Read("Nova9.map"), before);
}

TEST(FaultsTest, MapFileThatCannotBeRead) {
  ScratchDir dir("faults");
  dir.Write("in.rep", Report());
  std::filesystem::create_directory(dir.path() / "Nova9.map");
  const auto run = RunBinary(dir, {"in.rep"}, "200\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.console.find("cannot read the map file Nova9.map: " + ErrorText(EISDIR)),
            std::string::npos)
      << run.console;
  // Not taken for a first run: no prompt, nothing written.
  EXPECT_EQ(run.console.find("galaxy size"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Nova9.map"));
  EXPECT_FALSE(dir.Exists("Zorgo012.rep"));
  ExpectNoLeftovers(dir);
}

TEST(FaultsTest, ConsoleOnAFullDisk) {
  ScratchDir dir("faults");
  const std::string before = FinishedMap(dir);
  dir.Write("stdin", "");
  const std::string command = "cd '" + dir.path().string() + "' && '" TURNCONV_BINARY
                              "' in.rep < stdin > /dev/full 2>/dev/null";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  // The console fails only at its last flush, after the finish.
  EXPECT_EQ(dir.Read("Nova9.map"), before);
  EXPECT_TRUE(dir.Exists("Zorgo012.rep"));
}

// The report is mapped into memory; another program that shortens it while
// the first run waits for the galaxy size makes the planet scan read past
// the file's new end. That ends the run with a message and status 1, and
// nothing is written.
TEST(FaultsTest, ReportShortenedWhileRead) {
  ScratchDir dir("faults");
  dir.Write("in.rep", Report());
  const std::string script =
      "cd '" + dir.path().string() + "' || exit 1; rm -f in.fifo; mkfifo in.fifo || exit 1; "
      "( timeout 60 '" TURNCONV_BINARY "' in.rep < in.fifo > out.txt 2>&1; echo $? > status.txt ) & "
      "exec 3> in.fifo; "
      "for i in $(seq 3000); do grep -q 'galaxy size' out.txt 2>/dev/null && break; sleep 0.01; done; "
      ": > in.rep; echo 200 >&3; exec 3>&-; wait";
  ASSERT_EQ(std::system(script.c_str()), 0);
  EXPECT_EQ(dir.Read("status.txt"), "1\n");
  const std::string console = dir.Read("out.txt");
  EXPECT_NE(console.find("galaxy size"), std::string::npos) << console;
  EXPECT_NE(console.find("I/O error: the source report in.rep was shortened while it was read\r\n"),
            std::string::npos)
      << console;
  EXPECT_FALSE(dir.Exists("Nova9.map"));
  EXPECT_FALSE(dir.Exists("Zorgo012.rep"));
}

}  // namespace
}  // namespace turnconv

#endif  // _WIN32
