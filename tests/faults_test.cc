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
#include "text/real6.h"
#include "test_support.h"

namespace turnconv {
namespace {

using testing::Lines;
using testing::RunBinary;
using testing::ScratchDir;

// Three planets; the planets section stores their S and R values, so the
// map file of a finished run differs from the one written at start-up.
// `messages` lines of broadcast text before them make the target report
// large while the map file stays small.
std::string Report(const std::string& text_map = testing::EmptyTextMap(), int messages = 0) {
  std::string broadcast;
  if (messages > 0) {
    broadcast = Lines({"", "GLOBAL Messages", ""});
    for (int i = 0; i < messages; ++i)
      broadcast += Lines({"Zorgons to all: the border worlds stay ours, line " + std::to_string(i)});
  }
  return Lines({"Nebrix Trevalor Nova9 Turn 12 Report Zorgons"}) + broadcast +
         testing::StatusAndPlanetTables() + text_map + Lines({"end"});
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

// No temporary file of a map or of its backup is left behind.
void ExpectNoLeftovers(const ScratchDir& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// Runs the binary with files limited to 16 blocks of 512 bytes (1 KB
// blocks in some shells): a write past that fails as on a full disk, with
// EFBIG. The map files here stay far below it, the target reports of
// Report(..., 1000) far above.
testing::BinaryResult RunWithFileLimit(const ScratchDir& dir, const std::vector<std::string>& args,
                                       const std::string& input) {
  dir.Write("limited.in", input);
  std::string command = "cd '" + dir.path().string() + "' && ulimit -f 16 && trap '' XFSZ && '" +
                        TURNCONV_BINARY + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  command += " < limited.in > limited.out 2>&1";
  const int raw = std::system(command.c_str());
  testing::BinaryResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.console = dir.Read("limited.out");
  std::filesystem::remove(dir.path() / "limited.in");
  std::filesystem::remove(dir.path() / "limited.out");
  return result;
}

TEST(FaultsTest, TargetReportOnAFullDisk) {
  const struct {
    const char* name;
    bool later_run;
    std::string report;
  } cases[] = {
      {"first run", false, Report(testing::EmptyTextMap(), 1000)},
      {"later run", true, Report(testing::EmptyTextMap(), 1000)},
      // A stop that would save the catalogue: the failed report comes first.
      {"first run ending with a stop", false, Report("", 1000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir("faults");
    const std::string before = c.later_run ? FinishedMap(dir) : StartUpMap();
    dir.Write("in.rep", c.report);
    const auto run = RunWithFileLimit(dir, {"in.rep"}, c.later_run ? "" : "200\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.console.find("cannot write Zorgo012.rep: " + ErrorText(EFBIG)), std::string::npos)
        << run.console;
    EXPECT_EQ(run.console.find("All done"), std::string::npos);
    EXPECT_EQ(dir.Read("Nova9.map"), before);
    ExpectNoLeftovers(dir);
  }
}

// A turn converted well, then again on a full disk: the good converted
// report stays as it was, not the part of it that fitted.
TEST(FaultsTest, AFullDiskKeepsTheGoodConvertedReport) {
  ScratchDir dir("faults");
  dir.Write("in.rep", Report());
  ASSERT_EQ(RunBinary(dir, {"in.rep"}, "200\n").status, 0);
  const std::string good = dir.Read("Zorgo012.rep");
  ASSERT_FALSE(good.empty());
  dir.Write("in.rep", Report(testing::EmptyTextMap(), 1000));
  const auto run = RunWithFileLimit(dir, {"in.rep"}, "");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.console.find("cannot write Zorgo012.rep: " + ErrorText(EFBIG)), std::string::npos)
      << run.console;
  EXPECT_EQ(dir.Read("Zorgo012.rep"), good);
  ExpectNoLeftovers(dir);
}

TEST(FaultsTest, WorkingDirectoryThatCannotBeWritten) {
  // The map file is a link into a directory that does not exist: no map
  // is made through it, and the run stops before it asks anything.
  {
    ScratchDir dir("faults");
    dir.Write("in.rep", Report());
    std::filesystem::create_symlink("gone/Nova9.map", dir.path() / "Nova9.map");
    const auto first = RunBinary(dir, {"in.rep"}, "200\n");
    EXPECT_EQ(first.status, 1);
    EXPECT_NE(first.console.find("The map file Nova9.map is a link to gone/Nova9.map, which does "
                                 "not exist; no file is made through a link."),
              std::string::npos)
        << first.console;
    EXPECT_EQ(first.console.find("galaxy size"), std::string::npos) << first.console;
    EXPECT_FALSE(dir.Exists("Zorgo012.rep"));  // stopped before the target report
  }
  // A directory where the backup goes: the map file stays as it was. The
  // map lacks the report's last planet, so the run changes it at start-up,
  // and the target it opened new is gone again.
  {
    ScratchDir dir("faults");
    std::string before = FinishedMap(dir);
    before.resize(before.size() - PlanetCatalogue::kRecordSize);
    dir.Write("Nova9.map", before);
    std::filesystem::remove(dir.path() / "Nova9.map.bak");
    std::filesystem::create_directories(dir.path() / "Nova9.map.bak" / "inside");
    const auto later = RunBinary(dir, {"in.rep"});
    EXPECT_EQ(later.status, 1);
    EXPECT_NE(later.console.find("cannot replace Nova9.map.bak: "), std::string::npos)
        << later.console;
    EXPECT_EQ(dir.Read("Nova9.map"), before);
    EXPECT_FALSE(dir.Exists("Zorgo012.rep"));
    ExpectNoLeftovers(dir);
  }
  // A directory where the target report goes: the target is opened before
  // the map is first written, so no map file is made.
  {
    ScratchDir dir("faults");
    dir.Write("in.rep", Report());
    std::filesystem::create_directory(dir.path() / "Zorgo012.rep");
    const auto run = RunBinary(dir, {"in.rep"}, "200\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.console.find("cannot create Zorgo012.rep: " + ErrorText(EISDIR)), std::string::npos)
        << run.console;
    EXPECT_FALSE(dir.Exists("Nova9.map"));
    ExpectNoLeftovers(dir);
  }
}

TEST(FaultsTest, MapFileOnAFullDisk) {
  ScratchDir dir("faults");
  // The finished map without the report's last planet and with 800 more
  // planets far away: 19 KB, past the limit; the run adds the planet at
  // start-up.
  std::string before = FinishedMap(dir);
  before.resize(before.size() - PlanetCatalogue::kRecordSize);
  for (int i = 0; i < 800; ++i) EncodeRecord(MapRecord{R(1000 + i), R(-1000), {}, {}}, &before);
  dir.Write("Nova9.map", before);
  const auto run = RunWithFileLimit(dir, {"in.rep"}, "");
  EXPECT_EQ(run.status, 1);
  // The backup is written first, and fails first.
  EXPECT_NE(run.console.find("cannot write Nova9.map.bak.tmp-"), std::string::npos) << run.console;
  EXPECT_NE(run.console.find(ErrorText(EFBIG)), std::string::npos) << run.console;
  EXPECT_EQ(dir.Read("Nova9.map"), before);
  EXPECT_FALSE(dir.Exists("Zorgo012.rep"));
  ExpectNoLeftovers(dir);

  // Nothing of the fault is left in the way of the next turn.
  const auto next = RunBinary(dir, {"in.rep"});
  EXPECT_EQ(next.status, 0) << next.console;
  EXPECT_EQ(dir.Read("Nova9.map").size(), before.size() + PlanetCatalogue::kRecordSize);
  EXPECT_EQ(dir.Read("Nova9.map.bak"), before);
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
  // The banner is flushed before any file is opened, and fails there: the
  // run ends before it touches a file.
  EXPECT_EQ(dir.Read("Nova9.map"), before);
  EXPECT_FALSE(dir.Exists("Zorgo012.rep"));
}

// The report is mapped into memory; another program that shortens it while
// the first run waits for the galaxy size makes the planet scan read past
// the file's new end. That ends the run with a message and status 1, and
// nothing is written.
TEST(FaultsTest, ReportShortenedWhileRead) {
  // Under --all the message names the report being read, not the first
  // file named.
  for (const std::string names : {"in.rep", "--all note.txt in.rep"}) {
    SCOPED_TRACE(names);
    ScratchDir dir("faults");
    dir.Write("in.rep", Report());
    dir.Write("note.txt", "no report\r\n");
    const std::string script =
        "cd '" + dir.path().string() + "' || exit 1; rm -f in.fifo; mkfifo in.fifo || exit 1; "
        "( timeout 60 '" TURNCONV_BINARY "' " + names + " < in.fifo > out.txt 2>&1; "
        "echo $? > status.txt ) & "
        "exec 3> in.fifo; "
        "for i in $(seq 3000); do grep -q 'galaxy size' out.txt 2>/dev/null && break; sleep 0.01; "
        "done; : > in.rep; echo 200 >&3; exec 3>&-; wait";
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(dir.Read("status.txt"), "1\n");
    const std::string console = dir.Read("out.txt");
    EXPECT_NE(console.find("galaxy size"), std::string::npos) << console;
    EXPECT_NE(
        console.find("I/O error: the source report in.rep was shortened while it was read\r\n"),
        std::string::npos)
        << console;
    EXPECT_FALSE(dir.Exists("Nova9.map"));
    EXPECT_FALSE(dir.Exists("Zorgo012.rep"));
  }
}

}  // namespace
}  // namespace turnconv

#endif  // _WIN32
