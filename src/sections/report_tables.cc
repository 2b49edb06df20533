/*
 * Recognises a report's structural lines by key, word position or exact width, and throws to end a
 * table's reading.
 */
#include "sections/report_tables.h"

#include "text/source_report.h"

namespace turnconv {

bool ReportTable::IsColumnLine(std::string_view line) const {
  // A table with an empty key matches no line.
  return !key.empty() && SourceReport::MatchesKey(line, key);
}

void StopWithoutColumns(const ReportTable& table) {
  StopRun stop{table.stop};
  stop.columns = table.columns;
  stop.table = table.holds;
  throw stop;
}

bool IsHeaderLine(const WordList& words) { return words[1] == "Nebrix" && words[4] == "Turn"; }

bool IsMapFrameLine(std::string_view line) {
  // One trailing blank makes 73 characters, no frame.
  return line.size() == 72 && line.find_first_not_of('-') == std::string_view::npos;
}

}  // namespace turnconv
