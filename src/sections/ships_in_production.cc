// Ships in production: the ships being built on the player's planets, each
// line led by the planet's catalogue number.
#include <string>
#include <string_view>

#include "sections/planet_lookups.h"
#include "sections/report_tables.h"
#include "sections/section_context.h"
#include "sections/sections.h"
#include "text/numbers.h"
#include "text/words.h"

namespace turnconv {

std::size_t ConvertShipsInProduction(const SectionContext& section, std::size_t start) {
  ReportReader report(section.source, start);
  std::string_view line;
  if (report.SeekKey("ShipsinProduction", &line)) {
    section.progress.Say("Prodtable ");
    section.target.WriteLine("\t\tShips In Production");
    section.target.WriteLine("");
    if (!report.SeekKey(kProductionTable.key, &line)) StopWithoutColumns(kProductionTable);
    section.target.WriteLine("# N S C P L M");
    line = report.ReadLine();
    // An empty line right after the column titles is an empty table: it
    // names no planet, so there is nothing to look up and no line to write.
    while (!line.empty()) {
      const WordList words = SplitWords(line);
      std::string out = IntToText(PlanetNamed(section.catalogue, words[1]));
      for (int k = 1; k <= 4; ++k) {
        out += " ";
        out += words[k];
      }
      out += " 0 0";
      section.target.WriteLine(out);
      line = report.ReadLine();
      section.progress.Say(".");
    }
    section.target.WriteLine("");
    section.progress.SayLine();
  }
  report.Rewind();
  return report.Position();
}

}  // namespace turnconv
