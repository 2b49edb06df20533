// The command line: options, names, the quiet mode, and the galaxy-size
// reply read as a report integer.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/stop.h"
#include "driver/command_line.h"
#include "test_support.h"

namespace turnconv {
namespace {

using testing::Lines;
using testing::RunInMemory;

using testing::kBanner;
// Printed after the line that names the problem, or alone when the arguments hold no name at all,
// as the bare -q case below shows.
const std::string kUsage =
    Lines({"USAGE turnconv.exe <rep.rep> [<outrep.rep>]", "Try 'turnconv --help'."});
// No line end here, since the reply is typed on the same line. The tests compare the console
// exactly, so a repeated prompt follows the text before it directly.
const std::string kPrompt = "Please specify galaxy size (if you aren't sure type 0 now):";
// What a reply that is not taken gets before the prompt comes again.
const std::string kAskAgain = Lines(
    {"Type the galaxy size as a whole number from 1 to 32767, or 0 if you are not sure."});

// A complete small report of game Nova9, turn 12, race Zorgons.
std::string Report() {
  // The heading gives the file names the tests look for: game Nova9 makes Nova9.map, and race
  // Zorgons with turn 12 makes Zorgo012.rep, five letters of the race and the turn in three
  // digits.
  return Lines({"Nebrix Trevalor Nova9 Turn 12 Report Zorgons"}) + testing::StatusAndPlanetTables() +
         testing::EmptyTextMap() + Lines({"end"});
}

// Parsing alone, without files. An empty command line still parses as kConvert with no problem;
// that a report is missing comes out only when the conversion runs.
TEST(CommandLineTest, OptionsAndNames) {
  using Action = CommandLine::Action;
  const struct {
    std::vector<std::string> args;
    // A usage error wins over help, and help over the version, whatever their order: --help before
    // -qh is still an error, and --version before --help gives help.
    Action action;
    bool quiet;
    // Names are kept in order even when the action is not a conversion. Only the first "--" is
    // dropped: "-q -- -- -q" leaves the names "--" and "-q". An empty name counts, so an empty
    // third one is still one too many.
    std::vector<std::string> names;
  } cases[] = {
      {{}, Action::kConvert, false, {}},
      {{"in.rep", "out.rep"}, Action::kConvert, false, {"in.rep", "out.rep"}},
      {{"-", "-"}, Action::kConvert, false, {"-", "-"}},
      {{"in.rep", ""}, Action::kConvert, false, {"in.rep", ""}},
      {{"-q", "in.rep"}, Action::kConvert, true, {"in.rep"}},
      {{"in.rep", "--quiet", "out.rep"}, Action::kConvert, true, {"in.rep", "out.rep"}},
      {{"--", "-odd.rep", "--help"}, Action::kConvert, false, {"-odd.rep", "--help"}},
      {{"-q", "--", "--", "-q"}, Action::kConvert, true, {"--", "-q"}},
      {{"in.rep", "--help"}, Action::kHelp, false, {"in.rep"}},
      {{"-h"}, Action::kHelp, false, {}},
      {{"--version", "in.rep"}, Action::kVersion, false, {"in.rep"}},
      {{"--version", "--help"}, Action::kHelp, false, {}},
      {{"-x"}, Action::kUsageError, false, {}},
      {{"in.rep", "--hlep"}, Action::kUsageError, false, {"in.rep"}},
      {{"--help", "-qh"}, Action::kUsageError, false, {}},
      {{"--quiet=yes"}, Action::kUsageError, false, {}},
      {{"a.rep", "b.rep", "c.rep"}, Action::kUsageError, false, {"a.rep", "b.rep", "c.rep"}},
      {{"a.rep", "b.rep", ""}, Action::kUsageError, false, {"a.rep", "b.rep", ""}},
  };
  for (const auto& c : cases) {
    std::string joined;
    // Brackets keep an empty argument visible in a failure: in.rep and "" show as [in.rep][].
    for (const std::string& arg : c.args) joined += "[" + arg + "]";
    SCOPED_TRACE(joined);
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.quiet, c.quiet);
    EXPECT_EQ(line.names, c.names);
    EXPECT_EQ(line.problem.empty(), c.action != Action::kUsageError);
  }
}

TEST(CommandLineTest, WrongCommandLinesShowTheUsageAndTouchNothing) {
  const struct {
    std::vector<std::string> args;
    std::string console;
  } cases[] = {
      {{"--hlep"},
       kBanner + Lines({"Unknown option --hlep (a file name that begins with - goes after --)"}) +
           kUsage},
      {{"in.rep", "out.rep", "more.rep"},
       kBanner + Lines({"Too many arguments: more.rep (one source report, one target report; --all "
                                "converts several)"}) +
           kUsage},
      {{"-q", "-x", "in.rep"},
       Lines({"Unknown option -x (a file name that begins with - goes after --)"}) + kUsage},
      {{"-q"}, kUsage},
  };
  for (const auto& c : cases) {
    // Needs at least one argument in each case of this table.
    SCOPED_TRACE(c.args[0]);
    // A galaxy size is waiting in the input, yet the exact console text shows that no prompt was
    // reached.
    auto r = RunInMemory({{"in.rep", Report()}}, c.args, "200\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.console, c.console);
    // Only in.rep itself is left: neither a target report nor a map file was made.
    EXPECT_EQ(r.workspace.files.size(), 1u);
  }
}

TEST(CommandLineTest, NamesThatLookLikeOptions) {
  // After "--" a name may begin with "-"; a lone "-" is a name anywhere.
  auto odd = RunInMemory({{"-odd.rep", Report()}}, {"--", "-odd.rep", "-out.rep"}, "200\n");
  EXPECT_EQ(odd.status, 0) << odd.console;
  EXPECT_TRUE(odd.Has("-out.rep"));
  auto dash = RunInMemory({{"-", Report()}}, {"-"}, "200\n");
  EXPECT_EQ(dash.status, 0) << dash.console;
  EXPECT_TRUE(dash.Has("Zorgo012.rep"));
  // Help wherever it stands, instead of a target report named --help.
  auto help = RunInMemory({{"in.rep", Report()}}, {"in.rep", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.console.find("-q, --quiet"), std::string::npos);
  EXPECT_EQ(help.workspace.files.size(), 1u);
}

TEST(CommandLineTest, QuietRunsShowOnlyThePromptStopsAndErrors) {
  auto first = RunInMemory({{"in.rep", Report()}}, {"-q", "in.rep"}, "200\n");
  EXPECT_EQ(first.status, 0);
  // Turn 12 with no map here: the line that warns of new planet numbers
  // comes with the prompt, quiet or not.
  EXPECT_EQ(first.console,
            Lines({"No map of Nova9 is in this folder: this run starts the game's planet numbers "
                   "here, at turn 12. If you keep Nova9.map elsewhere, type 0 and copy it here "
                   "first."}) +
                kPrompt);
  ASSERT_TRUE(first.Has("Nova9.map"));
  EXPECT_TRUE(first.Has("Zorgo012.rep"));

  // A later run that succeeds prints nothing, unseen planets included.
  auto later = RunInMemory({{"in.rep", Report()}, {"Nova9.map", first.File("Nova9.map")}},
                           {"in.rep", "--quiet"});
  EXPECT_EQ(later.status, 0);
  EXPECT_EQ(later.console, "");
  EXPECT_EQ(later.File("Zorgo012.rep"), first.File("Zorgo012.rep"));

  // A stop inside a section: its message alone, without the section title.
  const std::string no_status =
      Lines({"Nebrix Trevalor Nova9 Turn 12 Report Zorgons", "", "Your Worlds", "", "  X Y R S",
             "1 Alpha 10 20 5 100", ""}) +
      testing::EmptyTextMap();
  auto stop = RunInMemory({{"in.rep", no_status}, {"Nova9.map", first.File("Nova9.map")}},
                          {"-q", "in.rep"});
  EXPECT_EQ(stop.status, 1);
  // Its message and the line that says what went wrong, naming the report.
  EXPECT_EQ(stop.console, Lines({"Problem #103", "The report in.rep has no Player Status "
                                                 "section: it may be cut short, or not a "
                                                 "Trevalor report."}));

  auto missing = RunInMemory({}, {"-q", "nothing.rep"});
  EXPECT_EQ(missing.console, Lines({"File not found", "nothing.rep: No such file or directory"}));
}

// A console that takes nothing, like a full disk.
class FullConsole : public Output {
 public:
  // Takes the bytes without complaint, so a caller that never flushes would not learn that they
  // were lost.
  void Write(std::string_view bytes) override { pending_ += bytes.size(); }
  void Flush() override {
    if (pending_ > 0) throw IoError("cannot write the console", 28);
  }

 private:
  // Never set back, so each flush after the first written byte fails, while a flush with nothing
  // written succeeds.
  std::size_t pending_ = 0;
};

TEST(CommandLineTest, HelpAndVersionIntoAFullConsoleFail) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    TestWorkspace workspace;
    FullConsole console;
    std::istringstream input;
    EXPECT_THROW(RunConversion({option}, workspace, console, input), IoError);
  }
}

TEST(CommandLineTest, GalaxySizeIsReadAsAReportInteger) {
  // Each call starts with a fresh workspace that has no map file, so the size is asked every time.
  const auto run = [](const std::string& input) {
    return RunInMemory({{"in.rep", Report()}}, {"in.rep"}, input);
  };
  // The reference for the replies below: $12C is 1 * 256 + 2 * 16 + 12 = 300, so a reply that is
  // taken must give the same files as this one.
  auto decimal = run("300\n");
  ASSERT_EQ(decimal.status, 0) << decimal.console;
  const struct {
    const char* reply;
    bool taken;
  } cases[] = {
      {"$12C", true},   {"$12c\r", true}, {"  +$12C  ", true}, {"300", true},
      {"$", false},     {"$12G", false},  {"\t300", false},   {"30 0", false},
      {"$8000", false}, {"32768", false}, {"-$12C", false},   {"$FFFFFFFF", false},
      {"$100000000", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // A reply that is not taken is asked again; the second line answers.
    auto r = run(std::string(c.reply) + "\n300\n");
    ASSERT_EQ(r.status, 0) << r.console;
    // The prompt, the hint and the prompt again stand in a row only when the first reply was
    // refused, so their absence must equal taken. $8000 is 32768, one above the largest size.
    EXPECT_EQ(r.console.find(kPrompt + kAskAgain + kPrompt) == std::string::npos, c.taken);
    // Holds for refused replies too, since the second line then answers 300. A reply taken with a
    // wrong value would show here.
    EXPECT_EQ(r.File("Nova9.map"), decimal.File("Nova9.map"));
    EXPECT_EQ(r.File("Zorgo012.rep"), decimal.File("Zorgo012.rep"));
  }
  // $7FFF is the largest size, 32767.
  EXPECT_EQ(run("$7FFF\n").File("Nova9.map"), run("32767\n").File("Nova9.map"));
  // $0 stops as 0 does.
  EXPECT_EQ(run("$0\n").status, 1);
  // The stop comes before the map is written, so no map file with an unknown size is left for a
  // later turn.
  EXPECT_FALSE(run("$0\n").Has("Nova9.map"));
}

}  // namespace
}  // namespace turnconv
