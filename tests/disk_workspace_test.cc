// The working directory on disk: reports and map files keep their bytes
// exactly on every platform (no line-end translation), and the map file is
// swapped in whole, also over the one a previous turn left.
#include "driver/disk_workspace.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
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
  auto out = disk.OpenTarget(report);
  EXPECT_TRUE(out->is_new());
  out->Truncate();
  out->Write(kAwkwardBytes);
  out->Sync();
  out->Close();
  EXPECT_EQ(dir.Read("Zorgo012.rep"), kAwkwardBytes);

  // A target that exists (a turn converted twice) keeps its old bytes
  // until it is cut, and then loses them, also where they are longer
  // than the new ones. It is the file its name gives.
  const std::string again = (dir.path() / "again.rep").string();
  dir.Write("again.rep", kAwkwardBytes + kAwkwardBytes);
  auto rewritten = disk.OpenTarget(again);
  EXPECT_FALSE(rewritten->is_new());
  EXPECT_EQ(rewritten->OldStart(6), "Nebrix");
  EXPECT_EQ(dir.Read("again.rep"), kAwkwardBytes + kAwkwardBytes);
  ASSERT_TRUE(rewritten->id().has_value());
  EXPECT_TRUE(rewritten->id() == disk.Identity(again));
  EXPECT_FALSE(rewritten->id() == disk.Identity(report));
  rewritten->Truncate();
  rewritten->Write("short");
  rewritten->Close();
  EXPECT_EQ(dir.Read("again.rep"), "short");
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

// What a read gives, as text: the bytes, "missing", or the error number
// that the call threw.
template <typename Read>
std::string Outcome(Read read) {
  try {
    const auto got = read();
    if (!got) return "missing";
    if constexpr (std::is_same_v<std::decay_t<decltype(*got)>, FileBytes>)
      return "bytes " + std::string(got->bytes);
    else
      return "bytes " + *got;
  } catch (const IoError& error) {
    return "error " + std::to_string(error.error_number());
  }
}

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
    EXPECT_EQ(Outcome([&] { return disk.MapFile(path); }),
              Outcome([&] { return disk.ReadFile(path); }));
  }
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
