// Other groups: every other race's group table, with drive, shield and
// cargo columns rebuilt from what the source report shows of each group.
#include <string>
#include <string_view>

#include "driver/run.h"
#include "driver/stop.h"
#include "sections/group_columns.h"
#include "sections/sections.h"
#include "text/line_buffer.h"
#include "text/numbers.h"
#include "text/words.h"

namespace turnconv {
namespace {

void AppendOtherGroup(const WordList& words, std::string* out) {
  const GroupColumns columns = RebuildGroupColumns(
      TextToReal(words[3]), TextToInt(words[4]), TextToReal(words[6]), TextToReal(words[7]));
  LineBuffer line;
  line.Put(words[1]);
  line.Put(' ');
  line.Put(words[2]);
  line.Put(' ');
  line.PutReal(columns.drive);
  line.Put(' ');
  line.Put(words[5]);
  line.Put(' ');
  line.PutReal(columns.shield);
  PutCargoColumns(columns, &line);
  line.Put(words[8]);
  line.Put(" 0 ");
  line.Put(words[7]);
  line.AppendTo(out);
}

}  // namespace

void ConvertOtherGroups(Run& run) {
  run.Say("Other groups ");
  std::string_view line;
  // Searched on from the end of the player's own groups; the last, failed
  // search leaves the report rewound.
  while (run.source.SeekTail("Groups", false, &line)) {
    const WordList title = SplitWords(line);
    if (title[1] == "Incoming") continue;
    if (!run.source.SeekKey("#NVAWS", &line)) FatalStop(108);
    std::string heading = "\t\t";
    heading += title[1];
    heading += " ";
    heading += title[2];
    run.WriteLine(heading);
    run.WriteLine("");
    run.WriteLine("#  T \t    D  W  S  C\tT\tQ  D\tP\t  M");
    run.ConvertRows(
        [](std::string_view group_line, std::string* out) {
          AppendOtherGroup(SplitWords(group_line), out);
        },
        '.');
    run.WriteLine("");
  }
  run.SayLine();
}

}  // namespace turnconv
