// Damage that a mail program, an editor or a cut download leaves in a
// report, found from the tables' own shapes before anything is converted:
// every table row is checked against its table, so that a row a table does
// not allow never teaches the map a false value.
#ifndef TURNCONV_SECTIONS_REPORT_DAMAGE_H_
#define TURNCONV_SECTIONS_REPORT_DAMAGE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "sections/group_rows.h"
#include "text/source_report.h"

namespace turnconv {

/// The first line that shows a report was damaged.
struct ReportDamage {
  /// Counted from 1, as an editor counts them.
  std::size_t line_number = 0;
  /// The line as the converter reads it (without its line end).
  std::string line;
  /// What is wrong with it, as a clause: "a table line is cut short".
  std::string reason;
  /// The damage is no-break spaces where the report has blanks, which
  /// RepairNoBreakSpaces can undo.
  bool no_break_spaces = false;
};

/// Looks through a whole report, line by line as the sections read it, for
/// folded, cut, quoted or joined lines, and for table rows that their table
/// does not allow. Nothing for an intact report. The other races' group
/// rows it has cut into words are kept in `group_rows`, when given, for the
/// sections that read them.
std::optional<ReportDamage> FindReportDamage(const SourceReport& report,
                                             GroupRows* group_rows = nullptr);

/// The same for a report's bytes as read, line ends included.
std::optional<ReportDamage> FindReportDamage(std::string_view report);

/// The report's bytes with a blank for every no-break space outside the
/// free text of its messages, where a conversion of a web page to text put
/// them for the report's blanks. Whether that gives the report back is for
/// FindReportDamage to tell.
std::string RepairNoBreakSpaces(const SourceReport& report);

}  // namespace turnconv

#endif  // TURNCONV_SECTIONS_REPORT_DAMAGE_H_
