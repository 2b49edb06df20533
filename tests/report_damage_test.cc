// Folded, cut and quoted reports are told from intact ones by the shapes of
// their tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sections/report_damage.h"
#include "test_support.h"

namespace turnconv {
namespace {

using testing::Lines;

// A small report with a row of every checked kind; the comments give the
// line numbers the cases below refer to.
const std::string kReport = Lines({
    "Nebrix Trevalor Orion7 Turn 5 Report Velthari",  // 1
    "",
    "Your Worlds",
    "",
    "     X        Y        R        S        P        I        $        M        C     P",
    "* Homeworld  -30.00   -20.00    10.00  1000.00  1000.00   958.33     7.30    89.85     2.33  "
    "Mat",
    "  Brivek     -53.08    15.90     0.75   151.05     9.39     0.00    18.95    40.79     2.60  "
    "Drive",
    "",
    "Quarrl Worlds",  // 9
    "Bribel       -17.94   -17.17     2.70  1029.59   693.91   319.41    13.09    25.28     0.92  "
    "Cargo",
    "Zorel         -5.41   -16.53     5.49   951.22    22.62     0.00  (23)",
    "",
    "Other Worlds",  // 13
    "Briskdun     -21.85    -4.82     9.18    40.71",
    "U-1          -18.79   -11.86",
    "",
    "Your Groups",  // 17
    "",
    " G    #  T            D      W      S      C   T     Q     D           R",
    " 1    1  Gnat         3.10   0.00   0.00   0.00  -        0  Homeworld       0",
    " 9    1  Hauler       3.10   0.00   2.05   1.60  COL  10.00  Brivek       7.31",
    "",
    "Quarrl Groups",  // 23
    "",
    " #  N             V      A    W      S      M      D",
    " 3  Spiker      26.35    2   7.25   8.79  12.75  Zorel",
    "",
    "End of report.",  // 28
});

// Line `number` (from 1) of a report made of CR LF lines.
std::size_t LineStart(const std::string& report, int number) {
  std::size_t start = 0;
  for (int n = 1; n < number; ++n) start = report.find("\r\n", start) + 2;
  return start;
}

// The report with line `number` broken before character `offset` of the
// first `word` in it, as a mail program folds a long line.
std::string Fold(const std::string& report, int number, const std::string& word, int offset) {
  // The search starts at the line but does not stop at its end, so the word must stand in that
  // line. Offset 0 breaks before the word. Offset 3 in "40.79" leaves "40." on the line and puts
  // "79" at the start of the next. What follows the break becomes line number + 1, the line the
  // fold cases expect to be named.
  const std::size_t at = report.find(word, LineStart(report, number)) + offset;
  return report.substr(0, at) + "\r\n" + report.substr(at);
}

// The report with every line from line `from` on led by `mark`.
std::string Quote(const std::string& report, int from, const std::string& mark) {
  // Lines before `from` are copied as they are, so from = 1 marks the whole report. Empty lines
  // get the mark too. Every line, the last one included, has to end in CR LF, because the loop
  // moves on by finding that pair.
  std::string out = report.substr(0, LineStart(report, from));
  for (std::size_t at = out.size(); at < report.size();) {
    const std::size_t end = report.find("\r\n", at) + 2;
    out += mark + report.substr(at, end - at);
    at = end;
  }
  return out;
}

std::string Replace(std::string report, const std::string& from, const std::string& to) {
  return report.replace(report.find(from), from.size(), to);
}

// Puts `line_end` in place of each CR LF and leaves the text between them alone. The report has to
// end in CR LF, since the step to the next line counts on finding the pair.
std::string WithLineEnds(const std::string& report, const std::string& line_end) {
  std::string out;
  for (std::size_t at = 0; at < report.size();) {
    const std::size_t end = report.find("\r\n", at);
    out += report.substr(at, end - at) + line_end;
    at = end + 2;
  }
  return out;
}

TEST(ReportDamageTest, CatalogueOfDamage) {
  const std::size_t inside_race_row = kReport.find("1029.59");
  struct Case {
    const char* name;
    std::string report;
    // Counted from 1 like the report's lines, which leaves 0 free to mean that no damage may be
    // found.
    std::size_t line_number;  // 0: intact
    // Looked for anywhere in the reason, so the rest of the wording may change. It is not read for
    // intact cases, which leave it empty.
    const char* reason;       // a word of the reason given
  };
  const Case cases[] = {
      {"your planet folded at a blank", Fold(kReport, 6, "89.85", 0), 7, "folds"},
      {"your planet folded inside a number", Fold(kReport, 7, "40.79", 3), 8, "folds"},
      {"your planet's last word alone", Fold(kReport, 6, "Mat", 0), 7, "folds"},
      {"race planet folded at a blank", Fold(kReport, 10, "25.28", 0), 11, "folds"},
      {"short race planet folded inside its turn", Fold(kReport, 11, "(23)", 2), 12, "folds"},
      {"your group folded at a blank", Fold(kReport, 21, "Brivek", 0), 22, "folds"},
      {"race group folded inside its destination", Fold(kReport, 26, "Zorel", 3), 27, "folds"},
      {"cut inside a planet line", kReport.substr(0, inside_race_row + 3), 10, "cut"},
      {"cut at the end of a row, before its line end",
       kReport.substr(0, LineStart(kReport, 15) + 28), 15, "cut"},
      {"cut where a row has only begun", kReport.substr(0, LineStart(kReport, 26) + 1), 26, "cut"},
      {"cut inside a last number's decimals", kReport.substr(0, LineStart(kReport, 22) - 3), 21,
       "cut"},
      // Saved without its last line end, as a copy into an editor does: a
      // whole row is a whole row.
      {"a whole last row without its line end", kReport.substr(0, LineStart(kReport, 27) - 2), 0,
       ""},
      {"cut inside a race's group column line",
       kReport.substr(0, kReport.find("N             V")), 25, "cut"},
      {"cut inside your planets' column line", kReport.substr(0, kReport.find("Y        R")), 5,
       "cut"},
      {"cut after a text line, not in a table", kReport.substr(0, kReport.find("of report.")), 0,
       ""},
      {"quoted with \"> \"", Quote(kReport, 1, "> "), 1, "quoted"},
      {"quoted with \">\"", Quote(kReport, 1, ">"), 1, "quoted"},
      {"quoted from the planet tables on", Quote(kReport, 9, "> "), 9, "quoted"},
      {"intact", kReport, 0, ""},
      {"intact, lines ending in LF", WithLineEnds(kReport, "\n"), 0, ""},
      {"intact, lines ending in CR", WithLineEnds(kReport, "\r"), 0, ""},
      {"cut at a line end between sections", kReport.substr(0, LineStart(kReport, 17)), 0, ""},
      {"cut at a line end after a table's last row", kReport.substr(0, LineStart(kReport, 16)), 0,
       ""},
      {"ended by a character 26 after a row",
       kReport.substr(0, LineStart(kReport, 16) - 2) + "\x1a", 0, ""},
      {"short rows that make no row together",
       Replace(kReport, "Zorel         -5.41   -16.53     5.49   951.22    22.62     0.00  (23)",
               "Zorel -5.41 -16.53 5.49 951.22 22.62 0.00\r\nKarras 1 2 3 4 5 6"),
       0, ""},
      {"a group in orbit without its distance", Replace(kReport, "Homeworld       0", "Homeworld"),
       0, ""},
      // Rows that no table allows, whatever changed them.
      {"two race planets joined on one line",
       Replace(kReport, "(23)\r\n", "(23) Karras -1.00 2.00 3.00 4.00 5.00 6.00 (22)\r\n"), 11,
       "columns"},
      {"a planet's row joined to the next table's heading",
       Replace(kReport, "-11.86\r\n\r\n", "-11.86 Your Groups\r\n\r\n"), 15, "columns"},
      {"a decimal comma", Replace(kReport, "-17.94", "-17,94"), 10, "columns"},
      {"a typographic minus", Replace(kReport, "-53.08", "\xE2\x88\x92" "53.08"), 7, "columns"},
      {"a soft line break of quoted-printable", Replace(kReport, "     2.33  Mat", "=\r\n     2.33  Mat"),
       6, "columns"},
      {"a name where a number stands", Replace(kReport, "26.35", "Spike"), 26, "columns"},
      {"a zero-width space", Replace(kReport, "  Zorel\r\n", "  Zo\xE2\x80\x8Brel\r\n"), 26,
       "character"},
      {"a form feed in a row", Replace(kReport, "Hauler ", "Hauler\f"), 21, "character"},
      {"a no-break space", Replace(kReport, "Bribel  ", "Bribel\xC2\xA0 "), 10, "no-break"},
      {"a no-break space in a heading", Replace(kReport, "Quarrl Worlds", "Quarrl\xA0Worlds"), 9,
       "no-break"},
      {"no-break spaces and a form feed in a message",
       Replace(kReport, "Your Worlds",
               "GLOBAL Messages\r\n\r\nQuarrl:\xC2\xA0we\f see\r\n\r\nPlayer Status\r\n\r\nYour Worlds"),
       0, ""},
      {"a quoted line in a message",
       Replace(kReport, "Your Worlds",
               "GLOBAL Messages\r\n\r\n> Quarrl: we saw your Lancer 1 2 3\r\n\r\nYour Worlds"),
       0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto damage = FindReportDamage(c.report);
    if (c.line_number == 0) {
      // The streamed text is evaluated only when the expectation fails, and then there is damage
      // to read, so an empty optional is not dereferenced here.
      EXPECT_FALSE(damage.has_value()) << damage->line_number << ": " << damage->line;
      continue;
    }
    // The checks below read through `damage`, so a missing value has to end the test here. The
    // cases after it are then not run.
    ASSERT_TRUE(damage.has_value());
    EXPECT_EQ(damage->line_number, c.line_number) << damage->line;
    EXPECT_NE(damage->reason.find(c.reason), std::string::npos) << damage->reason;
  }
}

// No-break spaces for blanks are taken back where the report is whole
// with blanks: in the tables and headings, not in the messages' free text.
TEST(ReportDamageTest, NoBreakSpacesForBlanksAreRepaired) {
  // The message already holds a no-break space of its own. Since the repaired text must equal
  // `messages`, the repair has to leave that one in place while it takes back those outside the
  // block.
  const std::string messages = Replace(
      kReport, "Your Worlds", "GLOBAL Messages\r\n\r\nQuarrl:\xC2\xA0hi\r\n\r\nPlayer Status\r\n\r\nYour Worlds");
  // The two forms are the single byte A0 and the UTF-8 pair C2 A0. The pair makes the changed
  // report longer than `messages`, so offsets are taken in `messages` and not in `changed`.
  for (const std::string& nbsp : {std::string("\xA0"), std::string("\xC2\xA0")}) {
    std::string changed;
    for (std::size_t at = 0; at < messages.size(); ++at) {
      // Every blank outside the messages' block, as a web page's text gives
      // it (its heading and end kept, so that the block is told).
      const bool in_message =
          at >= messages.find("GLOBAL") && at < messages.find("Player Status") + 13;
      // The block runs from "GLOBAL" to the end of "Player Status", whose 13 characters are added
      // to its start, so the blanks inside both headings stay blanks.
      changed += messages[at] == ' ' && !in_message ? nbsp : std::string(1, messages[at]);
    }
    const SourceReport report(changed);
    const auto damage = FindReportDamage(report);
    ASSERT_TRUE(damage.has_value());
    EXPECT_TRUE(damage->no_break_spaces);
    const std::string repaired = RepairNoBreakSpaces(report);
    // Comparing the whole text also shows that nothing but the blanks was changed.
    EXPECT_EQ(repaired, messages);
    EXPECT_FALSE(FindReportDamage(repaired).has_value());
  }
  // Where a no-break space stood for something else, the repair is no row.
  const SourceReport glued(Replace(kReport, "Bribel  ", "Bri\xA0" "bel  "));
  // Damage has to be found before the repair as well. The next check then shows that repairing did
  // not make the broken name pass as intact.
  ASSERT_TRUE(FindReportDamage(glued).has_value());
  EXPECT_TRUE(FindReportDamage(RepairNoBreakSpaces(glued)).has_value());
}

// The line given is the damaged one as it stands in the folded report: the part after the break,
// without its line end and without the start of the row it came from.
TEST(ReportDamageTest, LineIsTheReportsOwn) {
  const auto damage = FindReportDamage(Fold(kReport, 10, "25.28", 0));
  ASSERT_TRUE(damage.has_value());
  EXPECT_EQ(damage->line, "25.28     0.92  Cargo");
}

// Binary mode keeps CR LF and the end-of-file character as they are in the file, which the byte
// comparisons below need. A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ReportDamageTest, IntactReportsAreNotDamaged) {
  const std::filesystem::path data(TURNCONV_TEST_DATA);
  std::vector<std::filesystem::path> reports = {data / ".." / ".." / "examples" / "turn1.rep",
                                                data / ".." / ".." / "examples" / "turn2.rep"};
  // Any .rep file put directly into the data directory joins this test and so has to be free of
  // damage. Subdirectories are not searched.
  for (const auto& entry : std::filesystem::directory_iterator(data))
    if (entry.path().extension() == ".rep") reports.push_back(entry.path());
  for (const auto& path : reports) {
    SCOPED_TRACE(path.string());
    const std::string report = ReadFile(path);
    // Keeps a file that could not be read, and so came back empty, from counting as an intact
    // report.
    ASSERT_FALSE(report.empty());
    const auto damage = FindReportDamage(report);
    EXPECT_FALSE(damage.has_value()) << damage->line_number << ": " << damage->line;
  }
}

// Maps each file name to its bytes. Comparing two such maps shows a file that was added, removed
// or changed.
std::map<std::string, std::string> Files(const testing::ScratchDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    files[entry.path().filename().string()] = ReadFile(entry.path());
  return files;
}

// The refusal leaves the game as the turn before left it.
TEST(ReportDamageTest, FoldedReportIsRefusedAndNothingWritten) {
  const std::filesystem::path examples =
      std::filesystem::path(TURNCONV_TEST_DATA) / ".." / ".." / "examples";
  testing::ScratchDir dir("damage");
  dir.Write("turn1.rep", ReadFile(examples / "turn1.rep"));
  // The first turn has to convert, or there would be no game for the refused turn to leave alone.
  // The text passed last is the run's console input; the second turn is given none.
  ASSERT_EQ(testing::RunBinary(dir, {"turn1.rep"}, "160\n").status, 0);
  const std::string turn2 = ReadFile(examples / "turn2.rep");
  const auto row = turn2.begin() + static_cast<std::ptrdiff_t>(turn2.find("Bribel "));
  const int line = 1 + static_cast<int>(std::count(turn2.begin(), row, '\n'));
  dir.Write("turn2.rep", Fold(turn2, line, "25.28", 0));
  // Taken after the folded report is written, so the test's own file is in both snapshots and any
  // difference comes from the refused run.
  const auto before = Files(dir);

  const auto refused = testing::RunBinary(dir, {"turn2.rep"});
  EXPECT_EQ(refused.status, 1);
  // The message must name the line after the folded row and quote that line's text, which is the
  // part behind the break.
  EXPECT_NE(refused.console.find("looks damaged at line " + std::to_string(line + 1) +
                                 " (\"25.28     0.92  Cargo\")"),
            std::string::npos)
      << refused.console;
  EXPECT_EQ(Files(dir), before);
}

// A report whose every blank became a no-break space converts as the
// report itself, and says how it was read.
TEST(ReportDamageTest, NoBreakSpacesAreReadAsTheReportsBlanks) {
  const std::filesystem::path examples =
      std::filesystem::path(TURNCONV_TEST_DATA) / ".." / ".." / "examples";
  const std::string turn1 = ReadFile(examples / "turn1.rep");
  const std::string turn2 = ReadFile(examples / "turn2.rep");
  // The first turn is converted only for its map, the one file of that run that the later runs
  // start from.
  auto first = testing::RunInMemory({{"turn1.rep", turn1}}, {"turn1.rep"}, "160\n");
  ASSERT_EQ(first.status, 0);
  std::string spaced;
  // Unlike the repair test above, this changes every blank in the file, wherever it stands.
  for (char c : turn2) spaced += c == ' ' ? std::string("\xC2\xA0") : std::string(1, c);
  const std::map<std::string, std::string> game = {{"Kestrel4.map", first.File("Kestrel4.map")}};
  // Both runs start from the same map and differ only in the bytes of turn2.rep, so any difference
  // in their output comes from how the report was read.
  auto with = game;
  with["turn2.rep"] = turn2;
  auto intact = testing::RunInMemory(with, {"turn2.rep"});
  with["turn2.rep"] = spaced;
  auto read = testing::RunInMemory(with, {"turn2.rep"});
  EXPECT_EQ(read.status, 0) << read.console;
  EXPECT_NE(read.console.find("no-break spaces for its blanks"), std::string::npos) << read.console;
  // Comparing inside EXPECT_TRUE keeps a failure from printing two whole files.
  EXPECT_TRUE(read.File("Kestrel4.map") == intact.File("Kestrel4.map"));
  EXPECT_TRUE(read.File("Velth024.rep") == intact.File("Velth024.rep"));
  // Forced, the report is read as it stands.
  const auto forced = testing::RunInMemory(with, {"--force", "turn2.rep"});
  // `with` still holds the report with no-break spaces. Only the missing notice is checked here,
  // not the status or the files of the forced run.
  EXPECT_EQ(forced.console.find("no-break spaces for its blanks"), std::string::npos);
}

}  // namespace
}  // namespace turnconv
