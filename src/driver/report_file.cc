#include "driver/report_file.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "sections/report_damage.h"
#include "sections/report_tables.h"
#include "text/mail.h"
#include "text/report_repair.h"
#include "text/words.h"

namespace turnconv {

namespace {

// The converter reads no line past this length.
constexpr std::size_t kLongestLine = 255;
constexpr char kEndOfReport = '\x1A';

// A header line of the file: where its line begins and what it names.
struct HeaderAt {
  std::size_t start = 0;
  std::string line;
  std::string key;  // game, turn and race: another key is another report
};

std::string_view LineAt(std::string_view bytes, std::size_t start) {
  const std::size_t end = bytes.find_first_of("\r\n\x1A", start);
  std::string_view line = bytes.substr(start, end == std::string_view::npos ? end : end - start);
  return line.substr(0, kLongestLine);
}

// The first header line at or after `*search`, found by its first word: a
// report holds "Nebrix" on few lines, and only those are cut into words.
// Where its line begins, and its words in `words`; `*search` moves past it.
// None where no line is one.
std::optional<std::size_t> NextHeaderLine(std::string_view bytes, std::size_t* search,
                                          WordList* words) {
  constexpr std::string_view kFirstWord = "Nebrix";
  for (std::size_t at = bytes.find(kFirstWord, *search); at != std::string_view::npos;
       at = bytes.find(kFirstWord, at + kFirstWord.size())) {
    std::size_t start = at;
    while (start > 0 && (bytes[start - 1] == ' ' || bytes[start - 1] == '\t')) --start;
    if (start > 0 && bytes[start - 1] != '\n' && bytes[start - 1] != '\r' &&
        bytes[start - 1] != kEndOfReport)
      continue;
    *words = SplitWords(LineAt(bytes, start));
    if (!IsHeaderLine(*words)) continue;
    *search = at + kFirstWord.size();
    return start;
  }
  *search = bytes.size();
  return std::nullopt;
}

// Every header line of the file.
std::vector<HeaderAt> HeaderLines(std::string_view bytes) {
  std::vector<HeaderAt> found;
  WordList words;
  std::size_t search = 0;
  while (const std::optional<std::size_t> start = NextHeaderLine(bytes, &search, &words)) {
    HeaderAt header;
    header.start = *start;
    header.line = std::string(LineAt(bytes, *start));
    header.key = std::string(words[kHeaderGame]) + ' ' + std::string(words[kHeaderTurn]) + ' ' +
                 std::string(words[kHeaderRace]);
    found.push_back(std::move(header));
  }
  return found;
}

bool HoldsAReport(std::string_view bytes) {
  WordList words;
  std::size_t search = 0;
  return NextHeaderLine(bytes, &search, &words).has_value();
}

// True when the line before the one at `start` holds nothing but blanks.
bool FollowsAnEmptyLine(std::string_view bytes, std::size_t start) {
  std::size_t end = start;
  if (end > 0 && bytes[end - 1] == '\n') --end;
  if (end > 0 && bytes[end - 1] == '\r') --end;
  if (end == start) return false;
  std::size_t begin = end;
  while (begin > 0 && bytes[begin - 1] != '\n' && bytes[begin - 1] != '\r') --begin;
  for (std::size_t i = begin; i < end; ++i)
    if (bytes[i] != ' ' && bytes[i] != '\t') return false;
  return true;
}

// A later header line begins a report of its own where it names another
// game, turn or race than the report before, and stands where a report
// begins: after the end-of-report character, or after an empty line. A
// header line quoted inside a message of the report stays in it.
std::vector<std::size_t> ReportStarts(std::string_view bytes, const std::vector<HeaderAt>& headers,
                                      std::vector<const HeaderAt*>* first_lines) {
  std::vector<std::size_t> starts = {0};
  if (headers.empty()) return starts;
  first_lines->push_back(&headers[0]);
  for (std::size_t k = 1; k < headers.size(); ++k) {
    const HeaderAt& header = headers[k];
    if (header.key == first_lines->back()->key) continue;
    const std::size_t from = first_lines->back()->start;
    const std::size_t end_mark = bytes.substr(from, header.start - from).rfind(kEndOfReport);
    std::size_t cut = header.start;
    if (end_mark != std::string_view::npos)
      cut = from + end_mark + 1;
    else if (!FollowsAnEmptyLine(bytes, header.start))
      continue;
    starts.push_back(cut);
    first_lines->push_back(&header);
  }
  return starts;
}

std::size_t LineNumberAt(std::string_view bytes, std::size_t offset) {
  std::size_t lines = 1;
  for (std::size_t i = 0; i < offset; ++i)
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == offset || bytes[i + 1] != '\n')))
      ++lines;
  return lines;
}

FileBytes Within(const FileBytes& file, std::string_view part) {
  FileBytes piece;
  piece.bytes = part;
  piece.owner = file.owner;
  return piece;
}

// The reports of one text that holds them as the game wrote them, one
// after the other: each gets the `reading`, `label_start` and its place.
void TakeReports(const FileBytes& text, const std::string& reading, const std::string& label_start,
                 const std::string& place_start, FileReports* found) {
  const std::vector<HeaderAt> headers = HeaderLines(text.bytes);
  std::vector<const HeaderAt*> first_lines;
  const std::vector<std::size_t> starts = ReportStarts(text.bytes, headers, &first_lines);
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : text.bytes.size();
    ReportInFile report;
    report.report = Within(text, text.bytes.substr(starts[k], end - starts[k]));
    report.reading = reading;
    report.label = label_start;
    if (starts.size() > 1)
      report.label += (label_start.empty() ? "" : ", ") + std::string("report ") +
                      std::to_string(k + 1) + " of " + std::to_string(starts.size());
    if (k < first_lines.size()) {
      report.header = first_lines[k]->line;
      report.place = place_start.empty()
                         ? "line " + std::to_string(LineNumberAt(text.bytes, first_lines[k]->start))
                         : place_start;
    }
    found->reports.push_back(std::move(report));
  }
}

// A report an editor saved in another form is read as the game wrote it.
bool Repair(const std::string& name, FileBytes* report, std::string* reading, FileReports* found) {
  std::string repaired;
  const ReportRepair repair = RepairReport(report->bytes, &repaired);
  switch (repair.outcome) {
    case ReportRepair::Outcome::kIntact:
      return true;
    case ReportRepair::Outcome::kRefused:
      found->refusal =
          "The report " + name + " cannot be read: " + repair.what + ". Nothing was written.";
      return false;
    case ReportRepair::Outcome::kRepaired:
      *reading +=
          (reading->empty() ? "as the game wrote it: it was saved with " : ", saved with ") +
          repair.what;
      *report = FileBytes::Owning(std::move(repaired));
      return true;
  }
  return true;
}

std::string Quoted(const std::string& text) {
  std::string quoted;
  for (char c : text.substr(0, 60)) quoted += static_cast<unsigned char>(c) < 32 ? ' ' : c;
  return "\"" + quoted + (text.size() > 60 ? "...\"" : "\"");
}

// No-break spaces for the report's blanks (a web page turned into text)
// read as blanks where the report with blanks is whole, as the conversion
// reads them: a folder's run and the console's check then find its header
// line too. Only a report with such a byte is searched for damage here.
void ReadNoBreakSpaces(FileBytes* report, std::string* reading) {
  const std::string_view bytes = report->bytes;
  // 0xA0 ends a no-break space in every form, 0xAF the narrow one.
  if (bytes.find('\xA0') == std::string_view::npos && bytes.find('\xAF') == std::string_view::npos)
    return;
  const SourceReport source(bytes, nullptr);
  const std::optional<ReportDamage> damage = FindReportDamage(source);
  if (!damage || !damage->no_break_spaces) return;
  std::string repaired = RepairNoBreakSpaces(source);
  if (FindReportDamage(SourceReport(repaired, nullptr))) return;
  *reading += (reading->empty() ? "as the game wrote it: it was saved with " : ", and with ") +
              std::string(
                  "no-break spaces for its blanks, as a mail program that turns a web "
                  "page into text leaves them");
  *report = FileBytes::Owning(std::move(repaired));
}

bool ReadAsMail(const std::string& name, const FileBytes& file, FileReports* found) {
  const MailReading mail = ReadMail(file.bytes, HoldsAReport);
  if (mail.form == MailReading::Form::kNoMail) return false;
  const bool mailbox = mail.form == MailReading::Form::kMailbox;
  found->container = mailbox ? "mailbox" : "mail message";
  if (mail.reports.empty()) {
    if (!mail.problem.empty()) {
      found->refusal = "The report in the " + found->container + " " + name +
                       " cannot be read: " + mail.problem + ". Nothing was written.";
      return true;
    }
    found->what =
        std::string(mailbox ? "a mailbox" : "a mail message") + " that holds no Trevalor report";
    return true;
  }
  for (const auto& [number, subject] : mail.passed_over)
    found->passed_over.push_back("message " + std::to_string(number) +
                                 (subject.empty() ? "" : " (" + Quoted(subject) + ")"));
  for (const MailReport& part : mail.reports) {
    std::string label;
    if (mailbox)
      label = "message " + std::to_string(part.message) +
              (part.subject.empty() ? "" : " (" + Quoted(part.subject) + ")");
    std::string reading = std::string("as a ") + (mailbox ? "mailbox: " : "mail message: ") +
                          "the report in " + (label.empty() ? "" : label + ", ") + part.where;
    const std::string place = (label.empty() ? "" : label + ", ") + part.where;
    if (!mailbox && mail.reports.size() > 1) label = part.where;
    FileBytes report = FileBytes::Owning(part.bytes);
    if (!Repair(name, &report, &reading, found)) return true;
    ReadNoBreakSpaces(&report, &reading);
    TakeReports(report, reading, label, place, found);
  }
  return true;
}

// Quoted-printable's own shape: lines of at most 76 characters, some of
// them ending in a soft line break.
bool FoldedAsQuotedPrintable(std::string_view text) {
  bool soft_break = false;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.size() > 76) return false;
    if (line.ends_with('=') && end < text.size()) soft_break = true;
    at = end + 1;
  }
  return soft_break;
}

// A body saved without its mail headers, in a transfer encoding: decoded
// where that gives an intact report. False when the file is kept as it is.
bool ReadBareEncoding(const std::string& name, FileBytes* file, std::string* reading, bool force,
                      FileReports* found) {
  const BareEncoding encoding = LooksEncoded(file->bytes);
  if (encoding == BareEncoding::kNone) return false;
  // An intact report with an equals sign in it is no mail body, unless
  // it has the body's own shape: soft line breaks, and no line longer than
  // the encoding writes, where every report has longer ones.
  const bool holds_report = HoldsAReport(file->bytes);
  if (holds_report &&
      !(encoding == BareEncoding::kQuotedPrintable && FoldedAsQuotedPrintable(file->bytes)) &&
      !FindReportDamage(file->bytes))
    return false;
  const char* form = encoding == BareEncoding::kBase64 ? "base64" : "quoted-printable";
  std::optional<std::string> decoded = encoding == BareEncoding::kBase64
                                           ? DecodeBase64(file->bytes)
                                           : DecodeQuotedPrintable(file->bytes);
  if (decoded) {
    std::string repaired;
    const ReportRepair repair = RepairReport(*decoded, &repaired);
    if (repair.outcome == ReportRepair::Outcome::kRepaired) *decoded = std::move(repaired);
    const bool decoded_report =
        repair.outcome != ReportRepair::Outcome::kRefused && HoldsAReport(*decoded);
    if (decoded_report && !FindReportDamage(*decoded)) {
      *reading = std::string("as ") + form +
                 " text saved without its mail headers: the report decoded from it";
      *file = FileBytes::Owning(std::move(*decoded));
      return false;
    }
    // Neither it nor what it stands for is a report: the search for the
    // header line says what it is.
    if (!decoded_report && !holds_report) return false;
  } else if (!holds_report) {
    return false;
  }
  if (force) return false;
  found->refusal = "The file " + name + " looks like a " + form +
                   " mail body saved without its headers, and decoding it gives no intact "
                   "report. Save the whole message from the mail program (or the attached "
                   "report as a file) and convert that. Nothing was written; to convert it as "
                   "it is, add --force.";
  return true;
}

}  // namespace

FileReports ReportsInFile(const std::string& name, const FileBytes& file, bool force) {
  FileReports found;
  if (ReadAsMail(name, file, &found)) return found;
  FileBytes report = file;
  std::string reading;
  if (!Repair(name, &report, &reading, &found)) return found;
  if (ReadBareEncoding(name, &report, &reading, force, &found)) return found;
  if (!force) ReadNoBreakSpaces(&report, &reading);
  TakeReports(report, reading, "", "", &found);
  return found;
}

std::string SeveralReportsMessage(const std::string& name, const FileReports& found) {
  std::string list;
  for (std::size_t k = 0; k < found.reports.size(); ++k) {
    const ReportInFile& report = found.reports[k];
    list += (k == 0                          ? ""
             : k + 1 == found.reports.size() ? " and "
                                             : ", ") +
            report.place + " (" + Quoted(report.header) + ")";
  }
  return "The " + found.container + " " + name + " holds " + std::to_string(found.reports.size()) +
         " reports: " + list + ". To convert each as a report of its own: turnconv --all " + name +
         ". Nothing was written.";
}

}  // namespace turnconv
