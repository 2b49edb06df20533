// Conversions started side by side in one directory, through the built
// program: runs of one game take turns on its map file and lose nothing;
// runs of different games go on at once.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "text/numbers.h"
#include "test_support.h"

namespace turnconv {
namespace {

using testing::Lines;

// A report of `game` with its three planets of every turn and, when
// `extra` > 0, a new planet Far<extra> at a position of its own.
std::string Report(const std::string& game, int extra = 0) {
  std::string report = Lines({"Nebrix Trevalor " + game + " Turn 12 Report Zorgons"}) +
                       testing::StatusAndPlanetTables() + testing::EmptyTextMap() +
                       Lines({"end"});
  if (extra > 0) {
    const std::string gamma = "Gamma 50 60 1 10 8 4 (3)\r\n";
    report.insert(report.find(gamma) + gamma.size(),
                  "Far" + std::to_string(extra) + " " + std::to_string(100 + extra) + " -" +
                      std::to_string(100 + extra) + " 1 10 8 4 (3)\r\n");
  }
  return report;
}

// The position bytes (x and y) of planets 1 to PlanetCount of a map file.
std::vector<std::string> Positions(const std::string& map) {
  return testing::PlanetRecordStarts(map, 12);
}

std::string PositionBytes(const std::string& x, const std::string& y) {
  std::string record;
  EncodeRecord(MapRecord{TextToReal(x), TextToReal(y), {}, {}}, &record);
  return record.substr(0, 12);
}

// Runs each (report, target) pair as its own turnconv process, all started
// at once, and gives their results in that order.
std::vector<testing::BinaryResult> RunAtOnce(
    const testing::ScratchDir& dir, const std::vector<std::vector<std::string>>& runs) {
  std::vector<testing::BinaryResult> results(runs.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < runs.size(); ++i)
    threads.emplace_back([&, i] { results[i] = testing::RunBinary(dir, runs[i]); });
  for (std::thread& thread : threads) thread.join();
  return results;
}

TEST(ConcurrentRunsTest, EightConversionsOfOneGameLoseNothing) {
  testing::ScratchDir dir("concurrent");
  dir.Write("turn1.rep", Report("Nova9"));
  const auto first = testing::RunBinary(dir, {"turn1.rep"}, "200\n");
  ASSERT_EQ(first.status, 0) << first.console;
  const std::string old_map = dir.Read("Nova9.map");
  ASSERT_EQ(old_map.size(), 4u * PlanetCatalogue::kRecordSize);

  constexpr int kRuns = 8;
  std::vector<std::vector<std::string>> runs;
  std::set<std::string> new_planets;
  for (int k = 1; k <= kRuns; ++k) {
    const std::string name = "turn2-" + std::to_string(k);
    dir.Write(name + ".rep", Report("Nova9", k));
    runs.push_back({name + ".rep", name + ".out"});
    new_planets.insert(PositionBytes(std::to_string(100 + k), "-" + std::to_string(100 + k)));
  }
  const auto results = RunAtOnce(dir, runs);
  for (int k = 0; k < kRuns; ++k) {
    SCOPED_TRACE(runs[k][0]);
    EXPECT_EQ(results[k].status, 0) << results[k].console;
    EXPECT_NE(results[k].console.find("All done, result in " + runs[k][1]), std::string::npos)
        << results[k].console;
  }

  const std::string map = dir.Read("Nova9.map");
  ASSERT_EQ(map.size(), (4u + kRuns) * PlanetCatalogue::kRecordSize);
  // The galaxy record and planets 1 to 3 byte for byte as they were.
  EXPECT_EQ(map.substr(0, old_map.size()), old_map);
  const std::vector<std::string> positions = Positions(map);
  const std::set<std::string> added(positions.begin() + 3, positions.end());
  EXPECT_EQ(added.size(), static_cast<std::size_t>(kRuns));  // none twice
  EXPECT_EQ(added, new_planets);
  // The backup is the map one step back: one new planet fewer.
  EXPECT_EQ(dir.Read("Nova9.map.bak").size(), (3u + kRuns) * PlanetCatalogue::kRecordSize);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// Runs of two games mixed: each game's runs may wait for one another, never
// for the other game's.
TEST(ConcurrentRunsTest, TwoGamesConvertSideBySide) {
  testing::ScratchDir dir("concurrent");
  for (const char* game : {"Nova9", "Orion"}) {
    dir.Write(std::string(game) + ".rep", Report(game));
    const auto first =
        testing::RunBinary(dir, {std::string(game) + ".rep", std::string(game) + ".out"}, "200\n");
    ASSERT_EQ(first.status, 0) << first.console;
  }
  std::vector<std::vector<std::string>> runs;
  for (int k = 1; k <= 4; ++k) {
    for (const char* game : {"Nova9", "Orion"}) {
      const std::string name = std::string(game) + "-" + std::to_string(k);
      dir.Write(name + ".rep", Report(game, k));
      runs.push_back({name + ".rep", name + ".out"});
    }
  }
  const auto results = RunAtOnce(dir, runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i][0]);
    const std::string other = i % 2 == 0 ? "Orion" : "Nova9";
    EXPECT_EQ(results[i].status, 0) << results[i].console;
    EXPECT_EQ(results[i].console.find("conversion of " + other), std::string::npos)
        << results[i].console;
  }
  for (const char* game : {"Nova9", "Orion"})
    EXPECT_EQ(dir.Read(std::string(game) + ".map").size(), 8u * PlanetCatalogue::kRecordSize)
        << game;
}

}  // namespace
}  // namespace turnconv
