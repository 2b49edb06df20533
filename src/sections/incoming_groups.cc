// Incoming groups: the table of groups heading for the player's planets,
// kept as it is except that both planet names are written in full.
#include <string>
#include <string_view>

#include "sections/report_tables.h"
#include "sections/section_context.h"
#include "sections/sections.h"
#include "text/words.h"

namespace turnconv {

std::size_t ConvertIncomingGroups(const SectionContext& section, std::size_t start) {
  ReportReader report(section.source, start);
  std::string_view line;
  // Searched on from where the bombings section left the report; the
  // report is left rewound either way (see kSectionOrder).
  if (report.SeekKey("IncomingGroups", &line)) {
    section.target.WriteLine(line);
    section.progress.Say("Incoming groups ");
    section.target.WriteLine("");
    if (!report.SeekKey(kIncomingTable.key, &line)) StopWithoutColumns(kIncomingTable);
    section.target.WriteLine(line);
    do {
      line = report.ReadLine();
      if (line.empty()) {
        section.target.WriteLine("");  // the table's closing line
      } else {
        const WordList words = SplitWords(line);
        std::string out(section.catalogue.CompletePlanetName(words[1]));
        out += " ";
        out += section.catalogue.CompletePlanetName(words[2]);
        for (int k = 3; k <= 5; ++k) {
          out += " ";
          out += words[k];
        }
        section.target.WriteLine(out);
      }
      section.progress.Say(".");
    } while (!line.empty());
    section.progress.SayLine();
  }
  report.Rewind();
  return report.Position();
}

}  // namespace turnconv
