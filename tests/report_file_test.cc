// What a file named as a report holds: the plain report itself, untouched;
// several reports one after the other, told apart at their header lines;
// a mail body saved without its headers, decoded only into an intact
// report.
#include "driver/report_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "test_support.h"

namespace turnconv {
namespace {

using testing::Example;

FileBytes Bytes(const std::string& text) {
  auto owned = std::make_shared<std::string>(text);
  FileBytes file;
  file.bytes = *owned;
  file.owner = owned;
  return file;
}

TEST(ReportFileTest, APlainReportIsTheFileItself) {
  const FileBytes file = Bytes(Example("turn2.rep"));
  const FileReports found = ReportsInFile("turn2.rep", file, false);
  ASSERT_EQ(found.reports.size(), 1u);
  EXPECT_EQ(found.reports[0].report.bytes.data(), file.bytes.data());  // not even copied
  EXPECT_EQ(found.reports[0].report.bytes.size(), file.bytes.size());
  EXPECT_EQ(found.reports[0].reading, "");
  EXPECT_EQ(found.refusal, "");
}

TEST(ReportFileTest, ReportsOneAfterTheOtherAreToldApart) {
  const std::string turn1 = Example("turn1.rep");
  const std::string turn2 = Example("turn2.rep");
  const struct {
    const char* name;
    std::string file;
    std::size_t second_starts;  // where the second report begins, or 0 for one report
  } cases[] = {
      {"after an empty line", turn1 + turn2, turn1.size()},
      {"after the end-of-report character", turn1 + "\x1a" + "From: server\r\n" + turn2,
       turn1.size() + 1},
      // A player's message that quotes another turn's header line stays in
      // its report.
      {"a header line inside a message",
       turn1.substr(0, turn1.find("\r\n") + 2) + "Quarrl: remember\r\n" +
           turn2.substr(0, turn2.find("\r\n") + 2) + turn1.substr(turn1.find("\r\n") + 2),
       0},
      {"the same turn twice", turn2 + turn2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FileReports found = ReportsInFile("both.rep", Bytes(c.file), false);
    if (c.second_starts == 0) {
      EXPECT_EQ(found.reports.size(), 1u);
      continue;
    }
    ASSERT_EQ(found.reports.size(), 2u);
    EXPECT_EQ(found.reports[0].report.bytes, std::string_view(c.file).substr(0, c.second_starts));
    EXPECT_EQ(found.reports[1].report.bytes, std::string_view(c.file).substr(c.second_starts));
    EXPECT_EQ(found.reports[1].label, "report 2 of 2");
  }
  const FileReports found = ReportsInFile("both.rep", Bytes(turn1 + turn2), false);
  EXPECT_EQ(SeveralReportsMessage("both.rep", found),
            "The file both.rep holds 2 reports: line 1 (\"Nebrix Trevalor Kestrel4 Turn 23 "
            "Report Velthari\") and line 398 (\"Nebrix Trevalor Kestrel4 Turn 24 Report "
            "Velthari\"). To convert each as a report of its own: turnconv --all both.rep. "
            "Nothing was written.");
}

std::string QuotedPrintable(const std::string& report) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::size_t column = 0;
  for (char c : report) {
    const unsigned char byte = static_cast<unsigned char>(c);
    std::string piece(1, c);
    if (c == '\r' || c == '\n' || c == '=' || byte >= 127 || byte == 26)
      piece = std::string("=") + kHex[byte >> 4] + kHex[byte & 15];
    if (column + piece.size() > 75) {
      out += "=\r\n";
      column = 0;
    }
    out += piece;
    column += piece.size();
  }
  return out;
}

TEST(ReportFileTest, ABareMailBodyIsDecodedOnlyIntoAnIntactReport) {
  const std::string report = Example("turn2.rep");
  const FileReports decoded = ReportsInFile("t.txt", Bytes(QuotedPrintable(report)), false);
  ASSERT_EQ(decoded.reports.size(), 1u);
  EXPECT_TRUE(decoded.reports[0].report.bytes == report);
  EXPECT_NE(decoded.reports[0].reading.find("quoted-printable"), std::string::npos);

  // A body whose report is damaged (a row folded in it) is refused, and
  // converted as it stands with --force.
  std::string damaged = report;
  damaged.insert(damaged.find("    92.20    71.67"), "\r\n");
  const FileBytes body = Bytes(QuotedPrintable(damaged));
  const FileReports refused = ReportsInFile("t.txt", body, false);
  EXPECT_NE(refused.refusal.find("looks like a quoted-printable mail body"), std::string::npos)
      << refused.refusal;
  const FileReports forced = ReportsInFile("t.txt", body, true);
  ASSERT_EQ(forced.reports.size(), 1u);
  EXPECT_TRUE(forced.reports[0].report.bytes == body.bytes);
}

// A report whose blanks a web page made no-break spaces has no header line
// until they are read as blanks: a folder's run finds it as a single run
// converts it.
TEST(ReportFileTest, NoBreakSpacesAreReadAsTheBlanksTheyStandFor) {
  const std::string report = Example("turn2.rep");
  std::string web = report;
  for (char& c : web)
    if (c == ' ') c = '\xA0';
  const FileReports found = ReportsInFile("t.txt", Bytes(web), false);
  ASSERT_EQ(found.reports.size(), 1u);
  EXPECT_TRUE(found.reports[0].report.bytes == report);
  EXPECT_NE(found.reports[0].reading.find("no-break spaces"), std::string::npos);
  // As it stands with --force, as a single run converts it.
  EXPECT_TRUE(ReportsInFile("t.txt", Bytes(web), true).reports[0].report.bytes == web);
}

TEST(ReportFileTest, MailWithoutAReportSaysSo) {
  const FileReports found = ReportsInFile(
      "note.eml", Bytes("MIME-Version: 1.0\r\nSubject: hello\r\n\r\nNo report in here.\r\n"),
      false);
  EXPECT_TRUE(found.reports.empty());
  EXPECT_EQ(found.what, "a mail message that holds no Trevalor report");
}

}  // namespace
}  // namespace turnconv
