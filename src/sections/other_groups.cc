// Other groups: every other race's group table, with drive, shield and
// cargo columns rebuilt from what the source report shows of each group.
#include <string>
#include <string_view>

#include "sections/group_columns.h"
#include "sections/group_rows.h"
#include "sections/report_tables.h"
#include "sections/section_context.h"
#include "sections/sections.h"
#include "text/line_buffer.h"
#include "text/numbers.h"
#include "text/words.h"

namespace turnconv {
namespace {

void PutOtherGroup(const GroupRow& row, std::string_view source_line, LineWriter* line) {
  PutRebuiltGroup(row, source_line, line);
  line->Put(" 0 ");
  line->Put(row.Word(source_line, group_word::kMass));
}

/// The rows of one group table; most were read by the ship types section.
class OtherGroupRows : public RowConverter {
 public:
  OtherGroupRows(const GroupRows& rows, std::size_t first_line) : rows_(rows), first_(first_line) {}
  void Convert(std::size_t row, std::string_view source_line, LineWriter* line) const override {
    PutOtherGroup(rows_.At(first_ + row), source_line, line);
  }

 private:
  const GroupRows& rows_;
  std::size_t first_;
};

}  // namespace

std::size_t ConvertOtherGroups(const SectionContext& section, std::size_t start) {
  ReportReader report(section.source, start);
  section.progress.Say("Other groups ");
  std::string_view line;
  // Searched on from where the player's own groups left the report (see
  // kSectionOrder); the last, failed search leaves it rewound.
  while (report.SeekTail("Groups", false, &line)) {
    const WordList title = SplitWords(line);
    if (title[1] == "Incoming") continue;
    if (!report.SeekKey(kRaceGroupTable.key, &line)) StopWithoutColumns(kRaceGroupTable);
    std::string heading = "\t\t";
    heading += title[1];
    heading += " ";
    heading += title[2];
    section.target.WriteLine(heading);
    section.target.WriteLine("");
    section.target.WriteLine("#  T \t    D  W  S  C\tT\tQ  D\tP\t  M");
    // Only rows that no race's ship types took are read here.
    const std::size_t first = report.Position();
    section.group_rows.Read(section.source, first, report.RowsAhead());
    ConvertRows(section, report, OtherGroupRows(section.group_rows, first), '.');
    section.target.WriteLine("");
  }
  section.group_rows.Clear();  // no later section reads them
  section.progress.SayLine();
  return report.Position();
}

}  // namespace turnconv
