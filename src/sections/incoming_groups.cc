// Incoming groups: the table of groups heading for the player's planets,
// kept as it is except that both planet names are written in full.
#include <string>
#include <string_view>

#include "sections/run.h"
#include "base/stop.h"
#include "sections/sections.h"
#include "text/words.h"

namespace turnconv {

void ConvertIncomingGroups(Run& run) {
  std::string_view line;
  // Searched on from the end of the bombings table; the planets section
  // after this one reads from the start, so the report is rewound either way.
  if (run.source.SeekKey("IncomingGroups", &line)) {
    run.WriteLine(line);
    run.Say("Incoming groups ");
    run.WriteLine("");
    if (!run.source.SeekKey("ODRSM", &line)) FatalStop(106);
    run.WriteLine(line);
    do {
      line = run.source.ReadLine();
      if (line.empty()) {
        run.WriteLine("");  // the table's closing line
      } else {
        const WordList words = SplitWords(line);
        std::string out(run.catalogue.CompletePlanetName(words[1]));
        out += " ";
        out += run.catalogue.CompletePlanetName(words[2]);
        for (int k = 3; k <= 5; ++k) {
          out += " ";
          out += words[k];
        }
        run.WriteLine(out);
      }
      run.Say(".");
    } while (!line.empty());
    run.SayLine();
  }
  run.source.Rewind();
}

}  // namespace turnconv
