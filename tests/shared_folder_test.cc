// A folder that others can write, tried as another player would: links
// planted there, the console sent into the map, two games racing for one
// target name, a run cut off after it saved the map, a batch whose target
// is one of its reports, maps no converter wrote. Through the built
// program, in real folders with real links; the cases of a second user run
// as root (as CI does) and are skipped otherwise. POSIX links, modes and
// shells make the cases, so this file is left out on Windows.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/stop.h"
#include "driver/disk_workspace.h"
#include "test_support.h"

namespace turnconv {
namespace {

namespace fs = std::filesystem;
using testing::Example;
using testing::ScratchDir;

constexpr uid_t kOtherUser = 65534;

struct ShellResult {
  int status = -1;
  std::string console;
};

// Runs `script` with sh in `dir`; `$T` is the built program, `$AS_OTHER`
// runs a command as the second user. The console goes outside `dir`.
ShellResult Shell(const ScratchDir& dir, const std::string& script) {
  ScratchDir io("shared-io");
  const std::string out = (io.path() / "console").string();
  const std::string command = "cd '" + dir.path().string() + "' && T='" TURNCONV_BINARY
                              "' && AS_OTHER='setpriv --reuid=65534 --regid=65534 "
                              "--clear-groups' && { " + script + "; } > '" + out + "' 2>&1";
  const int raw = std::system(command.c_str());
  ShellResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.console = io.Read("console");
  return result;
}

// Every entry under `dir`: its kind, owner, permissions and bytes or link.
std::map<std::string, std::string> Snapshot(const ScratchDir& dir) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    const fs::path& path = entry.path();
    struct stat status {};
    ::lstat(path.c_str(), &status);
    std::string what = std::to_string(status.st_uid) + " " + std::to_string(status.st_mode) + " ";
    if (S_ISLNK(status.st_mode))
      what += "link to " + fs::read_symlink(path).string();
    else if (S_ISREG(status.st_mode))
      what += "file " + dir.Read(fs::relative(path, dir.path()).string());
    out[fs::relative(path, dir.path()).string()] = what;
  }
  return out;
}

bool AsRootWithSecondUser() {
  return ::geteuid() == 0 && std::system("setpriv --version > /dev/null 2>&1") == 0;
}

// A link at `at`, made by the user `owner`, to `to`.
void PlantLink(const fs::path& to, const fs::path& at, uid_t owner) {
  fs::create_symlink(to, at);
  ASSERT_EQ(::lchown(at.c_str(), owner, owner), 0);
}

// The example game after its first turn in `dir`: turn 23 converted, the
// map of 148 planets beside it.
void FirstTurn(const ScratchDir& dir) {
  dir.Write("turn1.rep", Example("turn1.rep"));
  dir.Write("turn2.rep", Example("turn2.rep"));
  ASSERT_EQ(testing::RunBinary(dir, {"-q", "turn1.rep"}, "160\n").status, 0);
  ASSERT_TRUE(dir.Exists("Kestrel4.map"));
}

// A link another user planted in a sticky folder that everyone may write
// is not followed, whatever it leads to; the running user's own link, or
// the folder owner's, is. Refused runs leave both folders as they were.
TEST(SharedFolderTest, LinksThatAnotherUserPlantedAreNotFollowed) {
  if (!AsRootWithSecondUser()) GTEST_SKIP() << "needs root and setpriv";
  const struct {
    const char* name;
    const char* link;  // in the shared folder
    const char* to;    // in the victim's folder
    uid_t owner;
    const char* command;
    int status;
    const char* message;
  } cases[] = {
      {"the map: a root file read as planets", "Kestrel4.map", "passwd", kOtherUser,
       "echo 160 | \"$T\" -q turn1.rep", 1,
       "The map file Kestrel4.map is a link that nobody (user 65534) made in the folder ., which "
       "others may write: such a link is followed only when you or the folder's owner made it. "
       "Remove the link, or convert in a folder of your own. Nothing was written."},
      {"the map: a dangling link creates no file", "Kestrel4.map", "etc.d/evil", kOtherUser,
       "echo 160 | \"$T\" -q turn1.rep", 1, "The map file Kestrel4.map is a link that nobody"},
      {"the target, even with --force", "t2.rep", "empty", kOtherUser,
       "\"$T\" --force turn1.rep t2.rep < /dev/null", 1,
       "The target report t2.rep is a link that nobody (user 65534) made"},
      {"root's own dangling link: no file made through it", "Kestrel4.map", "etc.d/evil", 0,
       "echo 160 | \"$T\" -q turn1.rep", 1,
       "is a link to " /* the victim's folder */},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir shared("shared");
    ScratchDir victim("victim");
    ASSERT_EQ(::chmod(shared.path().c_str(), 01777), 0);
    fs::create_directories(victim.path() / "etc.d");
    victim.Write("passwd", "root:x:0:0:root:/root:/bin/sh\ndaemon:x:1:1::/:/bin/false\n");
    victim.Write("empty", "");
    shared.Write("turn1.rep", Example("turn1.rep"));
    PlantLink(victim.path() / c.to, shared.path() / c.link, c.owner);
    const auto shared_before = Snapshot(shared);
    const auto victim_before = Snapshot(victim);
    const ShellResult run = Shell(shared, c.command);
    EXPECT_EQ(run.status, c.status) << run.console;
    EXPECT_NE(run.console.find(c.message), std::string::npos) << run.console;
    EXPECT_TRUE(Snapshot(victim) == victim_before);
    EXPECT_TRUE(Snapshot(shared) == shared_before);
  }
}

// A link planted after the run checked the names (in the moment between
// the check and an opening) is not followed either: the name stays the
// link's, and the map and the target refuse to be opened through it.
TEST(SharedFolderTest, ALinkPlantedAfterTheCheckLeadsNowhere) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  ScratchDir shared("shared");
  ScratchDir victim("victim");
  ASSERT_EQ(::chmod(shared.path().c_str(), 01777), 0);
  victim.Write("passwd", "root:x:0:0:root:/root:/bin/sh\n");
  const fs::path link = shared.path() / "Kestrel4.map";
  PlantLink(victim.path() / "passwd", link, kOtherUser);
  DiskWorkspace disk;
  EXPECT_EQ(disk.FollowLinks(link.string()), link.string());
  for (const auto& open : std::vector<std::function<void()>>{
           [&] { (void)disk.ReadFile(link.string()); },
           [&] { (void)disk.OpenTarget(link.string(), 10); }}) {
    try {
      open();
      ADD_FAILURE() << "opened through the link";
    } catch (const IoError& error) {
      EXPECT_EQ(error.error_number(), ELOOP);
    }
  }
  EXPECT_EQ(victim.Read("passwd"), "root:x:0:0:root:/root:/bin/sh\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(victim.path()), fs::directory_iterator()), 1);
}

TEST(SharedFolderTest, LinksOfTheRunningUserOrTheFoldersOwnerAreFollowed) {
  if (!AsRootWithSecondUser()) GTEST_SKIP() << "needs root and setpriv";
  // The player's map kept elsewhere, linked from the shared folder.
  for (const uid_t runner : {uid_t{0}, kOtherUser}) {
    SCOPED_TRACE(runner);
    ScratchDir shared("shared");
    ScratchDir maps("maps");
    FirstTurn(maps);
    ASSERT_EQ(::chmod(shared.path().c_str(), 01777), 0);
    for (const auto& entry : fs::directory_iterator(maps.path()))
      ASSERT_EQ(::chown(entry.path().c_str(), runner, runner), 0);
    ASSERT_EQ(::chown(maps.path().c_str(), runner, runner), 0);
    shared.Write("turn2.rep", Example("turn2.rep"));
    // root made the link: the folder's owner, or the running user.
    PlantLink(maps.path() / "Kestrel4.map", shared.path() / "Kestrel4.map", 0);
    const std::string before = maps.Read("Kestrel4.map");
    const ShellResult run =
        Shell(shared, std::string(runner == 0 ? "" : "$AS_OTHER ") + "\"$T\" -q turn2.rep");
    EXPECT_EQ(run.status, 0) << run.console;
    EXPECT_TRUE(maps.Read("Kestrel4.map.bak") == before);
    EXPECT_EQ(maps.Read("Kestrel4.map").size(), before.size() + 6 * 24);
  }
}

// Standard output or error sent into the game's map: not one byte goes
// there, on a refusal either, nor after thousands of lines of a batch.
TEST(SharedFolderTest, TheConsoleIsCheckedBeforeItsFirstByte) {
  ScratchDir dir("console");
  FirstTurn(dir);
  const std::string map = dir.Read("Kestrel4.map");
  std::string cut = Example("turn2.rep");
  cut.resize(cut.size() / 2);
  dir.Write("cut.rep", cut);
  // The report in a saved message, its header line broken softly: its
  // game is known only once the mail is read.
  std::string body = "Ne=\r\n";
  for (char c : Example("turn2.rep").substr(2))
    body += c == '\r' ? std::string("=0D") : std::string(1, c);
  dir.Write("turn2.eml", "MIME-Version: 1.0\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
                             body);
  const struct {
    const char* name;
    const char* command;
    const char* message;  // on the other stream
  } cases[] = {
      {"a report in a saved message, the console after the map", "\"$T\" turn2.eml >> Kestrel4.map",
       "The console output goes to the game's map file Kestrel4.map; send it elsewhere. Nothing "
       "was written."},
      {"a target that is the console, the console after the map",
       "\"$T\" turn2.rep /dev/stdout >> Kestrel4.map",
       "The console output goes to the game's map file Kestrel4.map; send it elsewhere. Nothing "
       "was written."},
      {"a cut report, the console after the map", "\"$T\" cut.rep >> Kestrel4.map",
       "The console output goes to the game's map file Kestrel4.map; send it elsewhere. Nothing "
       "was written."},
      {"the error output after the map", "\"$T\" turn2.rep 2>> Kestrel4.map",
       "The error output goes to the game's map file Kestrel4.map; send it elsewhere. Nothing "
       "was written."},
      {"a batch in a folder of many other files", "\"$T\" --all turn2.rep many/* >> Kestrel4.map",
       "The console output goes to the game's map file Kestrel4.map"},
  };
  fs::create_directories(dir.path() / "many");
  for (int i = 0; i < 3000; ++i)
    dir.Write("many/letter" + std::to_string(i) + ".txt", "Dear all\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ShellResult run = Shell(dir, c.command);
    EXPECT_EQ(run.status, 1) << run.console;
    EXPECT_NE(run.console.find(c.message), std::string::npos) << run.console;
    EXPECT_TRUE(dir.Read("Kestrel4.map") == map);
    EXPECT_FALSE(dir.Exists("Kestrel4.map.bak"));
    EXPECT_FALSE(dir.Exists("Velth024.rep"));
  }
}

// Two games of one race and turn converted at once want one target name:
// one converts, the other is refused as it would be after it, with its
// map, backup and lock as they were; the target is the winner's whole.
TEST(SharedFolderTest, TwoGamesRacingForOneTargetEndAsOneAfterTheOther) {
  const std::string kestrel = Example("turn1.rep");
  std::string nova = kestrel;
  for (std::size_t at; (at = nova.find("Kestrel4")) != std::string::npos;)
    nova.replace(at, 8, "Nova9");
  // Each game's map as its first turn left it.
  std::map<std::string, std::string> maps;
  for (const auto& [game, report] : {std::pair<std::string, std::string>{"Kestrel4", kestrel},
                                     {"Nova9", nova}}) {
    ScratchDir first("race-first");
    first.Write("r.rep", report);
    ASSERT_EQ(testing::RunBinary(first, {"-q", "r.rep", "x.rep"}, "160\n").status, 0);
    maps[game] = first.Read(game + ".map");
  }
  for (int attempt = 0; attempt < 10; ++attempt) {
    SCOPED_TRACE(attempt);
    ScratchDir dir("race");
    dir.Write("k.rep", kestrel);
    dir.Write("n.rep", nova);
    dir.Write("Kestrel4.map", maps["Kestrel4"]);
    dir.Write("Nova9.map", maps["Nova9"]);
    testing::BinaryResult k, n;
    std::thread first([&] { k = testing::RunBinary(dir, {"k.rep"}); });
    std::thread second([&] { n = testing::RunBinary(dir, {"n.rep"}); });
    first.join();
    second.join();
    ASSERT_EQ(k.status + n.status, 1) << k.console << n.console;
    const bool kestrel_won = k.status == 0;
    const std::string loser = kestrel_won ? "Nova9" : "Kestrel4";
    const std::string winner = kestrel_won ? "Kestrel4" : "Nova9";
    EXPECT_NE((kestrel_won ? n : k).console.find(
                  "The target report Velth023.rep is a converted report of another game, " +
                  winner + "; give another target name, or add --force to replace it. Nothing "
                  "was written."),
              std::string::npos);
    EXPECT_TRUE(dir.Read(loser + ".map") == maps[loser]);
    EXPECT_FALSE(dir.Exists(loser + ".map.bak"));
    const std::string target = dir.Read("Velth023.rep");
    EXPECT_EQ(target.rfind("Velthari Report for Nebrix KOVA " + winner + " Turn 23", 1), 1u);
    EXPECT_EQ(target.find(loser), std::string::npos);
    EXPECT_EQ(target.find("Report for Nebrix"), target.rfind("Report for Nebrix"));
    for (const auto& entry : fs::directory_iterator(dir.path()))
      EXPECT_EQ(entry.path().filename().string().find(".rep."), std::string::npos)
          << entry.path();
  }
}

// A run that fails after it saved the map (its target cannot be written
// whole: the file size limit), then a rerun of the same report: the
// backup is the map from before the failed run, not that run's half.
TEST(SharedFolderTest, AnInterruptedRunAndARetryKeepTheUndo) {
  ScratchDir dir("undo");
  FirstTurn(dir);
  const std::string before = dir.Read("Kestrel4.map");
  const ShellResult cut =
      Shell(dir, "ulimit -f 12 && trap '' XFSZ && \"$T\" -q turn2.rep < /dev/null");
  EXPECT_EQ(cut.status, 1) << cut.console;
  EXPECT_NE(cut.console.find("cannot write Velth024.rep"), std::string::npos) << cut.console;
  ASSERT_TRUE(dir.Read("Kestrel4.map") != before);  // saved once, the new planets' values 0
  EXPECT_TRUE(dir.Read("Kestrel4.map.bak") == before);
  const ShellResult again = Shell(dir, "\"$T\" -q turn2.rep < /dev/null");
  EXPECT_EQ(again.status, 0) << again.console;
  EXPECT_TRUE(dir.Read("Kestrel4.map.bak") == before);
  EXPECT_EQ(dir.Read("Kestrel4.map.lock"), "");  // nothing left for the next run
}

// A batch whose target name is one of its own reports: refused with
// --force too, and the report stays to be converted.
TEST(SharedFolderTest, ABatchNeverWritesOverItsOwnReports) {
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force);
    ScratchDir dir("batch");
    dir.Write("turn1.rep", Example("turn1.rep"));
    dir.Write("Velth023.rep", Example("turn2.rep"));
    const ShellResult run = Shell(dir, std::string("echo 160 | \"$T\" -q ") +
                                           (force ? "--force " : "") +
                                           "--all turn1.rep Velth023.rep");
    EXPECT_EQ(run.status, 1) << run.console;
    EXPECT_NE(run.console.find("The target report Velth023.rep is one of the reports named to "
                               "convert; give them other names, or convert them in turn one by "
                               "one. Nothing was written."),
              std::string::npos)
        << run.console;
    EXPECT_EQ(dir.Read("Velth023.rep"), Example("turn2.rep"));
    EXPECT_FALSE(dir.Exists("Kestrel4.map"));
  }
}

// A map that no converter wrote stops the run by the rule of too many
// planets, untouched, with what is wrong with it; so does a read-only one.
TEST(SharedFolderTest, DamagedAndReadOnlyMapsAreRefusedUntouched) {
  std::string one_and_a_half = std::string(3576, '\0');
  one_and_a_half[0] = static_cast<char>(129);  // 1 ...
  one_and_a_half[5] = 0x40;                    // ... and a half
  std::string too_large = std::string(3576, '\0');
  too_large[0] = static_cast<char>(129 + 15);  // 32768
  const struct {
    const char* name;
    std::string map;
    mode_t mode;
    const char* message;
  } cases[] = {
      {"zeros", std::string(3576, '\0'), 0644,
       "The map file Kestrel4.map is damaged: its galaxy size (record 0) is 0, not a whole number "
       "from 1 to 32767"},
      {"0xFF bytes", std::string(3576, '\xFF'), 0644,
       "its galaxy size (record 0) is a negative number"},
      {"past the largest size", too_large, 0644, "is a number past 32767"},
      {"a fraction", one_and_a_half, 0644, "is a number with a fraction"},
      {"read-only", "", 0444,
       "The map file Kestrel4.map is read-only: the run replaces it with this turn's planets. "
       "Allow writing it (chmod u+w Kestrel4.map) and convert again. Nothing was written."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir("damaged");
    FirstTurn(dir);
    if (!c.map.empty()) dir.Write("Kestrel4.map", c.map);
    ASSERT_EQ(::chmod((dir.path() / "Kestrel4.map").c_str(), c.mode), 0);
    const auto before = Snapshot(dir);
    const ShellResult run = Shell(dir, "\"$T\" turn2.rep < /dev/null");
    EXPECT_EQ(run.status, 1) << run.console;
    if (!c.map.empty()) {
      EXPECT_NE(run.console.find("Map incorrect; try doing the same in a clean directory."),
                std::string::npos);
    }
    EXPECT_NE(run.console.find(c.message), std::string::npos) << run.console;
    EXPECT_TRUE(Snapshot(dir) == before);
  }
}

// A name with control bytes is shown quoted; temporary files a killed run
// left are removed by the next run of the game; a new target that root
// makes is the map's player's.
TEST(SharedFolderTest, NamesTemporariesAndOwners) {
  ScratchDir dir("small");
  FirstTurn(dir);
  dir.Write("ab\x1b[2Jc", "Dear all\n");
  dir.Write("Kestrel4.map.tmp-99999-1", "half");
  dir.Write("Kestrel4.map.bak.tmp-99999-2", "half");
  dir.Write("Velth024.rep.tmp-99999-3", "half");
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((dir.path() / "Kestrel4.map").c_str(), kOtherUser, kOtherUser), 0);
  }
  const ShellResult run = Shell(dir, "umask 077 && \"$T\" --all turn2.rep ab* < /dev/null");
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_NE(run.console.find("Passed over 'ab'$'\\033''[2Jc': not a Trevalor report"),
            std::string::npos)
      << run.console;
  EXPECT_EQ(run.console.find('\x1b'), std::string::npos);
  for (const char* left : {"Kestrel4.map.tmp-99999-1", "Kestrel4.map.bak.tmp-99999-2",
                           "Velth024.rep.tmp-99999-3", "Velth024.rep.lock"})
    EXPECT_FALSE(dir.Exists(left)) << left;
  if (::geteuid() == 0) {
    struct stat target {};
    ASSERT_EQ(::stat((dir.path() / "Velth024.rep").c_str(), &target), 0);
    EXPECT_EQ(target.st_uid, kOtherUser);
    EXPECT_EQ(target.st_gid, kOtherUser);
  }
}

}  // namespace
}  // namespace turnconv
#endif
