// Routing table: the player's routes, every planet cell written with the
// planet's full name.
#include <string>
#include <string_view>

#include "sections/run.h"
#include "base/stop.h"
#include "sections/sections.h"
#include "text/words.h"

namespace turnconv {

void ConvertRoutingTable(Run& run) {
  std::string_view line;
  // Searched on from the end of the planet tables.
  if (run.source.SeekKey("RoutingTable", &line)) {
    run.Say("Routing table ");
    run.WriteLine("\t\tYour Routes");
    run.WriteLine("");
    run.WriteLine("N  $  M  C  E");
    if (!run.source.SeekKey("N$MCE", &line)) FatalStop(107);
    line = run.source.ReadLine();
    do {
      const WordList words = SplitWords(line);
      std::string out;
      for (int k = 1; k <= 5; ++k) {
        if (k > 1) out += " ";
        // "-" marks a cell without a route.
        out += words[k] == "-" ? std::string_view("-") : run.catalogue.CompletePlanetName(words[k]);
      }
      run.WriteLine(out);
      line = run.source.ReadLine();
      run.Say(".");
    } while (!line.empty());
    run.WriteLine("");
    run.SayLine();
  }
  run.source.Rewind();
}

}  // namespace turnconv
