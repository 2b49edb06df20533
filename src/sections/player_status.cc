// The vote block and the status table of players.
#include <string>

#include "sections/run.h"
#include "sections/sections.h"
#include "text/numbers.h"
#include "text/words.h"

namespace turnconv {

namespace {

// The player's own row and vote, from the four lines under the "D W S C"
// column line of the player-status block.
void WriteOwnStatus(Run& run) {
  const WordList a = SplitWords(run.source.ReadLine());
  std::string row = run.own_race_name;
  for (int k = 2; k <= 5; ++k) {
    row += ' ';
    row += a[k];
  }
  row += ' ';
  const std::string_view line_b = run.source.ReadLine();
  const WordList c = SplitWords(run.source.ReadLine());
  // The vote: the P figure in thousands.
  const Real6 vote = Real6::FromExtended(TextToReal(c[2]).ToExtended() / 1000);
  row += c[2];
  row += ' ';
  const WordList d = SplitWords(run.source.ReadLine());
  row += d[2];
  row += ' ';
  row += SplitWords(line_b)[2];
  row += " - ";
  const std::string vote_text = RealToText(vote, 1, 2);
  row += vote_text;

  run.WriteLine("\t\tYour vote:");
  run.WriteLine("");
  run.WriteLine("R   V");
  run.WriteLine(run.own_race_name + " " + vote_text);
  run.WriteLine("");
  run.WriteLine("\t\tStatus of Players (total 100 votes)");
  run.WriteLine("");
  run.WriteLine("N \tD   W   S   C   P   I   #   R");
  run.WriteLine(row);
  run.Say(".");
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

void ConvertPlayerStatus(Run& run) {
  run.Say("Players status ");
  run.source.Rewind();
  std::string_view line;
  if (!run.source.SeekKey("PlayerStatus", &line)) FatalStop(103);
  if (!run.source.SeekKey("DWSC", &line)) FatalStop(103);
  WriteOwnStatus(run);

  run.source.Rewind();
  if (run.source.SeekKey("IntelligenceInformation", &line)) {
    if (!run.source.SeekKey("RaceDWSCRTurn", &line)) FatalStop(103);
    // The first line under the column line is a row even when it is empty;
    // an empty one is the whole table, so the lines of whatever section
    // follows are never taken for races.
    line = run.source.ReadLine();
    while (true) {
      run.WriteLine(RaceRow(SplitWords(line)));
      run.Say(".");
      if (line.empty()) break;
      line = run.source.ReadLine();
      if (line.empty()) break;
    }
  }
  run.WriteLine("Unidentyfied  0 0 0 0 0 0 0 War 0");
  run.WriteLine("");
  run.SayLine(".");
}

}  // namespace turnconv
