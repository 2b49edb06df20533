// Names and files that would make a run destroy a file or wait for ever,
// through the built program: paths and links to the game's own files,
// FIFOs and devices, closed standard streams, a report without end, and a
// conversion of the same game already running. The cases are made with
// POSIX links, FIFOs and shells, so this file is left out on Windows.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "test_support.h"

namespace turnconv {
namespace {

namespace fs = std::filesystem;
using testing::Lines;
using testing::ScratchDir;

std::string Report(const std::string& game = "Nova9", const std::string& extra_planet = "") {
  std::string report = Lines({"Nebrix Trevalor " + game + " Turn 12 Report Zorgons"}) +
                       testing::StatusAndPlanetTables() + testing::EmptyTextMap() +
                       Lines({"end"});
  if (!extra_planet.empty()) {
    const std::string gamma = "Gamma 50 60 1 10 8 4 (3)\r\n";
    report.insert(report.find(gamma) + gamma.size(), extra_planet + "\r\n");
  }
  return report;
}

// Everything under `dir`: each entry's kind, its bytes or link target, and
// its permissions.
std::map<std::string, std::string> Snapshot(const ScratchDir& dir) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    const fs::path& path = entry.path();
    const auto status = fs::symlink_status(path);
    std::string what = std::to_string(static_cast<int>(status.permissions())) + " ";
    if (fs::is_symlink(status))
      what += "link to " + fs::read_symlink(path).string();
    else if (fs::is_regular_file(status))
      what += "file " + dir.Read(fs::relative(path, dir.path()).string());
    else
      what += "kind " + std::to_string(static_cast<int>(status.type()));
    out[fs::relative(path, dir.path()).string()] = what;
  }
  return out;
}

struct ShellResult {
  int status = -1;
  std::string console;
};

// Runs `script` with sh in `dir`; `$T` is the built program. The console
// of the script goes to a file outside `dir`.
ShellResult Shell(const ScratchDir& dir, const std::string& script) {
  ScratchDir io("odd-io");
  const std::string out = (io.path() / "console").string();
  const std::string command = "cd '" + dir.path().string() + "' && T='" TURNCONV_BINARY "' && { " +
                              script + "; } > '" + out + "' 2>&1";
  const int raw = std::system(command.c_str());
  ShellResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.console = io.Read("console");
  return result;
}

// Two turns of the game: the map file, its backup and its lock are there.
void TwoTurns(const ScratchDir& dir) {
  dir.Write("in.rep", Report());
  dir.Write("in2.rep", Report("Nova9", "Delta 70 80 1 10 8 4 (3)"));
  ASSERT_EQ(testing::RunBinary(dir, {"in.rep"}, "200\n").status, 0);
  ASSERT_EQ(testing::RunBinary(dir, {"in2.rep", "in2.out"}).status, 0);
  ASSERT_TRUE(dir.Exists("Nova9.map.bak"));
  ASSERT_TRUE(dir.Exists("Nova9.map.lock"));
}

using testing::kBanner;

TEST(OddFilesTest, RefusedNamesAndOddFiles) {
  const struct {
    const char* name;
    std::function<void(const ScratchDir&)> prepare;
    std::vector<std::string> args;  // "@" stands for the directory's own path
    std::string message;
  } cases[] = {
      {"target is the map", nullptr, {"in.rep", "Nova9.map"},
       "The target report Nova9.map is the game's map file Nova9.map"},
      {"target is the map through ./", nullptr, {"in.rep", "./Nova9.map"},
       "The target report ./Nova9.map is the game's map file Nova9.map"},
      {"target is the map through ..", nullptr, {"in.rep", "../@/Nova9.map"},
       "is the game's map file Nova9.map; give another target name. Nothing was written."},
      {"target is the map by its full path", nullptr, {"in.rep", "/@/Nova9.map"},
       "is the game's map file Nova9.map; give another target name. Nothing was written."},
      {"target is a link to the map",
       [](const ScratchDir& d) { fs::create_symlink("Nova9.map", d.path() / "mine.rep"); },
       {"in.rep", "mine.rep"}, "The target report mine.rep is the game's map file Nova9.map"},
      {"target is a hard link of the map",
       [](const ScratchDir& d) { fs::create_hard_link(d.path() / "Nova9.map", d.path() / "copy.rep"); },
       {"in.rep", "copy.rep"}, "The target report copy.rep is the game's map file Nova9.map"},
      {"target is the backup", nullptr, {"in.rep", "Nova9.map.bak"},
       "The target report Nova9.map.bak is the backup Nova9.map.bak of the game's map file"},
      {"target is the lock", nullptr, {"in.rep", "Nova9.map.lock"},
       "The target report Nova9.map.lock is the lock file Nova9.map.lock of the game's map file"},
      {"target is a temporary name", nullptr, {"in.rep", "Nova9.map.tmp-77-1"},
       "The target report Nova9.map.tmp-77-1 is a temporary file of the game's map file Nova9.map"},
      {"target is a temporary name of the backup", nullptr, {"in.rep", "Nova9.map.bak.tmp-77-1"},
       "The target report Nova9.map.bak.tmp-77-1 is a temporary file of the game's map file"},
      {"target is a dangling link to a temporary name",
       [](const ScratchDir& d) { fs::create_symlink("Nova9.map.tmp-9", d.path() / "out.rep"); },
       {"in.rep", "out.rep"},
       "The target report out.rep is a link to Nova9.map.tmp-9, which does not exist; no file is "
       "made through a link."},
      {"source saved under the map's name",
       [](const ScratchDir& d) { d.Write("Nova9.map", Report()); }, {"Nova9.map"},
       "The source report Nova9.map is the game's map file Nova9.map; give the report another "
       "name. Nothing was written."},
      {"source saved under the backup's name",
       [](const ScratchDir& d) { d.Write("Nova9.map.bak", Report()); }, {"Nova9.map.bak", "out.rep"},
       "The source report Nova9.map.bak is the backup Nova9.map.bak of the game's map file"},
      {"source is a link to the map that holds a report",
       [](const ScratchDir& d) {
         d.Write("Nova9.map", Report());
         fs::create_symlink("Nova9.map", d.path() / "turn.rep");
       },
       {"turn.rep", "out.rep"}, "The source report turn.rep is the game's map file Nova9.map"},
      {"map is a FIFO",
       [](const ScratchDir& d) {
         fs::remove(d.path() / "Nova9.map");
         ASSERT_EQ(mkfifo((d.path() / "Nova9.map").c_str(), 0600), 0);
       },
       {"in.rep"},
       "The map file Nova9.map is no regular file but a FIFO, a device or a socket; a map file "
       "cannot be kept there. Nothing was written."},
      {"map is a link to a FIFO",
       [](const ScratchDir& d) {
         fs::remove(d.path() / "Nova9.map");
         ASSERT_EQ(mkfifo((d.path() / "pipe").c_str(), 0600), 0);
         fs::create_symlink("pipe", d.path() / "Nova9.map");
       },
       {"in.rep"}, "The map file pipe is no regular file"},
      {"map is a link to a device",
       [](const ScratchDir& d) {
         fs::remove(d.path() / "Nova9.map");
         fs::create_symlink("/dev/zero", d.path() / "Nova9.map");
       },
       {"in.rep"}, "The map file /dev/zero is no regular file"},
      {"target is a FIFO",
       [](const ScratchDir& d) { ASSERT_EQ(mkfifo((d.path() / "out.fifo").c_str(), 0600), 0); },
       {"in.rep", "out.fifo"},
       "The target report out.fifo is no regular file but a FIFO, a device or a socket; give the "
       "name of a file. Nothing was written."},
      {"target is a device", nullptr, {"in.rep", "/dev/null"},
       "The target report /dev/null is no regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir("odd");
    TwoTurns(dir);
    if (c.prepare) c.prepare(dir);
    const auto before = Snapshot(dir);
    std::string command = "timeout 30 \"$T\"";
    for (std::string arg : c.args) {
      if (const auto at = arg.find('@'); at != std::string::npos)
        arg.replace(at, 1, arg[0] == '/' ? dir.path().string().substr(1)
                                         : dir.path().filename().string());
      command += " '" + arg + "'";
    }
    const auto run = Shell(dir, command + " < /dev/null");
    EXPECT_EQ(run.status, 1) << run.console;
    EXPECT_EQ(run.console.substr(0, kBanner.size()), kBanner);
    EXPECT_NE(run.console.find(c.message), std::string::npos) << run.console;
    EXPECT_EQ(Snapshot(dir), before);
  }
}

// A map file that is a link: the file it leads to is replaced in its own
// directory and keeps its permissions; the link stays a link. A link where
// the old program put its temporary file leads nowhere it could write.
TEST(OddFilesTest, LinkedMapIsFollowedAndKeepsItsMode) {
  ScratchDir dir("odd");
  dir.Write("in.rep", Report());
  ASSERT_EQ(testing::RunBinary(dir, {"in.rep"}, "200\n").status, 0);
  const std::string first_map = dir.Read("Nova9.map");
  fs::create_directory(dir.path() / "maps");
  fs::rename(dir.path() / "Nova9.map", dir.path() / "maps" / "Nova9.map");
  fs::remove(dir.path() / "Nova9.map.lock");
  ASSERT_EQ(chmod((dir.path() / "maps" / "Nova9.map").c_str(), 0600), 0);
  fs::create_symlink("maps/Nova9.map", dir.path() / "Nova9.map");
  dir.Write("victim.txt", "keep me");
  fs::create_symlink("victim.txt", dir.path() / "Nova9.map.tmp");
  dir.Write("in.rep", Report("Nova9", "Delta 70 80 1 10 8 4 (3)"));

  const auto run = testing::RunBinary(dir, {"in.rep"});
  ASSERT_EQ(run.status, 0) << run.console;
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "Nova9.map")));
  EXPECT_EQ(fs::read_symlink(dir.path() / "Nova9.map"), "maps/Nova9.map");
  EXPECT_EQ(dir.Read("maps/Nova9.map").size(), first_map.size() + 24);  // Delta
  EXPECT_EQ(dir.Read("maps/Nova9.map.bak"), first_map);
  EXPECT_TRUE(dir.Exists("maps/Nova9.map.lock"));
  EXPECT_FALSE(dir.Exists("Nova9.map.bak"));
  EXPECT_FALSE(dir.Exists("Nova9.map.lock"));
  for (const char* name : {"maps/Nova9.map", "maps/Nova9.map.bak"}) {
    struct stat status {};
    ASSERT_EQ(stat((dir.path() / name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << name;
  }
  EXPECT_EQ(dir.Read("victim.txt"), "keep me");
}

// The console sent into the game's map, backup or lock would put the
// banner into the map as planets: refused, with not one byte written.
TEST(OddFilesTest, ConsoleIntoTheGamesFilesIsRefused) {
  for (const char* file : {"Nova9.map", "Nova9.map.bak", "Nova9.map.lock"}) {
    SCOPED_TRACE(file);
    ScratchDir dir("odd");
    TwoTurns(dir);
    const std::string map = dir.Read("Nova9.map");
    const std::string before = dir.Read(file);
    const auto out = Shell(dir, std::string("\"$T\" in2.rep out.rep >> ") + file);
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.console.find(std::string("The console output goes to ")), std::string::npos)
        << out.console;
    EXPECT_EQ(dir.Read(file), before);
    EXPECT_EQ(dir.Read("Nova9.map"), map);
    EXPECT_FALSE(dir.Exists("out.rep"));
    // A folder's conversion too, before its first line.
    const auto folder = Shell(dir, std::string("\"$T\" --all in2.rep notes.txt >> ") + file);
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.console.find("The console output goes to "), std::string::npos)
        << folder.console;
    EXPECT_EQ(dir.Read(file), before);
    // And the map's galaxy size mended.
    const auto mend = Shell(dir, std::string("\"$T\" --galaxy-size 300 Nova9.map >> ") + file);
    EXPECT_EQ(mend.status, 1);
    EXPECT_NE(mend.console.find("The console output goes to "), std::string::npos)
        << mend.console;
    EXPECT_EQ(dir.Read(file), before);
    EXPECT_EQ(dir.Read("Nova9.map"), map);
    const auto errors = Shell(dir, std::string("\"$T\" in2.rep out.rep 2>> ") + file);
    EXPECT_EQ(errors.status, 1);
    EXPECT_NE(errors.console.find("The error output goes to "), std::string::npos)
        << errors.console;
    EXPECT_EQ(dir.Read(file), before);
  }
  // Any other file takes the console as always.
  ScratchDir dir("odd");
  TwoTurns(dir);
  EXPECT_EQ(Shell(dir, "\"$T\" in2.rep out.rep >> log.txt").status, 0);
  EXPECT_NE(dir.Read("log.txt").find("All done, result in out.rep"), std::string::npos);
}

// A report that is a FIFO is opened once and read from that one
// descriptor: all of it arrives, and it converts as the file would.
TEST(OddFilesTest, ReportFromAFifoIsReadWhole) {
  ScratchDir plain("odd");
  plain.Write("in.rep", Report());
  ASSERT_EQ(testing::RunBinary(plain, {"in.rep", "out.rep"}, "200\n").status, 0);

  ScratchDir piped("odd");
  piped.Write("in.rep", Report());
  const auto run = Shell(piped,
                         "mkfifo in.fifo && (cat in.rep > in.fifo &) && echo 200 | timeout 30 \"$T\" "
                         "in.fifo out.rep");
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_NE(run.console.find("All done, result in out.rep"), std::string::npos) << run.console;
  EXPECT_EQ(piped.Read("out.rep"), plain.Read("out.rep"));
  EXPECT_EQ(piped.Read("Nova9.map"), plain.Read("Nova9.map"));
}

// Closed standard streams are opened on the null device first, so that the
// target report does not get the console's descriptor.
TEST(OddFilesTest, ClosedStandardStreams) {
  ScratchDir plain("odd");
  plain.Write("in.rep", Report());
  ASSERT_EQ(testing::RunBinary(plain, {"in.rep", "out.rep"}, "200\n").status, 0);

  ScratchDir dir("odd");
  dir.Write("in.rep", Report());
  const auto first = Shell(dir, "echo 200 | \"$T\" in.rep out.rep >&- 2>&-; echo $? > status");
  EXPECT_EQ(dir.Read("status"), "0\n");
  EXPECT_EQ(dir.Read("out.rep"), plain.Read("out.rep"));
  EXPECT_EQ(dir.Read("Nova9.map"), plain.Read("Nova9.map"));

  // No console input at all: the galaxy size is missing, as at the end of
  // the input.
  ScratchDir fresh("odd");
  fresh.Write("in.rep", Report());
  const auto no_input = Shell(fresh, "\"$T\" in.rep <&-");
  EXPECT_EQ(no_input.status, 1);
  EXPECT_NE(no_input.console.find("Check your turn-0 report about it."), std::string::npos)
      << no_input.console;
  EXPECT_FALSE(fresh.Exists("Nova9.map"));
}

// A report without end fills the memory: the run says so and leaves the
// map file as it was.
TEST(OddFilesTest, OutOfMemoryEndsWithAMessage) {
  ScratchDir dir("odd");
  TwoTurns(dir);
  const auto before = Snapshot(dir);
  // Without a limit the read stops at 256 MiB.
  const auto unbounded = Shell(dir, "\"$T\" /dev/zero");
  EXPECT_EQ(unbounded.status, 1) << unbounded.console;
  EXPECT_NE(unbounded.console.find("I/O error: cannot read the source report /dev/zero: it is "
                                   "larger than 256 MiB"),
            std::string::npos)
      << unbounded.console;
  EXPECT_EQ(Snapshot(dir), before);

#if defined(__SANITIZE_ADDRESS__) || defined(TURNCONV_TESTS_EMULATED)
  // A sanitized program, and an emulator that runs a foreign build (its
  // code buffer alone is 128 MiB), reserve more address space than any
  // limit here lets them have, and cannot start under one.
#else
  const auto limited = Shell(dir, "ulimit -v 100000 && \"$T\" /dev/zero");
  EXPECT_EQ(limited.status, 1) << limited.console;
  EXPECT_NE(limited.console.find("Out of memory: the conversion stopped; the map file keeps what "
                                 "was last written to it\r\n"),
            std::string::npos)
      << limited.console;
  EXPECT_EQ(Snapshot(dir), before);
#endif
}

// A run killed at any moment leaves the map file whole: as it was, as the
// start-up wrote it, or as the finish wrote it, never anything between.
TEST(OddFilesTest, KilledRunsLeaveAWholeMap) {
  const auto example = [](const std::string& name) {
    std::ifstream in(fs::path(TURNCONV_TEST_DATA) / ".." / ".." / "examples" / name,
                     std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  ScratchDir dir("odd");
  dir.Write("turn1.rep", example("turn1.rep"));
  dir.Write("turn2.rep", example("turn2.rep"));
  // Without the player status's column line turn 2 stops before the
  // planets, and the stop saves the catalogue as the start-up wrote it.
  std::string early = example("turn2.rep");
  const std::size_t column = early.find("D        W        S        C");
  ASSERT_NE(column, std::string::npos);
  early[column] = '-';
  dir.Write("early.rep", early);
  ASSERT_EQ(testing::RunBinary(dir, {"turn1.rep"}, example("galaxy-size.txt")).status, 0);
  const auto run = Shell(
      dir,
      "cp Kestrel4.map before.map && \"$T\" early.rep x.rep > /dev/null; cp Kestrel4.map start.map; "
      "cp before.map Kestrel4.map && \"$T\" turn2.rep x.rep > /dev/null; cp Kestrel4.map after.map; "
      "cmp -s before.map start.map && echo the stop saved nothing new; "
      "i=0; while [ $i -lt 60 ]; do i=$((i + 1)); cp before.map Kestrel4.map; "
      "\"$T\" turn2.rep x.rep > /dev/null & sleep 0.00$((i % 10)); kill -9 $! 2>/dev/null; wait; "
      "cmp -s Kestrel4.map before.map || cmp -s Kestrel4.map start.map || "
      "cmp -s Kestrel4.map after.map || echo damaged after kill $i; done");
  EXPECT_EQ(run.console, "");
  EXPECT_NE(dir.Read("after.map"), dir.Read("start.map"));
}

// A first run of Nova9 waits at the galaxy-size prompt, holding the game's
// lock: a run of another game converts meanwhile; a second run of Nova9
// says once that it waits, and then reads the map the first one wrote.
TEST(OddFilesTest, ASecondRunOfTheGameWaitsForTheFirst) {
  ScratchDir dir("odd");
  dir.Write("a1.rep", Report("Nova9"));
  dir.Write("a2.rep", Report("Nova9", "Delta 70 80 1 10 8 4 (3)"));
  dir.Write("b.rep", Report("Orion"));
  const auto run = Shell(
      dir,
      "mkfifo answer || exit 1; "
      "( timeout 60 \"$T\" a1.rep a1.out < answer > a1.console 2>&1; echo $? > a1.status ) & "
      "exec 3> answer; "
      "until grep -q 'galaxy size' a1.console 2>/dev/null; do sleep 0.01; done; "
      "echo 200 | timeout 30 \"$T\" b.rep b.out > b.console 2>&1; echo $? > b.status; "
      "( timeout 60 \"$T\" a2.rep a2.out < /dev/null > a2.console 2>&1; echo $? > a2.status ) & "
      "until grep -q 'Waiting' a2.console 2>/dev/null; do sleep 0.01; done; "
      "test -e a2.status && echo a2 did not wait; "
      "echo 200 >&3; exec 3>&-; wait");
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(dir.Read("b.status"), "0\n") << dir.Read("b.console");
  EXPECT_EQ(dir.Read("b.console").find("Waiting"), std::string::npos);
  EXPECT_EQ(dir.Read("a1.status"), "0\n") << dir.Read("a1.console");
  EXPECT_EQ(dir.Read("a2.status"), "0\n") << dir.Read("a2.console");
  const std::string a2 = dir.Read("a2.console");
  const std::string wait_line =
      "Waiting for another conversion of Nova9 to finish (it holds Nova9.map.lock)\r\n";
  EXPECT_EQ(a2.substr(0, kBanner.size() + wait_line.size()), kBanner + wait_line);
  EXPECT_EQ(a2.find("Waiting", kBanner.size() + 1), std::string::npos);
  EXPECT_EQ(a2.find("galaxy size"), std::string::npos);  // the map of a1 was there
  EXPECT_EQ(dir.Read("Nova9.map").size(), 5u * 24);
}

}  // namespace
}  // namespace turnconv

#endif  // _WIN32
