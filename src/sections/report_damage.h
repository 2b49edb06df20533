// Damage that a mail program, an editor or a cut download leaves in a
// report: folded, cut or quoted lines, found from the tables' own shapes
// before anything is converted.
#ifndef TURNCONV_SECTIONS_REPORT_DAMAGE_H_
#define TURNCONV_SECTIONS_REPORT_DAMAGE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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
};

/// Looks through a whole report, line by line as the sections read it, for
/// folded, cut or quoted lines. Nothing for an intact report.
std::optional<ReportDamage> FindReportDamage(const SourceReport& report);

/// The same for a report's bytes as read, line ends included.
std::optional<ReportDamage> FindReportDamage(std::string_view report);

}  // namespace turnconv

#endif  // TURNCONV_SECTIONS_REPORT_DAMAGE_H_
