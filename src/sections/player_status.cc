// The vote block and the status table of players.
#include <string>

#include "base/stop.h"
#include "sections/report_tables.h"
#include "sections/section_context.h"
#include "sections/sections.h"
#include "text/numbers.h"
#include "text/two_decimals.h"
#include "text/words.h"

namespace turnconv {

namespace {

// The player's own row and vote, from the four lines under the "D W S C"
// column line of the player-status block.
void WriteOwnStatus(const SectionContext& section, ReportReader& report) {
  const WordList a = SplitWords(report.ReadLine());
  std::string row = section.header.own_race_name;
  for (int k = 2; k <= 5; ++k) {
    row += ' ';
    row += a[k];
  }
  row += ' ';
  const std::string_view line_b = report.ReadLine();
  const WordList c = SplitWords(report.ReadLine());
  // The vote: the P figure in thousands.
  const Real6 vote = Real6::FromExtended(TextToReal(c[2]).ToExtended() / 1000);
  row += c[2];
  row += ' ';
  const WordList d = SplitWords(report.ReadLine());
  row += d[2];
  row += ' ';
  row += SplitWords(line_b)[2];
  row += " - ";
  const std::string vote_text = TwoDecimalText(vote);
  row += vote_text;

  section.target.WriteLine("\t\tYour vote:");
  section.target.WriteLine("");
  section.target.WriteLine("R   V");
  section.target.WriteLine(section.header.own_race_name + " " + vote_text);
  section.target.WriteLine("");
  section.target.WriteLine("\t\tStatus of Players (total 100 votes)");
  section.target.WriteLine("");
  section.target.WriteLine("N \tD   W   S   C   P   I   #   R");
  section.target.WriteLine(row);
  section.progress.Say(".");
}

std::string RaceRow(const WordList& w) {
  std::string row(w[1]);
  row += '\t';
  for (int k = 2; k <= 5; ++k) {
    row += w[k];
    row += ' ';
  }
  row += "0 0 0 ";
  row += w[6];
  row += ' ';
  row += w[7];
  return row;
}

}  // namespace

std::size_t ConvertPlayerStatus(const SectionContext& section, std::size_t start) {
  ReportReader report(section.source, start);
  section.progress.Say("Players status ");
  std::string_view line;
  if (!report.SeekKey(kPlayerStatusKey, &line)) FatalStop(StopCode::kNoPlayerStatus);
  if (!report.SeekKey(kStatusTable.key, &line)) StopWithoutColumns(kStatusTable);
  WriteOwnStatus(section, report);

  report.Rewind();
  if (report.SeekKey("IntelligenceInformation", &line)) {
    if (!report.SeekKey(kRaceTable.key, &line)) StopWithoutColumns(kRaceTable);
    // The first line under the column line is a row even when it is empty;
    // an empty one is the whole table, so the lines of whatever section
    // follows are never taken for races.
    line = report.ReadLine();
    while (true) {
      section.target.WriteLine(RaceRow(SplitWords(line)));
      section.progress.Say(".");
      if (line.empty()) break;
      line = report.ReadLine();
      if (line.empty()) break;
    }
  }
  section.target.WriteLine("Unidentyfied  0 0 0 0 0 0 0 War 0");
  section.target.WriteLine("");
  section.progress.SayLine(".");
  return report.Position();
}

}  // namespace turnconv
