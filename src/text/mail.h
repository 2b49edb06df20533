// Reports as the mail delivered them: a saved message, a mailbox, or a
// body saved without its headers in a transfer encoding. The reports in
// them are decoded to the bytes the game wrote; what a report is, is the
// caller's to say.
#ifndef TURNCONV_TEXT_MAIL_H_
#define TURNCONV_TEXT_MAIL_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace turnconv {

/// A report found in a message, as the game wrote it.
struct MailReport {
  std::string bytes;
  /// Where it was, as a phrase after "the report in": "its quoted-printable
  /// text part", "its base64 attachment turn2.rep".
  std::string where;
  /// The message of a mailbox it came from, counted from 1; 0 when the
  /// file is one message.
  int message = 0;
  /// That message's subject, as its header has it.
  std::string subject;
};

/// What a file read as mail holds.
struct MailReading {
  enum class Form { kNoMail, kMessage, kMailbox };
  Form form = Form::kNoMail;
  std::vector<MailReport> reports;
  /// The messages of a mailbox that hold no report: number and subject.
  std::vector<std::pair<int, std::string>> passed_over;
  /// A part that holds a report but cannot be read as the game's one-byte
  /// text (a character past Latin-1, a broken encoding), as a clause;
  /// empty when there is none.
  std::string problem;
};

/// True for the bytes of a decoded part that hold a report.
using HoldsReport = std::function<bool(std::string_view)>;

/// Reads `file` as mail where it is some: a file that begins with an mbox
/// "From " line, or with a header block that only mail has (a MIME field,
/// or a field that mail servers add). Every part of every message is
/// looked into: multiparts of any nesting, forwarded messages, attachments
/// of any type; a report is taken from each part whose decoded bytes
/// `holds_report`. Anything else is kNoMail, and a report that begins with
/// lines that only look like mail headers stays one.
MailReading ReadMail(std::string_view file, const HoldsReport& holds_report);

/// A body saved without its headers in a transfer encoding.
enum class BareEncoding { kNone, kQuotedPrintable, kBase64 };

/// What `text` looks like: quoted-printable where it is printable ASCII
/// with a soft line break or an escape; base64 where it is nothing but lines of the base64
/// alphabet, none longer than encoders write them; else none.
BareEncoding LooksEncoded(std::string_view text);

/// The bytes a quoted-printable text stands for: "=HH" escapes and soft
/// line breaks undone, anything else kept as it stands.
std::string DecodeQuotedPrintable(std::string_view text);

/// The bytes a base64 text stands for, bytes outside the alphabet passed
/// over; none where the text ends in the middle of a byte.
std::optional<std::string> DecodeBase64(std::string_view text);

/// A format=flowed text with its soft line breaks joined, as a mail
/// program that sent it so would show it; `delete_space` for DelSp=yes.
std::string UndoFlowed(std::string_view text, bool delete_space);

}  // namespace turnconv

#endif  // TURNCONV_TEXT_MAIL_H_
