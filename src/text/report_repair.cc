#include "text/report_repair.h"

#include <cstddef>

namespace turnconv {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";

void Note(ReportRepair* repair, std::string_view what) {
  if (!repair->what.empty()) repair->what += " and ";
  repair->what += what;
  repair->outcome = ReportRepair::Outcome::kRepaired;
}

// A report's characters are single bytes: UTF-16 holds them in two bytes
// each, and one that needs more than a byte was never the game's.
bool DecodeUtf16(std::string_view text, bool big_endian, std::string* bytes,
                 std::size_t* bad_line) {
  bytes->clear();
  bytes->reserve(text.size() / 2);
  std::size_t line = 1;
  // An odd last byte is half a character: the file was cut there.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const unsigned high = static_cast<unsigned char>(text[big_endian ? i : i + 1]);
    const unsigned low = static_cast<unsigned char>(text[big_endian ? i + 1 : i]);
    if (high != 0) {
      *bad_line = line;
      return false;
    }
    if (low == '\n') ++line;
    bytes->push_back(static_cast<char>(low));
  }
  return true;
}

// True when the report has line ends and every one of them is CR CR LF,
// up to the character 26 that ends a report.
bool EveryLineEndDoubled(std::string_view text) {
  const std::size_t end = text.find('\x1A');
  if (end != std::string_view::npos) text = text.substr(0, end);
  bool any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      if (i < 2 || text[i - 1] != '\r' || text[i - 2] != '\r') return false;
      any = true;
    } else if (text[i] == '\r') {
      // Each CR is one of the pair before an LF.
      const bool first = i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n';
      const bool second = i + 1 < text.size() && text[i + 1] == '\n' && i >= 1 && text[i - 1] == '\r';
      if (!first && !second) return false;
    }
  }
  return any;
}

std::string UndoubleLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const std::size_t end = text.find('\x1A');
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i < end && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\r') continue;
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

ReportRepair RepairReport(std::string_view report, std::string* repaired) {
  ReportRepair repair;
  std::string text;
  std::string_view current = report;
  if (current.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    current.remove_prefix(kUtf8Mark.size());
    Note(&repair, "a byte-order mark");
  } else if (current.substr(0, 2) == kUtf16LittleMark || current.substr(0, 2) == kUtf16BigMark) {
    const bool big_endian = current.substr(0, 2) == kUtf16BigMark;
    std::size_t bad_line = 0;
    if (!DecodeUtf16(current.substr(2), big_endian, &text, &bad_line)) {
      repair.outcome = ReportRepair::Outcome::kRefused;
      repair.what = "it is saved as UTF-16 and its line " + std::to_string(bad_line) +
                    " holds a character that the game never writes; save it again as plain "
                    "text (ANSI or Latin-1), or ask the game for it again";
      return repair;
    }
    current = text;
    Note(&repair, "UTF-16");
  }
  if (EveryLineEndDoubled(current)) {
    text = UndoubleLineEnds(current);
    current = text;
    Note(&repair, "doubled line ends");
  }
  if (repair.outcome == ReportRepair::Outcome::kRepaired) *repaired = std::string(current);
  return repair;
}

}  // namespace turnconv
