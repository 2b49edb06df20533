// The working directory on disk: reports and map files keep their bytes
// exactly on every platform (no line-end translation), and the map file is
// swapped in whole, also over the one a previous turn left.
#include "driver/disk_workspace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "driver/stop.h"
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
  auto out = disk.CreateFile(report);
  out->Write(kAwkwardBytes);
  out->Close();
  EXPECT_EQ(dir.Read("Zorgo012.rep"), kAwkwardBytes);

  std::string back;
  int error_number = -1;
  EXPECT_EQ(disk.ReadFile(report, &back, &error_number), ReadStatus::kOk);
  EXPECT_EQ(back, kAwkwardBytes);
  EXPECT_EQ(error_number, 0);

  EXPECT_EQ(disk.ReadFile((dir.path() / "none.rep").string(), &back, &error_number),
            ReadStatus::kMissing);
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
    std::string read;
    int read_error = -1;
    const ReadStatus read_status = disk.ReadFile(path, &read, &read_error);
    FileBytes mapped;
    int map_error = -1;
    EXPECT_EQ(disk.MapFile(path, &mapped, &map_error), read_status);
    EXPECT_EQ(map_error, read_error);
    if (read_status == ReadStatus::kOk) {
      EXPECT_EQ(mapped.bytes, read);
    }
  }
}

TEST(DiskWorkspaceTest, ReplaceFileSwapsAnExistingFileWhole) {
  testing::ScratchDir dir("disk-replace");
  DiskWorkspace disk;
  const std::string map = (dir.path() / "Nova9.map").string();
  disk.ReplaceFile(map, "first turn, a longer map file than the next");
  disk.ReplaceFile(map, kAwkwardBytes);
  EXPECT_EQ(dir.Read("Nova9.map"), kAwkwardBytes);
  EXPECT_FALSE(dir.Exists("Nova9.map.tmp"));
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
  EXPECT_FALSE(dir.Exists("Nova9.map.tmp"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Nova9.map" / "inside"));
}

}  // namespace
}  // namespace turnconv
