// Damaged and hostile input through the built program: odd bytes, huge
// lines and words, endless empty lines, broken map files and names from the
// report header that try to leave the working directory. None of them may
// crash the converter, hang it, or write anywhere but the working directory.
// The runs go through a POSIX shell, so this file is left out on Windows.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "text/real6.h"
#include "test_support.h"

namespace turnconv {
namespace {

using testing::Lines;

const std::string kHeader = "Nebrix Trevalor Nova9 Turn 12 Report Zorgons";

std::string Report(const std::string& header = kHeader, const std::string& middle = "") {
  return Lines({header}) + testing::StatusAndPlanetTables() + middle + testing::EmptyTextMap() + Lines({"end"});
}

// A map file of galaxy size 200 with `planets` planets at (k, -k).
std::string MapFile(int planets) {
  std::string out;
  EncodeRecord(MapRecord{Real6::FromExtended(200), {}, {}, {}}, &out);
  for (int k = 1; k <= planets; ++k)
    EncodeRecord(MapRecord{Real6::FromExtended(k), Real6::FromExtended(-k), {}, {}}, &out);
  return out;
}

struct Outcome {
  int status = -1;
  bool signalled = false;
  bool timed_out = false;
  double seconds = 0;
  std::string console;
  std::set<std::string> work_files;   // what the working directory holds afterwards
  std::set<std::string> outside;      // anything that appeared beside it
  std::map<std::string, std::string> bytes;
};

// Runs the built converter with its working directory one level below a
// scratch directory, so that a write through "../" would show up beside it.
Outcome RunInWorkDir(const std::map<std::string, std::string>& files,
                     const std::vector<std::string>& args, const std::string& input) {
  testing::ScratchDir scratch("bad-input");
  const std::filesystem::path work = scratch.path() / "work";
  std::filesystem::create_directory(work);
  for (const auto& [name, bytes] : files) scratch.Write("work/" + name, bytes);
  scratch.Write("stdin", input);
  std::string command = "cd '" + work.string() + "' && timeout 120 '" TURNCONV_BINARY "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  command += " < ../stdin > ../console 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const int raw = std::system(command.c_str());
  Outcome out;
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFEXITED(raw)) {
    out.status = WEXITSTATUS(raw);
    out.timed_out = out.status == 124;
    out.signalled = out.status > 128;  // the shell reports a killed child so
  } else {
    out.signalled = true;
  }
  out.console = scratch.Read("console");
  for (const auto& entry : std::filesystem::directory_iterator(work)) {
    const std::string name = entry.path().filename().string();
    out.work_files.insert(name);
    if (entry.is_regular_file()) out.bytes[name] = scratch.Read("work/" + name);
  }
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
    const std::string name = entry.path().filename().string();
    if (name != "work" && name != "stdin" && name != "console") out.outside.insert(name);
  }
  return out;
}

TEST(BadInputTest, NeverCrashesHangsOrWritesElsewhere) {
  const std::string huge_line(5 << 20, 'x');
  const std::string long_word(4000, 'W');
  std::string no_line_ends = Report();
  std::erase(no_line_ends, '\r');
  std::erase(no_line_ends, '\n');
  std::string lf_only = Report();
  std::erase(lf_only, '\r');
  // Old-style line ends: a lone CR each, over many lines.
  std::string filler;
  for (int i = 0; i < 600000; ++i) filler += "line " + std::to_string(i) + "\r\n";
  std::string cr_only = Report(kHeader, filler + "\r\n");
  std::erase(cr_only, '\n');
  std::string nul_body = Report();
  nul_body.replace(nul_body.find("Alpha 10"), 5, std::string("Al\0ha", 5));
  nul_body.insert(nul_body.find("end"), std::string("\0\0\0\r\n", 5));
  std::string nul_outside = Report();
  nul_outside.insert(nul_outside.find("end"), std::string("\0\0\0\r\n", 5));
  std::string cut_map = Report();
  cut_map.insert(cut_map.find(std::string(72, '-')) + 80, "\x1A");
  std::string empty_lines;
  for (int i = 0; i < 300000; ++i) empty_lines += "\r\n";
  std::string wild_map = MapFile(0);
  for (int i = 0; i < 24 * 40; ++i) wild_map.push_back(static_cast<char>((i * 131 + 7) % 256));

  const std::string all_done = "All done, result in ";
  // Every run that reads the map leaves the game's lock file; one that
  // replaces an existing map leaves its backup too.
  const std::set<std::string> converted = {"in.rep", "Nova9.map", "Nova9.map.lock", "Zorgo012.rep"};
  std::set<std::string> converted_again = converted;
  converted_again.insert("Nova9.map.bak");
  const std::set<std::string> untouched = {"in.rep"};
  const struct {
    const char* name;
    std::map<std::string, std::string> files;
    std::string input;
    int status;
    std::string says;
    std::set<std::string> leaves;
    std::vector<std::string> args = {"in.rep"};
    double seconds = 20;  // time allowed; tighter where a slow run means a read in many passes
  } cases[] = {
      // A planet's row with a NUL byte in its name is no row of the table.
      {"NUL bytes inside lines", {{"in.rep", nul_body}}, "200\n", 1, "looks damaged at line",
       untouched},
      {"NUL bytes outside the tables", {{"in.rep", nul_outside}}, "200\n", 0, all_done, converted},
      {"NUL byte in the race name", {{"in.rep", Report(std::string("Nebrix T Nova9 Turn 12 Report Zo\0r", 34))}},
       "200\n", 1, "cannot name the target report", untouched},
      {"character 26 inside the header line", {{"in.rep", Report("Nebrix Trevalor No\x1Ava9 Turn 12")}},
       "200\n", 1, "Normal report header not found", untouched},
      {"character 26 right after the header line", {{"in.rep", Lines({kHeader}) + "\x1A" + Report()}},
       "200\n", 1, "Normal report header not found", untouched},
      {"character 26 inside the text map", {{"in.rep", cut_map}}, "200\n", 1, "Problem #100", converted},
      {"no line ends at all", {{"in.rep", no_line_ends}}, "200\n", 1, "Normal report header not found",
       untouched},
      {"LF line ends only", {{"in.rep", lf_only}}, "200\n", 0, all_done, converted},
      {"CR line ends only, 600000 lines", {{"in.rep", cr_only}}, "200\n", 0, all_done, converted,
       {"in.rep"}, 5},
      {"one line of 5 MB", {{"in.rep", Report(kHeader, huge_line + "\r\n\r\n")}}, "200\n", 0, all_done,
       converted},
      {"a report of one 5 MB line", {{"in.rep", huge_line}}, "200\n", 1, "Normal report header not found",
       untouched},
      {"300000 empty lines", {{"in.rep", Report(kHeader, empty_lines)}}, "200\n", 0, all_done, converted},
      {"words of 4000 characters",
       {{"in.rep", Report("Nebrix Trevalor Nova9 Turn 12 Report " + long_word,
                          Lines({"Other Worlds", long_word + " 1 2 3 4", long_word + " " + long_word, ""}))}},
       "200\n", 0, all_done, {"in.rep", "Nova9.map", "Nova9.map.lock", "WWWWW012.rep"}},
      {"a map file cut inside its galaxy record", {{"in.rep", Report()}, {"Nova9.map", MapFile(0).substr(0, 23)}},
       "200\n", 0, all_done, converted_again},
      {"a map file cut inside a planet record", {{"in.rep", Report()}, {"Nova9.map", MapFile(5).substr(0, 24 * 4 + 9)}},
       "", 0, all_done, converted_again},
      {"a map file of 1001 planets", {{"in.rep", Report()}, {"Nova9.map", MapFile(1001)}}, "", 1,
       "Map incorrect", {"in.rep", "Nova9.map", "Nova9.map.lock"}},
      {"a map file of wild reals", {{"in.rep", Report()}, {"Nova9.map", wild_map}}, "", 0, all_done, converted_again},
      {"a game name that climbs out", {{"in.rep", Report("Nebrix T ../Nova9 Turn 12 Report Zorgons")}},
       "200\n", 1, "cannot name the map file", untouched},
      {"a game name with a backslash", {{"in.rep", Report("Nebrix T ..\\Nova9 Turn 12 Report Zorgons")}},
       "200\n", 1, "cannot name the map file", untouched},
      {"an absolute game name", {{"in.rep", Report("Nebrix T /tmp/Nova9 Turn 12 Report Zorgons")}},
       "200\n", 1, "cannot name the map file", untouched},
      {"a race name that climbs out", {{"in.rep", Report("Nebrix T Nova9 Turn 12 Report ../Zorgons")}},
       "200\n", 1, "cannot name the target report", untouched},
      {"a race name with a separator and a target given",
       {{"in.rep", Report("Nebrix T Nova9 Turn 12 Report Zo/rg")}}, "200\n", 0, all_done,
       {"in.rep", "Nova9.map", "Nova9.map.lock", "out.rep"}, {"in.rep", "out.rep"}},
      {"a game name of dots", {{"in.rep", Report("Nebrix T .. Turn 12 Report Zorgons")}}, "200\n", 0,
       all_done, {"in.rep", "...map", "...map.lock", "Zorgo012.rep"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome out = RunInWorkDir(c.files, c.args, c.input);
    ASSERT_FALSE(out.timed_out) << "no end within 120 s";
    ASSERT_FALSE(out.signalled) << out.console;
    EXPECT_EQ(out.status, c.status) << out.console;
    EXPECT_NE(out.console.find(c.says), std::string::npos) << out.console;
    EXPECT_EQ(out.work_files, c.leaves);
    EXPECT_TRUE(out.outside.empty()) << *out.outside.begin();
    EXPECT_LT(out.seconds, c.seconds);
    for (const auto& [name, bytes] : out.bytes) {
      if (name.size() < 4 || name.substr(name.size() - 4) != ".map") continue;
      auto given = c.files.find(name);
      if (given != c.files.end() && given->second == bytes) continue;  // left as it was
      EXPECT_EQ(bytes.size() % PlanetCatalogue::kRecordSize, 0u) << name;
      EXPECT_GE(bytes.size(), PlanetCatalogue::kRecordSize) << name;
    }
  }
}

// Map files that cannot serve as a catalogue do not make the converter
// lose or change the planets it did read.
TEST(BadInputTest, DamagedMapFilesKeepTheWholeRecords) {
  // Cut inside record 5: planets 1 to 4 stay, with their numbers.
  const std::string cut = MapFile(5).substr(0, 24 * 5 + 9);
  const Outcome out = RunInWorkDir({{"in.rep", Report()}, {"Nova9.map", cut}}, {"in.rep"}, "");
  ASSERT_EQ(out.status, 0) << out.console;
  const std::string& map = out.bytes.at("Nova9.map");
  EXPECT_EQ(map.substr(0, 24 * 5), cut.substr(0, 24 * 5));
  EXPECT_EQ(map.size(), 24u * (5 + 3));  // the report's three planets follow

  // Over 1000 planets: the file is refused and stays byte for byte.
  const std::string oversized = MapFile(1001);
  const Outcome refused = RunInWorkDir({{"in.rep", Report()}, {"Nova9.map", oversized}}, {"in.rep"}, "");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.bytes.at("Nova9.map"), oversized);
}

}  // namespace
}  // namespace turnconv

#endif  // _WIN32
