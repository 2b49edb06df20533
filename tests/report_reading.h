// A report read from its first line, as one section reads it: the tests of
// the searches ask the report and its reader through one name.
#ifndef TURNCONV_TESTS_REPORT_READING_H_
#define TURNCONV_TESTS_REPORT_READING_H_

#include <string>
#include <utility>

#include "text/source_report.h"

namespace turnconv::testing {

struct Reading : SourceReport, ReportReader {
  explicit Reading(std::string text)
      : SourceReport(std::move(text)), ReportReader(static_cast<const SourceReport&>(*this), 0) {}
  using ReportReader::RowsAhead;
  using SourceReport::RowsAhead;
};

}  // namespace turnconv::testing

#endif  // TURNCONV_TESTS_REPORT_READING_H_
