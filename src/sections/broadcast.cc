// The global messages, or the player's orders, copied as they stand.
#include "sections/section_context.h"
#include "sections/sections.h"
#include "text/words.h"

namespace turnconv {

void ConvertBroadcast(const SectionContext& section) {
  section.progress.Say("Broadcast message ");
  std::string_view line;
  if (section.source.SeekKey("GLOBALMessages", &line) || section.source.SeekKey("YourOrders", &line)) {
    section.target.WriteLine("\t\t\tBroadcast Message");
    section.target.WriteLine("");
    section.target.WriteLine(line);
    // One blank line under the key line is dropped, a second one is kept.
    line = section.source.ReadLine();
    if (StripControls(line).empty()) line = section.source.ReadLine();
    while (true) {
      section.target.WriteLine(line);
      if (section.source.AtEndOfReport()) break;
      line = section.source.ReadLine();
      section.progress.Say(".");
      if (StripControls(line) == "PlayerStatus") break;
    }
  }
  section.progress.SayLine();
}

}  // namespace turnconv
