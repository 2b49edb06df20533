// The working directory on disk: reports and map files keep their bytes
// exactly on every platform (no line-end translation), and the map file is
// swapped in whole, also over the one a previous turn left.
#include "driver/disk_workspace.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>

#include "base/stop.h"
#include "test_support.h"

namespace turnconv {
namespace {

// CR LF, a lone LF, a lone CR, the end-of-report character 26 and a NUL:
// each would be changed or cut by a text-mode stream on Windows.
constexpr char kAwkward[] = "Nebrix\r\nTurn\nx\ry\x1a" "after\0end\r\n";
const std::string kAwkwardBytes(kAwkward, sizeof kAwkward - 1);

TEST(DiskWorkspaceTest, FilesKeepTheirBytes) {
  testing::ScratchDir dir("disk-bytes");
  DiskWorkspace disk;
  const std::string report = (dir.path() / "Zorgo012.rep").string();
  auto out = disk.OpenTarget(report, 6);
  EXPECT_TRUE(out->is_new());
  EXPECT_FALSE(out->had_bytes());
  out->Write(kAwkwardBytes);
  out->Sync();
  // Written beside its place, and not there until it is placed.
  EXPECT_FALSE(dir.Exists("Zorgo012.rep"));
  out->Place();
  EXPECT_EQ(dir.Read("Zorgo012.rep"), kAwkwardBytes);

  // A target that exists (a turn converted twice) keeps its old bytes
  // until the new ones are placed over it, also where they are longer
  // than the new ones. It is the file its name gives.
  const std::string again = (dir.path() / "again.rep").string();
  dir.Write("again.rep", kAwkwardBytes + kAwkwardBytes);
  auto rewritten = disk.OpenTarget(again, 6);
  EXPECT_FALSE(rewritten->is_new());
  EXPECT_TRUE(rewritten->had_bytes());
  EXPECT_EQ(rewritten->OldStart(6), "Nebrix");
  ASSERT_TRUE(rewritten->id().has_value());
  EXPECT_TRUE(rewritten->id() == disk.Identity(again));
  EXPECT_FALSE(rewritten->id() == disk.Identity(report));
  rewritten->Write("short");
  rewritten->Close();
  EXPECT_EQ(dir.Read("again.rep"), kAwkwardBytes + kAwkwardBytes);
  rewritten->Place();
  EXPECT_EQ(dir.Read("again.rep"), "short");

  // Dropped, a target leaves the old file and no temporary one.
  auto dropped = disk.OpenTarget(again, 6);
  dropped->Write("lost");
  dropped.reset();
  EXPECT_EQ(dir.Read("again.rep"), "short");
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"Zorgo012.rep", "again.rep"}));
  EXPECT_FALSE(disk.Identity((dir.path() / "none.rep").string()).has_value());

  EXPECT_EQ(disk.ReadFile(report), kAwkwardBytes);
  EXPECT_EQ(disk.ReadFile((dir.path() / "none.rep").string()), std::nullopt);
  // Past a reader's limit a file is not read at all.
  try {
    (void)disk.ReadFile(report, kAwkwardBytes.size() - 1);
    ADD_FAILURE() << "read past the limit";
  } catch (const IoError& error) {
    EXPECT_EQ(error.error_number(), EFBIG);
  }
  EXPECT_EQ(disk.ReadStart(report, 6), "Nebrix");
}

// What a workspace call on `name` gives, as text: the bytes it read,
// "missing", the lock's outcome, or the error number it threw, with its
// message where that does not name the file.
template <typename Call>
std::string Outcome(const std::string& name, Call call) {
  try {
    const auto got = call();
    using Got = std::decay_t<decltype(got)>;
    if constexpr (std::is_same_v<Got, LockAnswer>) {
      switch (got.outcome) {
        case LockOutcome::kHeld:
          return got.lock ? "held" : "held, without a lock";
        case LockOutcome::kBusy:
          return "busy";
        case LockOutcome::kNoLocks:
          return "no locks " + std::to_string(got.no_locks_error);
      }
      return "?";
    } else {
      if (!got) return "missing";
      if constexpr (std::is_same_v<Got, std::optional<FileBytes>>)
        return "bytes " + std::string(got->bytes);
      else
        return "bytes " + *got;
    }
  } catch (const IoError& error) {
    const std::string what = error.what();
    return "error " + std::to_string(error.error_number()) +
           (what.find(name) == std::string::npos ? " (" + what + ")" : "");
  }
}

std::string Error(int error_number) { return "error " + std::to_string(error_number); }

// A report is mapped rather than read; what it hands out must be what
// ReadFile gives, also for files that cannot be mapped.
TEST(DiskWorkspaceTest, MappedFilesGiveWhatReadingGives) {
  testing::ScratchDir dir("disk-mapped");
  DiskWorkspace disk;
  dir.Write("Zorgo012.rep", kAwkwardBytes);
  dir.Write("empty.rep", "");
  std::filesystem::create_directories(dir.path() / "folder.rep");
  for (const char* name : {"Zorgo012.rep", "empty.rep", "none.rep", "folder.rep"}) {
    SCOPED_TRACE(name);
    const std::string path = (dir.path() / name).string();
    EXPECT_EQ(Outcome(path, [&] { return disk.MapFile(path); }),
              Outcome(path, [&] { return disk.ReadFile(path); }));
  }
}

// Every call fails with an IoError that names the file and carries the
// system's error number; a file that does not exist, or a lock another
// conversion holds, is an answer.
TEST(DiskWorkspaceTest, FailuresAreIoErrorsAndTheRestAreAnswers) {
  testing::ScratchDir dir("disk-failures");
  DiskWorkspace disk;
  dir.Write("Nova9.map", "0123456789");
  std::filesystem::create_directories(dir.path() / "folder");
  const std::string map = (dir.path() / "Nova9.map").string();
  const std::string none = (dir.path() / "none").string();
  const std::string folder = (dir.path() / "folder").string();
  const std::string lock = (dir.path() / "Nova9.map.lock").string();
#ifdef _WIN32
  const int folder_error = EACCES;  // a folder is not opened as a file at all
#else
  const int folder_error = EISDIR;
#endif
  using Call = std::function<std::string(const std::string&)>;
  const Call read_file = [&](const std::string& n) {
    return Outcome(n, [&] { return disk.ReadFile(n); });
  };
  const Call read_nine = [&](const std::string& n) {
    return Outcome(n, [&] { return disk.ReadFile(n, 9); });
  };
  const Call read_ten = [&](const std::string& n) {
    return Outcome(n, [&] { return disk.ReadFile(n, 10); });
  };
  const Call read_start = [&](const std::string& n) {
    return Outcome(n, [&] { return disk.ReadStart(n, 4); });
  };
  const Call map_file = [&](const std::string& n) {
    return Outcome(n, [&] { return disk.MapFile(n); });
  };
  const Call lock_file = [&](const std::string& n) {
    return Outcome(n, [&] { return disk.Lock(n, false); });
  };
  const LockAnswer held = disk.Lock(lock, false);
  const struct {
    const char* call;
    const Call& outcome;
    const std::string& name;
    std::string expected;
  } cases[] = {
      {"ReadFile", read_file, map, "bytes 0123456789"},
      {"ReadFile", read_file, none, "missing"},
      {"ReadFile", read_file, folder, Error(folder_error)},
      {"ReadFile, limit 9", read_nine, map, Error(EFBIG)},
      {"ReadFile, limit 10", read_ten, map, "bytes 0123456789"},
      {"ReadStart", read_start, map, "bytes 0123"},
      {"ReadStart", read_start, none, "missing"},
      {"ReadStart", read_start, folder, Error(folder_error)},
      {"MapFile", map_file, none, "missing"},
      {"MapFile", map_file, folder, Error(folder_error)},
      {"Lock", lock_file, lock, "busy"},
      {"Lock", lock_file, folder, Error(folder_error)},
  };
  ASSERT_EQ(held.outcome, LockOutcome::kHeld);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + c.name);
    EXPECT_EQ(c.outcome(c.name), c.expected);
  }
#ifndef _WIN32
  // A FIFO is no regular file, and reading its start must not wait for a
  // writer.
  const std::string fifo = (dir.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const Call* call : {&read_start, &read_file, &lock_file})
    EXPECT_EQ((*call)(fifo), Error(EINVAL));
#endif
}

// Nothing but the named files: no temporary file is left.
std::set<std::string> Listing(const testing::ScratchDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.insert(entry.path().filename().string());
  return names;
}

TEST(DiskWorkspaceTest, ReplaceFileSwapsAnExistingFileWhole) {
  testing::ScratchDir dir("disk-replace");
  DiskWorkspace disk;
  const std::string map = (dir.path() / "Nova9.map").string();
  disk.ReplaceFile(map, "first turn, a longer map file than the next");
  disk.ReplaceFile(map, kAwkwardBytes);
  EXPECT_EQ(dir.Read("Nova9.map"), kAwkwardBytes);
  EXPECT_EQ(Listing(dir), std::set<std::string>{"Nova9.map"});
}

// Two runs that race for one target name: a name taken meanwhile, or a
// file replaced meanwhile, is not written over; the one found is.
TEST(DiskWorkspaceTest, TargetsArePlacedOnlyWhereTheCheckLeftThem) {
  testing::ScratchDir dir("disk-place");
  DiskWorkspace disk;
  const std::string target = (dir.path() / "Velth023.rep").string();
  const auto EexistOf = [](const std::function<void()>& step) {
    try {
      step();
    } catch (const IoError& error) {
      return error.error_number() == EEXIST;
    }
    return false;
  };

  // Two targets opened on one name, the second placed first: the one
  // placed later finds the name taken and leaves the file as it is.
  const auto Race = [&](const std::string& found, const std::string& first,
                        const std::string& later) {
    auto loser = disk.OpenTarget(target, 6);
    auto winner = disk.OpenTarget(target, 6);
    EXPECT_EQ(winner->OldStart(6), found);
    winner->Write(first);
    winner->Place();
    loser->Write(later);
    EXPECT_TRUE(EexistOf([&] { loser->Place(); }));
    loser.reset();
    EXPECT_EQ(dir.Read("Velth023.rep"), first);
  };
  Race("", "early", "late");        // where no file had the name
  Race("early", "first", "second");  // over the file found there
  EXPECT_EQ(Listing(dir), std::set<std::string>{"Velth023.rep"});
}

// Each temporary file is new and of its own name, also beside one that a
// run killed meanwhile left behind.
TEST(DiskWorkspaceTest, TemporaryFilesHaveNamesOfTheirOwn) {
  testing::ScratchDir dir("disk-temporary");
  DiskWorkspace disk;
  const std::string map = (dir.path() / "Nova9.map").string();
  auto first = disk.CreateTemporary(map, map);
  auto second = disk.CreateTemporary(map, map);
  EXPECT_NE(first->name(), second->name());
  EXPECT_EQ(first->name().rfind(map + ".tmp-", 0), 0u) << first->name();
  first->Write("left by a killed run");
  first->Close();
  second->Close();
  disk.Remove(second->name());
  EXPECT_EQ(Listing(dir).size(), 1u);
  disk.ReplaceFile(map, "map");
  EXPECT_EQ(dir.Read(std::filesystem::path(first->name()).filename().string()),
            "left by a killed run");
  EXPECT_EQ(dir.Read("Nova9.map"), "map");
}

// Two holders of one lock file: the second is told the lock is busy until
// the first lets it go; a lock of another name is free meanwhile.
TEST(DiskWorkspaceTest, LockIsHeldUntilItGoes) {
  testing::ScratchDir dir("disk-lock");
  DiskWorkspace disk;
  const std::string lock = (dir.path() / "Nova9.map.lock").string();
  LockAnswer first = disk.Lock(lock, false);
  ASSERT_EQ(first.outcome, LockOutcome::kHeld);
  ASSERT_NE(first.lock, nullptr);
  const LockAnswer second = disk.Lock(lock, false);
  EXPECT_EQ(second.outcome, LockOutcome::kBusy);
  EXPECT_EQ(second.lock, nullptr);
  const LockAnswer other = disk.Lock((dir.path() / "Orion.map.lock").string(), false);
  EXPECT_EQ(other.outcome, LockOutcome::kHeld);
  first.lock.reset();
  const LockAnswer waited = disk.Lock(lock, true);
  EXPECT_EQ(waited.outcome, LockOutcome::kHeld);
  EXPECT_NE(waited.lock, nullptr);
  EXPECT_EQ(dir.Read("Nova9.map.lock"), "");
}

// A directory of that name cannot be replaced: the error names the failed
// rename, and no temporary file is left behind.
TEST(DiskWorkspaceTest, FailedReplaceSaysWhyAndCleansUp) {
  testing::ScratchDir dir("disk-blocked");
  std::filesystem::create_directories(dir.path() / "Nova9.map" / "inside");
  DiskWorkspace disk;
  try {
    disk.ReplaceFile((dir.path() / "Nova9.map").string(), "map");
    FAIL() << "replaced a directory";
  } catch (const IoError& error) {
    EXPECT_NE(std::string(error.what()).find("cannot replace"), std::string::npos)
        << error.what();
    EXPECT_NE(error.error_number(), 0);
  }
  EXPECT_EQ(Listing(dir), std::set<std::string>{"Nova9.map"});
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Nova9.map" / "inside"));
}

}  // namespace
}  // namespace turnconv
