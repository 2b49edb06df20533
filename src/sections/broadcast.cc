// The global messages, or the player's orders, copied as they stand.
#include "sections/report_tables.h"
#include "sections/section_context.h"
#include "sections/sections.h"
#include "text/words.h"

namespace turnconv {

std::size_t ConvertBroadcast(const SectionContext& section, std::size_t start) {
  ReportReader report(section.source, start);
  section.progress.Say("Broadcast message ");
  std::string_view line;
  if (report.SeekKey(kMessagesKey, &line) || report.SeekKey(kOrdersKey, &line)) {
    section.target.WriteLine("\t\t\tBroadcast Message");
    section.target.WriteLine("");
    section.target.WriteLine(line);
    // One blank line under the key line is dropped, a second one is kept.
    line = report.ReadLine();
    if (StripControls(line).empty()) line = report.ReadLine();
    while (true) {
      section.target.WriteLine(line);
      if (report.AtEndOfReport()) break;
      line = report.ReadLine();
      section.progress.Say(".");
      if (StripControls(line) == kPlayerStatusKey) break;
    }
  }
  section.progress.SayLine();
  return report.Position();
}

}  // namespace turnconv
