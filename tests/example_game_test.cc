// The example game of examples/, converted turn after turn by the built
// program in one fresh directory, against the checked-in results.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace turnconv {
namespace {

using testing::RunBinary;
using testing::ScratchDir;

constexpr std::size_t kRecordSize = 24;

std::string ExampleFile(const std::string& name) {
  const std::filesystem::path path =
      std::filesystem::path(TURNCONV_TEST_DATA) / ".." / ".." / "examples" / name;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find("\r\n", from);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(from, end - from));
    from = end + 2;
  }
  return lines;
}

// Each of your groups in space gets a planet number drawn at random; the
// draw is replaced by "#N" in such lines, after checking that it is a
// planet number of the catalogue.
std::string MaskDrawnPlanets(const std::string& report, int planet_count) {
  std::string out;
  for (std::string line : SplitLines(report)) {
    const std::string status = " In_Space";
    if (line.size() >= status.size() &&
        line.compare(line.size() - status.size(), status.size(), status) == 0) {
      const std::size_t hash = line.rfind(" #");
      std::size_t end = hash == std::string::npos ? hash : line.find(' ', hash + 2);
      if (hash == std::string::npos || end == std::string::npos) {
        ADD_FAILURE() << "no drawn planet in: " << line;
      } else {
        const int drawn = std::stoi(line.substr(hash + 2, end - hash - 2));
        EXPECT_GE(drawn, 1) << line;
        EXPECT_LE(drawn, planet_count) << line;
        line.replace(hash + 2, end - hash - 2, "N");
      }
    }
    out += line + "\r\n";
  }
  return out;
}

// Compares line by line, so that a failure names the first lines that differ.
void ExpectSameLines(const std::string& expected, const std::string& actual,
                     const std::string& what) {
  const std::vector<std::string> want = SplitLines(expected);
  const std::vector<std::string> got = SplitLines(actual);
  int shown = 0;
  for (std::size_t i = 0; i < std::max(want.size(), got.size()) && shown < 5; ++i) {
    const std::string w = i < want.size() ? want[i] : "<no line>";
    const std::string g = i < got.size() ? got[i] : "<no line>";
    if (w != g) {
      ADD_FAILURE() << what << " line " << i + 1 << "\n  expected: " << w
                    << "\n  actual:   " << g;
      ++shown;
    }
  }
  EXPECT_TRUE(expected == actual) << what << " differs (line ends or bytes)";
}

struct Turn {
  const char* report;
  const char* target;
  const char* expected_dir;
};

constexpr Turn kTurns[] = {
    {"turn1.rep", "Velth023.rep", "expected/turn1/"},
    {"turn2.rep", "Velth024.rep", "expected/turn2/"},
};

TEST(ExampleGameTest, BothTurnsReproduceTheCheckedInResults) {
  ScratchDir dir("example-game");
  const std::string galaxy_size = ExampleFile("galaxy-size.txt");
  std::vector<std::string> maps;
  for (const Turn& turn : kTurns) {
    SCOPED_TRACE(turn.report);
    const std::string expected = turn.expected_dir;
    dir.Write(turn.report, ExampleFile(turn.report));
    // Only the first turn asks for the galaxy size; the second must not read
    // it, so the same input is offered to both.
    const auto result = RunBinary(dir, {turn.report}, galaxy_size);
    EXPECT_EQ(result.status, 0);
    ExpectSameLines(ExampleFile(expected + "console.txt"), result.console, "console");

    const std::string map = dir.Read("Kestrel4.map");
    EXPECT_TRUE(map == ExampleFile(expected + "Kestrel4.map")) << "map file differs";
    ASSERT_EQ(map.size() % kRecordSize, 0u);
    const int planet_count = static_cast<int>(map.size() / kRecordSize) - 1;

    ASSERT_TRUE(dir.Exists(turn.target));
    ExpectSameLines(MaskDrawnPlanets(ExampleFile(expected + turn.target), planet_count),
                    MaskDrawnPlanets(dir.Read(turn.target), planet_count), turn.target);
    maps.push_back(map);
  }

  // The second turn keeps every planet of the first under its number, at its
  // position (the first twelve bytes of a record), and adds new ones after.
  ASSERT_EQ(maps.size(), 2u);
  ASSERT_GT(maps[1].size(), maps[0].size());
  EXPECT_EQ(maps[1].substr(0, kRecordSize), maps[0].substr(0, kRecordSize));
  for (std::size_t at = kRecordSize; at < maps[0].size(); at += kRecordSize)
    EXPECT_EQ(maps[1].substr(at, 12), maps[0].substr(at, 12))
        << "planet " << at / kRecordSize << " moved";
}

}  // namespace
}  // namespace turnconv
