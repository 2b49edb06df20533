// Ships in production: the ships being built on the player's planets, each
// line led by the planet's catalogue number.
#include <string>
#include <string_view>

#include "sections/run.h"
#include "base/stop.h"
#include "sections/sections.h"
#include "text/numbers.h"
#include "text/words.h"
#include "sections/planet_lookups.h"

namespace turnconv {

void ConvertShipsInProduction(Run& run) {
  std::string_view line;
  if (run.source.SeekKey("ShipsinProduction", &line)) {
    run.Say("Prodtable ");
    run.WriteLine("\t\tShips In Production");
    run.WriteLine("");
    if (!run.source.SeekKey("NPCU", &line)) FatalStop(72);
    run.WriteLine("# N S C P L M");
    line = run.source.ReadLine();
    // An empty line right after the column titles is an empty table: it
    // names no planet, so there is nothing to look up and no line to write.
    while (!line.empty()) {
      const WordList words = SplitWords(line);
      std::string out = IntToText(PlanetNamed(run.catalogue, words[1]));
      for (int k = 1; k <= 4; ++k) {
        out += " ";
        out += words[k];
      }
      out += " 0 0";
      run.WriteLine(out);
      line = run.source.ReadLine();
      run.Say(".");
    }
    run.WriteLine("");
    run.SayLine();
  }
  run.source.Rewind();
}

}  // namespace turnconv
