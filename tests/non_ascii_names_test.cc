// Reports, folders and games whose names lie outside ASCII: a player keeps
// the turns of "Spiel-ü" in a folder of that name. Names are UTF-8 bytes in
// the program; on Windows they must reach the system whole, whatever its
// code page, and the command line must bring them in whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/disk_workspace.h"
#include "test_support.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The system's names for its CreateFileA and ReplaceFileA, or their wide
// forms, would rename the workspace's own CreateFile and ReplaceFile.
#undef CreateFile
#undef ReplaceFile

#include "driver/windows_names.h"
#endif

namespace turnconv {
namespace {

namespace fs = std::filesystem;
using testing::Lines;
using testing::ScratchDir;
using testing::Utf8Of;
using testing::Utf8Path;

// The names, in UTF-8.
const std::string kFolder = "Spiel-\xc3\xbc";          // Spiel-ü
const std::string kReport = "Zug-\xc3\xa4.rep";        // Zug-ä.rep
const std::string kTarget = "Ergebnis-\xc3\xb6.rep";   // Ergebnis-ö.rep
const std::string kGame = "Welt-\xc3\xb6";             // Welt-ö
const std::string kRace = "Z\xc3\xb6rgons";            // Zörgons
const std::string kRaceTarget = "Z\xc3\xb6rg012.rep";  // its first five bytes, turn 12
// Letters that no Western code page has: Ход-日本.rep.
const std::string kFarReport = "\xd0\xa5\xd0\xbe\xd0\xb4-\xe6\x97\xa5\xe6\x9c\xac.rep";

// A small report of turn 12 of the game Welt-ö, of the race Zörgons.
std::string Report() {
  return Lines({"Nebrix Trevalor " + kGame + " Turn 12 Report " + kRace}) +
         testing::StatusAndPlanetTables() + testing::EmptyTextMap() + Lines({"end"});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::set<std::string> Listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(Utf8Of(entry.path().filename()));
  return names;
}

// Every file operation of a conversion, on names in the folder Spiel-ü.
TEST(NonAsciiNamesTest, DiskWorkspaceReachesFilesOfSuchNames) {
  ScratchDir dir("non-ascii-disk");
  const fs::path folder = dir.path() / Utf8Path(kFolder);
  fs::create_directories(folder);
  const std::string base = Utf8Of(folder) + "/";
  const std::string report = base + kReport;
  const std::string map = base + kGame + ".map";
  DiskWorkspace disk;

  auto out = disk.OpenTarget(report, 6);
  out->Write("Nebrix\r\n");
  out->Sync();
  out->Place();
  EXPECT_TRUE(disk.Identity(report).has_value());
  EXPECT_EQ(ReadFile(folder / Utf8Path(kReport)), "Nebrix\r\n");
  EXPECT_EQ(disk.Kind(report), FileKind::kRegular);
  EXPECT_EQ(disk.Kind(Utf8Of(folder)), FileKind::kDirectory);
  EXPECT_EQ(disk.Kind(map), FileKind::kMissing);

  EXPECT_EQ(disk.ReadFile(report), "Nebrix\r\n");
  const std::optional<FileBytes> mapped = disk.MapFile(report);
  ASSERT_TRUE(mapped.has_value());
  EXPECT_EQ(mapped->bytes, "Nebrix\r\n");

  // The same report through another path of the folder.
  const std::string again = Utf8Of(folder / "..") + "/" + kFolder + "/" + kReport;
  EXPECT_TRUE(disk.SameFile(report, again));
  EXPECT_EQ(disk.Location(report), disk.Location(again));
  EXPECT_NE(disk.Location(report), disk.Location(map));
  EXPECT_EQ(disk.FollowLinks(report), report);

  LockAnswer lock = disk.Lock(map + ".lock", false);
  ASSERT_EQ(lock.outcome, LockOutcome::kHeld);
  disk.ReplaceFile(map, "first map");
  disk.ReplaceFile(map, "second map");
  EXPECT_EQ(ReadFile(folder / Utf8Path(kGame + ".map")), "second map");
  EXPECT_EQ(Listing(folder),
            (std::set<std::string>{kReport, kGame + ".map", kGame + ".map.lock"}));

  lock.lock.reset();
  disk.Remove(map + ".lock");
  EXPECT_EQ(Listing(folder), (std::set<std::string>{kReport, kGame + ".map"}));
}

#ifdef _WIN32
// Windows takes names that differ in the case of their letters, also of
// letters outside ASCII, for one file.
TEST(NonAsciiNamesTest, LocationsOnWindowsIgnoreTheCaseOfEveryLetter) {
  ScratchDir dir("non-ascii-case");
  fs::create_directories(dir.path() / Utf8Path(kFolder));
  DiskWorkspace disk;
  const std::string base = Utf8Of(dir.path()) + "/";
  EXPECT_EQ(disk.Location(base + kFolder + "/" + kReport),
            disk.Location(base + "SPIEL-\xc3\x9c\\ZUG-\xc3\x84.REP"));  // SPIEL-Ü\ZUG-Ä.REP
  EXPECT_NE(disk.Location(base + kFolder + "/" + kReport),
            disk.Location(base + kFolder + "/Zug-a.rep"));
}
#endif

// The program itself converts a report in the folder Spiel-ü, named from
// that folder or from the folder above it, with and without a target name:
// the target report and the map file of the game Welt-ö are where they
// belong, and the console names the target as it was given.
TEST(NonAsciiNamesTest, ProgramConvertsSuchReportsInSuchFolders) {
  const struct {
    const char* what;
    std::string report;  // in the folder Spiel-ü
    std::string within;  // where the program starts, below the scratch folder
    std::vector<std::string> args;
    std::string target;  // under the scratch folder
    std::string map;     // likewise
    std::string said;    // the target as the console names it
  } cases[] = {
      {"in the folder, the target named by the race", kReport, kFolder, {kReport},
       kFolder + "/" + kRaceTarget, kFolder + "/" + kGame + ".map", kRaceTarget},
      {"in the folder, the target given", kReport, kFolder, {kReport, kTarget},
       kFolder + "/" + kTarget, kFolder + "/" + kGame + ".map", kTarget},
      {"from above, through the folder's name", kReport, "",
       {kFolder + "/" + kReport, kFolder + "/" + kTarget}, kFolder + "/" + kTarget,
       kGame + ".map", kFolder + "/" + kTarget},
      {"a report named in letters of no Western code page", kFarReport, kFolder,
       {kFarReport, kTarget}, kFolder + "/" + kTarget, kFolder + "/" + kGame + ".map", kTarget},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir("non-ascii-run");
    fs::create_directories(dir.path() / Utf8Path(kFolder));
    WriteFile(dir.path() / Utf8Path(kFolder) / Utf8Path(c.report), Report());
    const auto result = testing::RunBinaryWithin(dir, c.within, c.args, "200\n");
    EXPECT_EQ(result.status, 0) << result.console;
    EXPECT_NE(result.console.find("All done, result in " + c.said + "\r\n"), std::string::npos)
        << result.console;
    EXPECT_TRUE(fs::is_regular_file(dir.path() / Utf8Path(c.target))) << c.target;
    EXPECT_NE(ReadFile(dir.path() / Utf8Path(c.target)).find(kGame), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(dir.path() / Utf8Path(c.map))) << c.map;
    EXPECT_GT(fs::file_size(dir.path() / Utf8Path(c.map)), 0u);
  }
}

#ifdef _WIN32
// The wide arguments that Windows hands to the program arrive as UTF-8,
// also characters beyond the first 65536 (two UTF-16 units each), and go
// back to the system as they came.
TEST(NonAsciiNamesTest, WideArgumentsBecomeUtf8AndBackWhole) {
  const wchar_t* const argv[] = {L"turnconv.exe", L"Spiel-\u00fc\\Zug-\u00e4.rep",
                                 L"\u65e5\u672c.rep", L"Rakete-\U0001F680.rep", L""};
  const std::vector<std::string> expected = {
      kFolder + "\\" + kReport, "\xe6\x97\xa5\xe6\x9c\xac.rep",
      "Rakete-\xf0\x9f\x9a\x80.rep", ""};
  EXPECT_EQ(Utf8Arguments(5, argv), expected);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(WideName(Utf8Name(argv[i])), argv[i]);
}

// A game name that is not UTF-8 (a report written in the system's code
// page) still names a map file, and where that code page has a character
// for every byte, two such games never share one.
TEST(NonAsciiNamesTest, NamesThatAreNotUtf8StayApart) {
  CPINFO code_page{};
  if (!GetCPInfo(CP_ACP, &code_page) || code_page.MaxCharSize != 1)
    GTEST_SKIP() << "the system's code page has characters of several bytes";
  const std::wstring u_umlaut = WideName("Spiel\xfc.map");
  const std::wstring a_umlaut = WideName("Spiel\xe4.map");
  EXPECT_EQ(u_umlaut.size(), 10u);
  EXPECT_EQ(a_umlaut.size(), 10u);
  EXPECT_NE(u_umlaut, a_umlaut);
  EXPECT_EQ(u_umlaut.substr(0, 5), L"Spiel");
}
#endif

}  // namespace
}  // namespace turnconv
