// Routing table: the player's routes, every planet cell written with the
// planet's full name.
#include <string>
#include <string_view>

#include "sections/report_tables.h"
#include "sections/section_context.h"
#include "sections/sections.h"
#include "text/words.h"

namespace turnconv {

std::size_t ConvertRoutingTable(const SectionContext& section, std::size_t start) {
  ReportReader report(section.source, start);
  std::string_view line;
  // Searched on from where the planets section left the report, after its
  // tables (see kSectionOrder).
  if (report.SeekKey("RoutingTable", &line)) {
    section.progress.Say("Routing table ");
    section.target.WriteLine("\t\tYour Routes");
    section.target.WriteLine("");
    section.target.WriteLine("N  $  M  C  E");
    if (!report.SeekKey(kRouteTable.key, &line)) StopWithoutColumns(kRouteTable);
    line = report.ReadLine();
    do {
      const WordList words = SplitWords(line);
      std::string out;
      for (int k = 1; k <= 5; ++k) {
        if (k > 1) out += " ";
        // "-" marks a cell without a route.
        out += words[k] == "-" ? std::string_view("-") : section.catalogue.CompletePlanetName(words[k]);
      }
      section.target.WriteLine(out);
      line = report.ReadLine();
      section.progress.Say(".");
    } while (!line.empty());
    section.target.WriteLine("");
    section.progress.SayLine();
  }
  report.Rewind();
  return report.Position();
}

}  // namespace turnconv
