// Bombings: the table of bombed planets, with planet numbers and the
// figures in the target's column order.
#include <string>
#include <string_view>

#include "sections/run.h"
#include "base/stop.h"
#include "sections/sections.h"
#include "text/numbers.h"
#include "text/words.h"
#include "sections/planet_lookups.h"

namespace turnconv {
namespace {

/// Source columns O N P I $ M C P become W O # N P I P $ M C A; the source
/// has no W column, and A repeats I.
std::string BombingLine(int planet, const WordList& words) {
  std::string out = "Unidentyfied ";
  out += words[1];
  out += ' ';
  out += IntToText(planet);
  out += ' ';
  for (int k : {2, 3, 4, 8, 5, 6, 7, 4}) {
    out += words[k];
    out += " ";
  }
  out += "Wiped";
  return out;
}

}  // namespace

void ConvertBombings(Run& run) {
  std::string_view line;
  if (!run.source.SeekKey("Bombings", &line)) return;
  run.Say("Bombings ");
  run.WriteLine("\t\tBombings");
  run.WriteLine("");
  if (!run.source.SeekKey("ONPI$MCP", &line)) FatalStop(42);
  run.WriteLine("W O # N P I P $ M C A");
  line = run.source.ReadLine();
  // An empty line right after the column titles is an empty table: it names
  // no planet, and looking up the empty name would either stop the run or
  // pick some planet this report does not show.
  while (!line.empty()) {
    const WordList words = SplitWords(line);
    const int planet = PlanetNamed(run.catalogue, words[2]);
    run.WriteLine(BombingLine(planet, words));
    line = run.source.ReadLine();
    run.Say(".");
  }
  run.WriteLine("");
  run.SayLine();
}

}  // namespace turnconv
