// Reports as the mail delivered them: transfer encodings decoded as mail
// programs decode them, the parts of a message and the messages of a
// mailbox walked, and a report that merely begins with header-like lines
// left as it is. tools/mail_check.py holds whole conversions against the
// bodies that Python's email package decodes.
#include "text/mail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace turnconv {
namespace {

// Holds lines that undoing a mail format would change: one with a leading blank, one that begins
// with "From " and one with a trailing blank. They must come through untouched wherever no such
// format is declared.
const std::string kReport =
    "Nebrix Trevalor Kestrel4 Turn 23 Report Velthari\r\n\r\n"
    " Stuffed line\r\nFrom the border\r\nTavtav  -37.85  -12.65 \r\n";

// Given to ReadMail to tell a report from other contents. It is asked about decoded bytes, so a
// report inside base64 is found too.
bool HoldsNebrix(std::string_view bytes) {
  return bytes.find("Nebrix Trevalor") != std::string_view::npos;
}

TEST(MailTest, QuotedPrintableDecodesAsMailProgramsDo) {
  // An = that starts neither a hex pair nor a line break is kept, as in =G1, but a doubled one
  // becomes a single =, and one at the very end of the text is dropped.
  const struct {
    const char* text;
    const char* decoded;
  } cases[] = {
      {"a=3Db", "a=b"},
      {"ab=\r\ncd", "abcd"},  // soft line breaks, CR LF or LF
      {"ab=\ncd\r\n", "abcd\r\n"},
      {"=41=4a=0D=0A", "AJ\r\n"},  // either case of hex
      {"a==b", "a=b"},
      {"=G1 and =4", "=G1 and =4"},  // no escape: kept
      {"end=", "end"},
      {"tail  \r\nnext", "tail  \r\nnext"},  // blanks before a line end stay
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeQuotedPrintable(c.text), c.decoded) << c.text;
}

TEST(MailTest, Base64DecodesAndPassesOverWhatIsNoLetter) {
  EXPECT_EQ(DecodeBase64("TmVicml4"), "Nebrix");
  EXPECT_EQ(DecodeBase64("TmVi\r\ncml4\r\n"), "Nebrix");
  EXPECT_EQ(DecodeBase64("TmU="), "Ne");
  EXPECT_EQ(DecodeBase64("TmU=TmU="), "Ne");  // the padding ends the data
  // With the star passed over, three letters remain. They hold 18 bits, which is two whole bytes;
  // the two bits left over are dropped.
  EXPECT_EQ(DecodeBase64("Tm*V"), "Ne");
  EXPECT_EQ(DecodeBase64("TmU"), "Ne");  // padding left off
  // A fifth letter brings only 6 bits, less than a byte. The result is no value at all, not the
  // three bytes decoded so far.
  EXPECT_EQ(DecodeBase64("TmViT"), std::nullopt);
}

TEST(MailTest, FlowedTextIsJoinedAndUnstuffed) {
  // A blank before a line end marks a line that goes on in the next. It stays as the gap between
  // words unless delete_space is set: then "-37.8 " and "5" become the one number -37.85. One
  // leading blank is taken off a line, and the signature mark "-- " is not joined although it ends
  // in a blank.
  const struct {
    const char* text;
    bool delete_space;
    const char* joined;
  } cases[] = {
      {"Tavtav -37.85 \r\n-12.65\r\n", false, "Tavtav -37.85 -12.65\r\n"},
      {"Tavtav -37.8 \r\n5 -12.65\r\n", true, "Tavtav -37.85 -12.65\r\n"},
      {"  Stuffed\n From x\nplain\n", false, " Stuffed\nFrom x\nplain\n"},
      {"-- \nsignature\n", false, "-- \nsignature\n"},
      {">quoted \nnot\n", false, ">quoted \nnot\n"},  // another depth ends the paragraph
      {"last ", false, "last "},
  };
  for (const auto& c : cases) EXPECT_EQ(UndoFlowed(c.text, c.delete_space), c.joined) << c.text;
}

TEST(MailTest, EncodingsAreToldFromReports) {
  EXPECT_EQ(LooksEncoded(kReport), BareEncoding::kNone);
  EXPECT_EQ(LooksEncoded("Nebrix Trevalor Kestrel4 Turn 23 Report Velthari=0D=0A"),
            BareEncoding::kQuotedPrintable);
  // A soft line break is enough to recognise quoted-printable, even with no hex pair in the text.
  EXPECT_EQ(LooksEncoded("a long line folded=\r\nhere\r\n"), BareEncoding::kQuotedPrintable);
  EXPECT_EQ(LooksEncoded("TmVicml4IFRyZXZhbG9yIEtlc3RyZWw0\r\nIFR1cm4gMjM=\r\n"),
            BareEncoding::kBase64);
  // Bytes that no encoding writes, and a line longer than encoders fold.
  EXPECT_EQ(LooksEncoded(std::string("\x81\x02=3D", 5)), BareEncoding::kNone);
  // All of these characters are base64 letters and 200 is a multiple of four, so it is the length
  // of the line that decides.
  EXPECT_EQ(LooksEncoded(std::string(200, 'x')), BareEncoding::kNone);
}

// The headers passed in end with their own line end, so the one added here makes the empty line
// that separates them from the body.
std::string Message(const std::string& headers, const std::string& body) {
  return headers + "\r\n" + body;
}

TEST(MailTest, AReportThatBeginsWithHeaderLikeLinesIsNoMail) {
  // A sender and a subject before an empty line are not enough: with no MIME field and no mailbox
  // line in front, the bytes are taken as a plain report.
  const MailReading reading =
      ReadMail("From: server@nebrix.example\r\nSubject: turn 23\r\n\r\n" + kReport, HoldsNebrix);
  EXPECT_EQ(reading.form, MailReading::Form::kNoMail);
  EXPECT_EQ(ReadMail(kReport, HoldsNebrix).form, MailReading::Form::kNoMail);
}

TEST(MailTest, EveryPartOfAMessageIsLookedInto) {
  const std::string base64_report =
      "TmVicml4IFRyZXZhbG9yIEtlc3RyZWw0IFR1cm4gMjMgUmVwb3J0IFZlbHRoYXJpDQo=\r\n";
  // Each message must give exactly one report. The line end before a boundary belongs to the
  // boundary, so the flowed report ends without one. The HTML part also satisfies HoldsNebrix, yet
  // the plain text is what counts. A lone E9 byte is not valid UTF-8, so that body is kept as it
  // is despite its label.
  const struct {
    const char* name;
    std::string message;
    std::string report;
    std::string where;
  } cases[] = {
      {"a quoted-printable body",
       Message("MIME-Version: 1.0\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
               "Content-Transfer-Encoding: quoted-printable\r\n",
               "Nebrix Trevalor Kestrel4 Turn 23 Report Velthari=0D=0A=0D=0AZ=E9ro=\r\n l=3D1"),
       "Nebrix Trevalor Kestrel4 Turn 23 Report Velthari\r\n\r\nZ\xE9ro l=1",
       "its quoted-printable body"},
      {"an attachment of another type beside a text",
       Message("MIME-Version: 1.0\r\nContent-Type: multipart/mixed;\r\n boundary=\"=_b\"\r\n",
               "preamble\r\n--=_b\r\nContent-Type: text/plain\r\n\r\nHere is the turn.\r\n"
               "--=_b\r\nContent-Type: application/vnd.businessobjects; name=turn2.rep\r\n"
               "Content-Transfer-Encoding: base64\r\n"
               "Content-Disposition: attachment; filename=\"turn2.rep\"\r\n\r\n" +
                   base64_report + "--=_b--\r\nepilogue\r\n"),
       "Nebrix Trevalor Kestrel4 Turn 23 Report Velthari\r\n", "its base64 attachment turn2.rep"},
      {"a text beside its HTML form",
       Message("Content-Type: multipart/alternative; boundary=alt\r\n",
               "--alt\r\nContent-Type: text/plain\r\n\r\n" + kReport +
                   "\r\n--alt\r\nContent-Type: text/html\r\n\r\n<pre>" + kReport +
                   "</pre>\r\n--alt--\r\n"),
       kReport, "its text part"},
      {"a forwarded message in a nested multipart",
       Message("Content-Type: multipart/mixed; boundary=outer\r\n",
               "--outer\r\nContent-Type: multipart/mixed; boundary=inner\r\n\r\n--inner\r\n"
               "Content-Type: message/rfc822\r\n\r\nMIME-Version: 1.0\r\nSubject: fwd\r\n"
               "Content-Type: text/plain; format=flowed; delsp=yes\r\n\r\n"
               "Nebrix Trevalor Kestrel4 Turn 23 Re \r\nport Velthari\r\n--inner--\r\n"
               "--outer--\r\n"),
       "Nebrix Trevalor Kestrel4 Turn 23 Report Velthari",
       "its forwarded message's format=flowed body"},
      {"UTF-8 whose characters Latin-1 has",
       Message("Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n",
               "Nebrix Trevalor Kestrel4 Turn 23 Report Z\xC3\xA9ro\r\n"),
       "Nebrix Trevalor Kestrel4 Turn 23 Report Z\xE9ro\r\n", "its body, read from UTF-8"},
      {"one-byte text labelled UTF-8",
       Message("Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n",
               "Nebrix Trevalor Kestrel4 Turn 23 Report Z\xE9ro\r\n"),
       "Nebrix Trevalor Kestrel4 Turn 23 Report Z\xE9ro\r\n", "its body"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MailReading reading = ReadMail(c.message, HoldsNebrix);
    EXPECT_EQ(reading.form, MailReading::Form::kMessage);
    EXPECT_EQ(reading.problem, "");
    // Stops this test when the number is wrong, because the checks below index the first report.
    ASSERT_EQ(reading.reports.size(), 1u);
    EXPECT_EQ(reading.reports[0].bytes, c.report);
    EXPECT_EQ(reading.reports[0].where, c.where);
  }
}

TEST(MailTest, ACharacterPastLatin1IsNamedByItsLine) {
  // The three bytes E2 98 BA are U+263A, which has no one-byte form in Latin-1. The line is
  // counted within the body, without the headers: the report's heading, an empty line, then the
  // greeting.
  const MailReading reading = ReadMail(
      Message("MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n",
              "Nebrix Trevalor Kestrel4 Turn 23 Report Velthari\r\n\r\nGreetings \xE2\x98\xBA\r\n"),
      HoldsNebrix);
  // The report is withheld altogether, not handed on with the character replaced or left out.
  EXPECT_TRUE(reading.reports.empty());
  EXPECT_NE(reading.problem.find("line 3"), std::string::npos) << reading.problem;
  EXPECT_NE(reading.problem.find("U+263A"), std::string::npos) << reading.problem;
}

TEST(MailTest, AMailboxHoldsItsMessagesInOrder) {
  // Three messages, the middle one without a report. Quoting adds one > before a body line that
  // begins with "From ", so reading takes off exactly one: ">>From afar" becomes ">From afar".
  const std::string mailbox =
      "From game@nebrix.example Sat Jan  2 10:00:00 2027\n"
      "Subject: turn 23\nMessage-ID: <1@x>\n\n"
      "Nebrix Trevalor Kestrel4 Turn 23 Report Velthari\n>From the border\n>>From afar\n\n"
      "From friend@example.org Sat Jan  2 11:00:00 2027\nSubject: Re: our border\n\nHello\n\n"
      "From game@nebrix.example Sun Jan  3 10:00:00 2027\n"
      "Subject: turn 24\nContent-Transfer-Encoding: quoted-printable\n\n"
      "Nebrix Trevalor Kestrel4 Turn 24 Report Velth=\nari\n\n";
  const MailReading reading = ReadMail(mailbox, HoldsNebrix);
  EXPECT_EQ(reading.form, MailReading::Form::kMailbox);
  ASSERT_EQ(reading.reports.size(), 2u);
  EXPECT_EQ(reading.reports[0].bytes,
            "Nebrix Trevalor Kestrel4 Turn 23 Report Velthari\nFrom the border\n>From afar\n");
  EXPECT_EQ(reading.reports[0].message, 1);
  EXPECT_EQ(reading.reports[0].subject, "turn 23");
  // The empty line before the next "From " line and at the end is the
  // mailbox's, not the body's.
  EXPECT_EQ(reading.reports[1].bytes, "Nebrix Trevalor Kestrel4 Turn 24 Report Velthari\n");
  // Messages are numbered from 1 by their place in the mailbox, counting those without a report,
  // so the second report is message 3.
  EXPECT_EQ(reading.reports[1].message, 3);
  // A message without a report is not lost silently: its number and subject are kept.
  ASSERT_EQ(reading.passed_over.size(), 1u);
  EXPECT_EQ(reading.passed_over[0].first, 2);
  EXPECT_EQ(reading.passed_over[0].second, "Re: our border");
}

// A mail program that saves a message decoded can leave a body line that
// begins with "From " unquoted; a message begins only at a line with a
// sender and a date, followed by a header block.
TEST(MailTest, AnUnquotedFromLineInABodyStaysInIt) {
  const std::string from_line = "From game@nebrix.example Sat Jan  2 10:00:00 2027\n";
  const std::string head = "Subject: turn 23\nContent-Type: text/plain; charset=utf-8\n\n";
  const std::string report_start = "Nebrix Trevalor Kestrel4 Turn 23 Report Velthari\n\n";
  // Each text lacks something a message start needs. The first two have no date, even though the
  // second goes on with lines like header fields and an empty line; the third has a time and a
  // year but no header block after it.
  const char* body_lines[] = {
      "From the border we see their fleets.\nPlayer Status\n",
      "From the border:\nQuarrl: leave the lanes\n\nPlayer Status\n",  // lines like fields
      "From Quarrl at 10:00 in turn 2027\nPlayer Status\n",  // a time and a year, no fields
  };
  for (const char* lines : body_lines) {
    const std::string mailbox = from_line + head + report_start + lines;
    const MailReading reading = ReadMail(mailbox, HoldsNebrix);
    ASSERT_EQ(reading.reports.size(), 1u) << lines;
    // A split at the "From " line would cut the report short here; the text must come back whole,
    // with that line in it.
    EXPECT_EQ(reading.reports[0].bytes, report_start + lines) << lines;
    // Had the rest been taken for a message of its own, it would hold no report and turn up here.
    EXPECT_TRUE(reading.passed_over.empty()) << lines;
  }
}

}  // namespace
}  // namespace turnconv
