// The global messages, or the player's orders, copied as they stand.
#include "sections/run.h"
#include "sections/sections.h"
#include "text/words.h"

namespace turnconv {

void ConvertBroadcast(Run& run) {
  run.Say("Broadcast message ");
  run.source.Rewind();
  std::string_view line;
  if (run.source.SeekKey("GLOBALMessages", &line) || run.source.SeekKey("YourOrders", &line)) {
    run.WriteLine("\t\t\tBroadcast Message");
    run.WriteLine("");
    run.WriteLine(line);
    // One blank line under the key line is dropped, a second one is kept.
    line = run.source.ReadLine();
    if (StripControls(line).empty()) line = run.source.ReadLine();
    while (true) {
      run.WriteLine(line);
      if (run.source.AtEndOfReport()) break;
      line = run.source.ReadLine();
      run.Say(".");
      if (StripControls(line) == "PlayerStatus") break;
    }
  }
  run.SayLine();
}

}  // namespace turnconv
