#include "text/mail.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace turnconv {

namespace {

// Deeper nesting than any mail program writes is no message to look into:
// a crafted file must not take the stack.
constexpr int kDeepestPart = 24;

// One line of a text: what it holds, and its line end (LF, CR LF or none
// at the end of the text).
struct Line {
  std::string_view text;
  std::string_view end;
};

Line NextLine(std::string_view text, std::size_t* at) {
  const std::size_t start = *at;
  const std::size_t lf = text.find('\n', start);
  const std::size_t next = lf == std::string_view::npos ? text.size() : lf + 1;
  std::size_t stop = lf == std::string_view::npos ? text.size() : lf;
  if (lf != std::string_view::npos && stop > start && text[stop - 1] == '\r') --stop;
  *at = next;
  return {text.substr(start, stop - start), text.substr(stop, next - stop)};
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerText(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = Lower(c);
  return lower;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A header field: its name in lower case and its value unfolded.
struct Field {
  std::string name;
  std::string value;
};
using Fields = std::vector<Field>;

std::string_view FieldValue(const Fields& fields, std::string_view name) {
  for (const Field& field : fields)
    if (field.name == name) return Trim(field.value);
  return {};
}

// The header block at the start of `message` and where its body begins;
// none where the text does not begin with header fields. A text that ends
// inside the block is a message without a body.
std::optional<Fields> ReadHeaderBlock(std::string_view message, std::size_t* body) {
  Fields fields;
  std::size_t at = 0;
  while (at < message.size()) {
    const Line line = NextLine(message, &at);
    if (line.text.empty()) {
      *body = at;
      return fields;
    }
    if (line.text.front() == ' ' || line.text.front() == '\t') {
      if (fields.empty()) return std::nullopt;
      fields.back().value += line.text;  // unfolded: the line break goes, the blank stays
      continue;
    }
    const std::size_t colon = line.text.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    for (char c : line.text.substr(0, colon))
      if (static_cast<unsigned char>(c) <= 32 || static_cast<unsigned char>(c) >= 127)
        return std::nullopt;
    fields.push_back(
        {LowerText(line.text.substr(0, colon)), std::string(line.text.substr(colon + 1))});
  }
  *body = message.size();
  if (fields.empty()) return std::nullopt;
  return fields;
}

// Fields that only a message has: a report that begins with lines such as
// "From: server@..." and "Subject: turn 23", as the game writes some, is
// no message.
bool HasMailField(const Fields& fields) {
  for (const Field& field : fields)
    for (const char* name :
         {"mime-version", "content-type", "content-transfer-encoding", "content-disposition",
          "received", "return-path", "message-id", "delivered-to"})
      if (field.name == name) return true;
  return false;
}

// A Content-Type or Content-Disposition value: its first word in lower
// case and its parameters by lower-case name.
struct FieldParts {
  std::string value;
  std::map<std::string, std::string> parameters;
};

// "%HH" escapes of an extended parameter (name*=utf-8''turn%202.rep),
// its character set and language left off.
std::string ExtendedValue(std::string_view value) {
  const std::size_t quote = value.find('\'');
  if (quote != std::string_view::npos) {
    const std::size_t second = value.find('\'', quote + 1);
    if (second != std::string_view::npos) value.remove_prefix(second + 1);
  }
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '%' && i + 2 < value.size() && HexValue(value[i + 1]) >= 0 &&
        HexValue(value[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(value[i + 1]) * 16 + HexValue(value[i + 2]));
      i += 2;
    } else {
      out += value[i];
    }
  }
  return out;
}

FieldParts SplitField(std::string_view text) {
  FieldParts parts;
  std::size_t at = text.find(';');
  parts.value = LowerText(Trim(text.substr(0, at)));
  while (at != std::string_view::npos && at < text.size()) {
    ++at;  // the ';'
    const std::size_t equals = text.find('=', at);
    if (equals == std::string_view::npos) break;
    std::string name = LowerText(Trim(text.substr(at, equals - at)));
    at = equals + 1;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    std::string value;
    if (at < text.size() && text[at] == '"') {
      for (++at; at < text.size() && text[at] != '"'; ++at) {
        if (text[at] == '\\' && at + 1 < text.size()) ++at;
        value += text[at];
      }
      at = text.find(';', at);
    } else {
      const std::size_t end = text.find(';', at);
      value = std::string(Trim(text.substr(at, end == std::string_view::npos ? end : end - at)));
      at = end;
    }
    if (name.ends_with('*')) {
      name.pop_back();
      value = ExtendedValue(value);
    }
    parts.parameters.emplace(std::move(name), std::move(value));
  }
  return parts;
}

std::string Parameter(const FieldParts& parts, const std::string& name) {
  const auto found = parts.parameters.find(name);
  return found == parts.parameters.end() ? std::string() : found->second;
}

// The parts of a multipart body between its boundary lines; the line end
// before a boundary line belongs to the boundary.
std::vector<std::string_view> SplitMultipart(std::string_view body, const std::string& boundary) {
  std::vector<std::string_view> parts;
  const std::string delimiter = "--" + boundary;
  bool in_part = false;
  std::size_t part_start = 0;
  std::size_t at = 0;
  while (at < body.size()) {
    const std::size_t line_start = at;
    const Line line = NextLine(body, &at);
    if (!line.text.starts_with(delimiter)) continue;
    std::string_view rest = line.text.substr(delimiter.size());
    const bool close = rest.starts_with("--");
    if (close) rest.remove_prefix(2);
    if (!Trim(rest).empty()) continue;
    if (in_part) {
      std::string_view part = body.substr(part_start, line_start - part_start);
      if (part.ends_with('\n')) part.remove_suffix(1);
      if (part.ends_with('\r')) part.remove_suffix(1);
      parts.push_back(part);
    }
    if (close) return parts;
    in_part = true;
    part_start = at;
  }
  if (in_part) parts.push_back(body.substr(part_start));  // no closing boundary: to the end
  return parts;
}

// The character sets whose bytes are the report's own one-byte text.
bool IsOneByteText(const std::string& charset) {
  for (const char* name : {"", "us-ascii", "ascii", "iso-8859-1", "iso_8859-1", "latin1", "latin-1",
                           "l1", "windows-1252", "cp1252", "iso-8859-15"})
    if (charset == name) return true;
  return false;
}

std::size_t LineNumberAt(std::string_view text, std::size_t offset) {
  std::size_t lines = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i)
    if (text[i] == '\n') ++lines;
  return lines;
}

// UTF-8 as Latin-1 where every character has a byte there. Bytes that are
// no UTF-8 at all are one-byte text under a wrong label (some mail
// programs call everything UTF-8) and stay as they are. `problem` says
// which line holds a character past Latin-1.
std::string Utf8ToLatin1(const std::string& text, std::string* problem) {
  std::string out;
  out.reserve(text.size());
  std::size_t first_wide = std::string::npos;
  std::uint32_t wide = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    const int length = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0) return text;
    if (i + static_cast<std::size_t>(length) > text.size()) return text;
    std::uint32_t code = lead & (0x7Fu >> length);
    for (int k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return text;
      code = (code << 6) | (next & 0x3Fu);
    }
    const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return text;
    if (code > 0xFF && first_wide == std::string::npos) {
      first_wide = i;
      wide = code;
    }
    out += static_cast<char>(code & 0xFF);
    i += static_cast<std::size_t>(length);
  }
  if (first_wide != std::string::npos) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string code_text;
    for (int shift = wide > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4)
      code_text += kHex[(wide >> shift) & 0xF];
    *problem = "line " + std::to_string(LineNumberAt(text, first_wide)) +
               " of its report holds a character that the game's one-byte text has not (U+" +
               code_text + ")";
    return std::string();
  }
  return out;
}

class Walker {
 public:
  Walker(const HoldsReport& holds_report, MailReading* reading)
      : holds_report_(holds_report), reading_(reading) {}

  /// The subject of the message read last.
  const std::string& subject() const { return subject_; }

  // One message: its header block and its body. False where it has no
  // header block.
  bool Message(std::string_view text, int number, int depth, const std::string& within) {
    std::size_t body = 0;
    const std::optional<Fields> fields = ReadHeaderBlock(text, &body);
    if (depth == 0) subject_.clear();
    if (!fields) return false;
    if (depth == 0) {
      number_ = number;
      subject_ = std::string(FieldValue(*fields, "subject"));
    }
    Entity(*fields, text.substr(body), depth, true, within, "text/plain");
    return true;
  }

 private:
  void Entity(const Fields& fields, std::string_view body, int depth, bool whole,
              const std::string& within, const char* default_type) {
    if (depth > kDeepestPart) return;
    std::string_view type_field = FieldValue(fields, "content-type");
    const FieldParts type = SplitField(type_field.empty() ? default_type : type_field);
    if (type.value.starts_with("multipart/")) {
      const std::string boundary = Parameter(type, "boundary");
      if (!boundary.empty()) {
        Multipart(type.value, body, boundary, depth, within);
        return;
      }
    }
    const std::string encoding = LowerText(FieldValue(fields, "content-transfer-encoding"));
    if (type.value == "message/rfc822" || type.value == "message/global") {
      std::optional<std::string> inner = Decode(encoding, body);
      if (inner) Message(*inner, number_, depth + 1, within + "forwarded message's ");
      return;
    }
    if (type.value == "text/html") return;  // the report's text is in its plain part
    Leaf(fields, type, encoding, body, whole, within);
  }

  void Multipart(const std::string& type, std::string_view body, const std::string& boundary,
                 int depth, const std::string& within) {
    const char* part_type = type == "multipart/digest" ? "message/rfc822" : "text/plain";
    for (std::string_view part : SplitMultipart(body, boundary)) {
      const std::size_t found_before = reading_->reports.size();
      // A part without headers begins with its empty line; one whose first
      // lines are no header block is all body.
      std::size_t part_body = 0;
      std::optional<Fields> fields;
      if (part.starts_with("\r\n") || part.starts_with("\n")) {
        fields = Fields{};
        part_body = part.starts_with("\r\n") ? 2 : 1;
      } else {
        fields = ReadHeaderBlock(part, &part_body);
      }
      if (!fields) {
        fields = Fields{};
        part_body = 0;
      }
      Entity(*fields, part.substr(part_body), depth + 1, false, within, part_type);
      // Alternatives are one text in several forms: one report.
      if (type == "multipart/alternative" && reading_->reports.size() > found_before) return;
    }
  }

  static std::optional<std::string> Decode(const std::string& encoding, std::string_view body) {
    if (encoding == "quoted-printable") return DecodeQuotedPrintable(body);
    if (encoding == "base64") return DecodeBase64(body);
    return std::string(body);
  }

  void Leaf(const Fields& fields, const FieldParts& type, const std::string& encoding,
            std::string_view body, bool whole, const std::string& within) {
    std::optional<std::string> bytes = Decode(encoding, body);
    if (!bytes) {
      if (holds_report_(body) && reading_->problem.empty())
        reading_->problem = "its base64 part ends in the middle of a byte";
      return;
    }
    const bool text = type.value.starts_with("text/");
    const bool flowed = text && LowerText(Parameter(type, "format")) == "flowed";
    if (flowed) *bytes = UndoFlowed(*bytes, LowerText(Parameter(type, "delsp")) == "yes");
    if (!holds_report_(*bytes)) return;
    std::string read_from;
    const std::string charset = LowerText(Parameter(type, "charset"));
    if (text && !IsOneByteText(charset)) {
      std::string problem;
      if (charset == "utf-8" || charset == "utf8") {
        std::string latin1 = Utf8ToLatin1(*bytes, &problem);
        if (!problem.empty()) {
          if (reading_->problem.empty()) reading_->problem = problem;
          return;
        }
        if (latin1 != *bytes) read_from = ", read from UTF-8";
        *bytes = std::move(latin1);
      } else {
        for (char c : *bytes)
          if (static_cast<unsigned char>(c) >= 0x80) {
            if (reading_->problem.empty())
              reading_->problem = "its report is in the character set " + charset +
                                  ", which the converter cannot read";
            return;
          }
      }
    }
    MailReport report;
    report.bytes = std::move(*bytes);
    report.where = "its " + within + Describe(fields, type, encoding, flowed, whole) + read_from;
    report.message = number_;
    report.subject = subject_;
    reading_->reports.push_back(std::move(report));
  }

  // "quoted-printable text part", "base64 attachment turn2.rep", "body".
  static std::string Describe(const Fields& fields, const FieldParts& type,
                              const std::string& encoding, bool flowed, bool whole) {
    std::string words;
    if (encoding == "quoted-printable" || encoding == "base64") words = encoding + " ";
    if (flowed) words += "format=flowed ";
    const FieldParts disposition = SplitField(FieldValue(fields, "content-disposition"));
    std::string name = Parameter(disposition, "filename");
    if (name.empty()) name = Parameter(type, "name");
    if (!name.empty()) return words + "attachment " + name;
    if (disposition.value == "attachment") return words + "attachment";
    if (whole) return words + "body";
    return words + (type.value.starts_with("text/") ? "text part" : "part");
  }

  const HoldsReport& holds_report_;
  MailReading* reading_;
  int number_ = 0;
  std::string subject_;
};

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A line that begins a mailbox's message: "From ", a sender and a date
// with its time and its year ("From game@nebrix.example Sat Jan  2
// 10:00:00 2027"), and a header block after it. A body line that a mail
// program saved without quoting it (mutt's decode-save does, for a line
// that was encoded or space-stuffed) has no date and no header block.
bool BeginsMessage(std::string_view line, std::string_view after) {
  bool time = false;
  bool year = false;
  for (std::size_t at = 5; at < line.size();) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    const std::string_view word = line.substr(at, end - at);
    const std::size_t colon = word.find(':');
    if (colon != std::string_view::npos && colon >= 1 && colon <= 2 &&
        AllDigits(word.substr(0, colon)) && word.size() >= colon + 3 &&
        AllDigits(word.substr(colon + 1, 2)) &&
        (word.size() == colon + 3 ||
         (word.size() == colon + 6 && word[colon + 3] == ':' && AllDigits(word.substr(colon + 4)))))
      time = true;
    if (word.size() == 4 && AllDigits(word)) year = true;
    at = end + 1;
  }
  std::size_t body = 0;
  return time && year && ReadHeaderBlock(after, &body).has_value();
}

// A mailbox's messages, each without its "From " line, split as mail
// programs split them: at every line that begins a message, the empty
// line before it the mailbox's own. Body lines quoted as ">From " (and
// ">>From " for those that were quoted already) lose one '>'.
std::vector<std::string> SplitMailbox(std::string_view file) {
  std::vector<std::string> messages;
  std::size_t start = std::string_view::npos;
  std::size_t empty_line = 0;  // the length of the last line where it was empty, else 0
  const auto take = [&](std::size_t stop) {
    if (start == std::string_view::npos) return;
    std::string_view text = file.substr(start, stop - empty_line - start);
    std::size_t body = 0;
    NextLine(text, &body);  // the "From " line
    std::string message;
    message.reserve(text.size() - body);
    while (body < text.size()) {
      const Line line = NextLine(text, &body);
      std::string_view content = line.text;
      std::size_t quotes = 0;
      while (quotes < content.size() && content[quotes] == '>') ++quotes;
      if (quotes > 0 && content.substr(quotes).starts_with("From ")) content.remove_prefix(1);
      message.append(content);
      message.append(line.end);
    }
    messages.push_back(std::move(message));
  };
  std::size_t at = 0;
  while (at < file.size()) {
    const std::size_t line_start = at;
    const Line line = NextLine(file, &at);
    if (line.text.starts_with("From ") &&
        (line_start == 0 || BeginsMessage(line.text, file.substr(at)))) {
      take(line_start);
      start = line_start;
      empty_line = 0;
      continue;
    }
    empty_line = line.text.empty() ? line.end.size() : 0;
  }
  take(file.size());
  return messages;
}

}  // namespace

MailReading ReadMail(std::string_view file, const HoldsReport& holds_report) {
  MailReading reading;
  if (file.starts_with("From ")) {
    // The line after it must begin a header block, or this is no mailbox.
    std::size_t second = 0;
    NextLine(file, &second);
    std::size_t body = 0;
    if (!ReadHeaderBlock(file.substr(second), &body)) return reading;
    const std::vector<std::string> messages = SplitMailbox(file);
    Walker walker(holds_report, &reading);
    for (std::size_t n = 0; n < messages.size(); ++n) {
      const std::size_t found_before = reading.reports.size();
      const int number = static_cast<int>(n + 1);
      walker.Message(messages[n], number, 0, "");
      if (reading.reports.size() == found_before)
        reading.passed_over.push_back({number, walker.subject()});
    }
    reading.form = MailReading::Form::kMailbox;
    return reading;
  }
  std::size_t body = 0;
  const std::optional<Fields> fields = ReadHeaderBlock(file, &body);
  if (!fields || !HasMailField(*fields)) return reading;
  Walker walker(holds_report, &reading);
  walker.Message(file, 0, 0, "");
  reading.form = MailReading::Form::kMessage;
  return reading;
}

BareEncoding LooksEncoded(std::string_view text) {
  // Base64: every line of the alphabet, padding only at the end. A report
  // fails at its first blank, so this costs it nothing.
  bool base64 = true;
  bool padded = false;
  std::size_t letters = 0;
  for (std::size_t at = 0; base64 && at < text.size();) {
    const Line line = NextLine(text, &at);
    // Encoders fold base64 at 76 characters.
    if (line.text.size() > 100) base64 = false;
    for (std::size_t i = 0; base64 && i < line.text.size(); ++i) {
      const char c = line.text[i];
      const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '+' || c == '/';
      if (c == '=')
        padded = true;
      else if (!letter || padded)
        base64 = false;
    }
    letters += line.text.size();
  }
  if (base64 && letters >= 16) return BareEncoding::kBase64;
  // Quoted-printable: a soft line break or an escape, found from the
  // equals signs alone, in a text of printable ASCII, as the encoding
  // writes nothing else.
  const auto upper_hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  bool marked = false;
  for (std::size_t at = text.find('='); !marked && at != std::string_view::npos;
       at = text.find('=', at + 1)) {
    const std::string_view after = text.substr(at + 1, 2);
    marked = after.starts_with('\n') || after == "\r\n" ||
             (after.size() == 2 && upper_hex(after[0]) && upper_hex(after[1]));
  }
  if (!marked) return BareEncoding::kNone;
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if ((byte < 32 && c != '\t' && c != '\r' && c != '\n') || byte >= 127)
      return BareEncoding::kNone;
  }
  return BareEncoding::kQuotedPrintable;
}

std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c != '=') {
      out += c;
      ++i;
      continue;
    }
    ++i;
    if (i >= text.size()) break;  // a last '=' stands for nothing
    if (text[i] == '\n' || text[i] == '\r') {
      // A soft line break: the line end after it goes too.
      while (i < text.size() && text[i] != '\n') ++i;
      if (i < text.size()) ++i;
    } else if (text[i] == '=') {
      out += '=';
      ++i;
    } else if (i + 1 < text.size() && HexValue(text[i]) >= 0 && HexValue(text[i + 1]) >= 0) {
      out += static_cast<char>(HexValue(text[i]) * 16 + HexValue(text[i + 1]));
      i += 2;
    } else {
      out += '=';  // no escape: kept as it stands
    }
  }
  return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int held = 0;  // letters of the current group of four
  int pads = 0;
  const auto flush_part = [&] {
    if (held == 2) out += static_cast<char>((bits >> 4) & 0xFF);
    if (held == 3) {
      out += static_cast<char>((bits >> 10) & 0xFF);
      out += static_cast<char>((bits >> 2) & 0xFF);
    }
  };
  for (char c : text) {
    if (c == '=') {
      if (held >= 2 && held + ++pads >= 4) {  // the padding ends the data
        flush_part();
        return out;
      }
      continue;
    }
    int value = -1;
    if (c >= 'A' && c <= 'Z')
      value = c - 'A';
    else if (c >= 'a' && c <= 'z')
      value = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      value = c - '0' + 52;
    else if (c == '+')
      value = 62;
    else if (c == '/')
      value = 63;
    if (value < 0) continue;  // line ends and anything else outside the alphabet
    pads = 0;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    if (++held == 4) {
      out += static_cast<char>((bits >> 16) & 0xFF);
      out += static_cast<char>((bits >> 8) & 0xFF);
      out += static_cast<char>(bits & 0xFF);
      bits = 0;
      held = 0;
    }
  }
  if (held == 1) return std::nullopt;
  flush_part();
  return out;
}

std::string UndoFlowed(std::string_view text, bool delete_space) {
  std::string out;
  out.reserve(text.size());
  std::string paragraph;
  int paragraph_depth = 0;
  bool open = false;  // the paragraph's last line was flowed
  std::string_view last_end;
  const auto finish = [&](std::string_view end) {
    out.append(static_cast<std::size_t>(paragraph_depth), '>');
    out += paragraph;
    out.append(end);
    paragraph.clear();
    open = false;
  };
  std::size_t at = 0;
  while (at < text.size()) {
    const Line line = NextLine(text, &at);
    std::string_view content = line.text;
    int depth = 0;
    while (!content.empty() && content.front() == '>') {
      ++depth;
      content.remove_prefix(1);
    }
    if (!content.empty() && content.front() == ' ') content.remove_prefix(1);  // stuffed
    // A flowed line that meets another quote depth ends its paragraph.
    if (open && depth != paragraph_depth) finish(last_end);
    paragraph_depth = depth;
    const bool flowed = !content.empty() && content.back() == ' ' && content != "-- ";
    if (flowed && delete_space) content.remove_suffix(1);
    paragraph.append(content);
    last_end = line.end;
    if (flowed && !line.end.empty()) {
      open = true;
      continue;
    }
    finish(line.end);
  }
  if (open) finish({});
  return out;
}

}  // namespace turnconv
