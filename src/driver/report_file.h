// What a file named as a report holds: the reports in it as the game wrote
// them, whether it is the report itself, a form an editor saved it in, a
// mail message or mailbox, a mail body saved without its headers, or
// several reports one after the other. One route for the single run, a
// folder of reports and the page.
#ifndef TURNCONV_DRIVER_REPORT_FILE_H_
#define TURNCONV_DRIVER_REPORT_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "driver/workspace.h"

namespace turnconv {

/// One report of a file.
struct ReportInFile {
  FileBytes report;
  /// How it was read, after "Reading <file> ": "as a mail message: the
  /// report in its quoted-printable text part"; empty where the file is the
  /// report as the game wrote it.
  std::string reading;
  /// Which of the file's reports it is, for a batch's lines ("message 2,
  /// \"Turn 24\"", "report 2 of 2"); empty where the file holds one.
  std::string label;
  /// Its header line as the report holds it, and where in the file: the
  /// line's number for a plain file, else the label.
  std::string header;
  std::string place;
};

/// Every report of a file.
struct FileReports {
  /// At least one, unless the file is mail without a report; a file that
  /// is no report at all gives itself, for the header search to explain.
  std::vector<ReportInFile> reports;
  /// Why the file cannot be read, as a whole message; empty where it can.
  std::string refusal;
  /// For mail without a report: what the file is ("a mail message that
  /// holds no Trevalor report").
  std::string what;
  /// Messages of a mailbox that hold no report, each as a phrase
  /// ("message 3 (\"Re: our border\")").
  std::vector<std::string> passed_over;
  /// What holds the reports, for a message about several: "file",
  /// "mail message" or "mailbox".
  std::string container = "file";
};

/// The reports of the file `name` with the bytes `file`. A body that looks
/// quoted-printable or base64 is taken decoded only where that gives an
/// intact report; else it is refused unless `force`, which converts it as
/// it stands.
FileReports ReportsInFile(const std::string& name, const FileBytes& file, bool force);

/// The refusal for a single run over a file of several reports.
std::string SeveralReportsMessage(const std::string& name, const FileReports& found);

}  // namespace turnconv

#endif  // TURNCONV_DRIVER_REPORT_FILE_H_
