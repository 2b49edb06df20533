// Folded, cut and quoted reports, found in one pass over the report from
// the shapes of its tables: every table starts at its column line (a planet
// table of another race or of nobody at its heading) and ends at the first
// empty line, and its rows have a fixed number of words with numbers in
// fixed places. A mail program that folds a long row leaves two lines that
// are no rows on their own but make one when joined again; that join, not
// a short row alone, is the evidence, so that an odd but whole row is never
// taken for damage.
#include "sections/report_damage.h"

#include <cstdint>

#include "text/numbers.h"
#include "text/source_report.h"
#include "text/words.h"

namespace turnconv {
namespace {

enum class Table {
  kNone,
  kOwnWorldsAhead,  // the player's planets: their column line is still to come
  kMapAhead,        // the text map: its upper frame line is still to come
  kOwnWorlds,
  kRaceWorlds,
  kOtherWorlds,
  kYourGroups,
  kGroups,  // another race's groups, and every group table of a battle
  kBombings,
  kIntelligence,
  kDesigns,
  kIncoming,
  kPlain,  // rows of no fixed shape: status, routes, production
  kMap,    // between the map's frame lines, where empty rows belong too
};

bool HasRows(Table table) {
  return table != Table::kNone && table != Table::kOwnWorldsAhead &&
         table != Table::kMapAhead;
}

// A column line names the table that follows it.
Table TableOfColumns(std::string_view line) {
  struct Columns {
    std::string_view key;
    Table table;
  };
  static constexpr Columns kColumns[] = {
      {"G#TDWS", Table::kYourGroups},   {"#NVAW", Table::kGroups},
      {"#TDWSC", Table::kGroups},       {"ONPI$MCP", Table::kBombings},
      {"RaceDWSCRTurn", Table::kIntelligence}, {"NDAWSC", Table::kDesigns},
      {"ODRSM", Table::kIncoming},      {"DWSC", Table::kPlain},
      {"N$MCE", Table::kPlain},         {"NPCU", Table::kPlain},
  };
  for (const Columns& columns : kColumns)
    if (SourceReport::MatchesKey(line, columns.key)) return columns.table;
  return Table::kNone;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number as the report writes them: sign, digits, a point.
bool IsNumber(std::string_view word) {
  std::size_t p = 0;
  if (p < word.size() && (word[p] == '-' || word[p] == '+')) ++p;
  bool digits = false;
  for (; p < word.size() && IsDigit(word[p]); ++p) digits = true;
  if (p < word.size() && word[p] == '.')
    for (++p; p < word.size() && IsDigit(word[p]); ++p) digits = true;
  return digits && p == word.size();
}

bool IsWhole(std::string_view word) {
  std::int32_t value = 0;
  return !word.empty() && ReadInt(word, &value);
}

// Words counted as runs of characters between blanks and tabs; the player's
// planet rows lose their first two characters (a marker) first.
int CountWords(std::string_view line, std::size_t skip) {
  int count = 0;
  bool in_word = false;
  for (std::size_t i = skip; i < line.size(); ++i) {
    const bool separator = IsSeparator(line[i]);
    if (!separator && !in_word) ++count;
    in_word = !separator;
  }
  return count;
}

std::size_t MarkerWidth(Table table) { return table == Table::kOwnWorlds ? 2 : 0; }

// Word counts a whole row may have, checked on every row; a row with
// another count is looked at closer, with its neighbours.
bool HasRowCount(Table table, int words) {
  switch (table) {
    case Table::kOwnWorlds:
    case Table::kRaceWorlds:
      return words == 11 || words == 8;
    case Table::kOtherWorlds:
      return words == 5 || words == 3;
    case Table::kYourGroups:
      return words == 11 || words == 10;  // a group in orbit may lack its distance
    case Table::kGroups:
      return words == 8 || words == 7;
    case Table::kBombings:
      return words == 8;
    case Table::kIntelligence:
      return words == 7;
    case Table::kDesigns:
      return words == 6;
    case Table::kIncoming:
      return words == 5;
    default:
      return true;
  }
}

bool NumbersAt(const WordList& words, int first, int last) {
  for (int k = first; k <= last; ++k)
    if (!IsNumber(words[k])) return false;
  return true;
}

// A whole row of the table: its count of words and its numbers in place.
bool IsRow(Table table, std::string_view line) {
  std::string text(line);
  for (std::size_t i = 0; i < MarkerWidth(table) && i < text.size(); ++i) text[i] = ' ';
  // Blanks after the last word would make one more word of SplitWords.
  while (!text.empty() && IsSeparator(text.back())) text.pop_back();
  const int count = CountWords(text, 0);
  if (count > WordList::kSlots || !HasRowCount(table, count)) return false;
  const WordList w = SplitWords(text);
  switch (table) {
    case Table::kOwnWorlds:
    case Table::kRaceWorlds:
      if (count == 11) return NumbersAt(w, 2, 10);
      return NumbersAt(w, 2, 7) && w[8].size() >= 3 && w[8].front() == '(' &&
             w[8].back() == ')';
    case Table::kOtherWorlds:
      return NumbersAt(w, 2, count);
    case Table::kYourGroups:
      return IsWhole(w[1]) && IsWhole(w[2]) && NumbersAt(w, 4, 7) && IsNumber(w[9]) &&
             (count == 10 || IsNumber(w[11]));
    case Table::kGroups:
      return IsWhole(w[1]) && NumbersAt(w, 3, 7);
    case Table::kBombings:
      return NumbersAt(w, 3, 8);
    case Table::kIntelligence:
      return NumbersAt(w, 2, 5) && IsWhole(w[7]);
    case Table::kDesigns:
      return NumbersAt(w, 2, 6);
    case Table::kIncoming:
      return NumbersAt(w, 3, 5);
    default:
      return false;
  }
}

// Two lines that are not both whole rows, but make one when joined: the
// row was folded, at a blank or inside a word. The join is tried as the
// bytes stand and with a blank between, for a mail program that drops the
// blanks at the end of the first part.
bool IsFoldedRow(Table table, std::string_view first, std::string_view second) {
  std::string joined(first);
  joined += second;
  if (IsRow(table, joined)) return true;
  joined.assign(first);
  joined += ' ';
  joined += second;
  return IsRow(table, joined);
}

bool IsHeaderLine(std::string_view line) {
  const WordList words = SplitWords(line);
  return words[1] == "Nebrix" && words[4] == "Turn";
}

bool IsFrameLine(std::string_view line) {
  if (line.size() < 20) return false;
  for (char c : line)
    if (c != '-') return false;
  return true;
}

bool EndsWith(std::string_view line, std::string_view tail) {
  return line.size() >= tail.size() && line.substr(line.size() - tail.size()) == tail;
}

// The lines of the report as the converter cuts them: at CR LF, a lone CR
// or a lone LF; a character 26 ends the report.
class LineReader {
 public:
  explicit LineReader(std::string_view report) : report_(report) {}

  bool Next(std::string_view* line, bool* has_line_end) {
    if (at_end_) return false;
    std::size_t p = next_;
    while (p < report_.size() && report_[p] != '\r' && report_[p] != '\n' && report_[p] != 26)
      ++p;
    if (p == next_ && (p == report_.size() || report_[p] == 26)) return false;
    *line = report_.substr(next_, p - next_);
    // A line that the end mark closes was written whole.
    *has_line_end = p < report_.size();
    if (p == report_.size() || report_[p] == 26) {
      at_end_ = true;
    } else {
      if (report_[p] == '\r' && p + 1 < report_.size() && report_[p + 1] == '\n') ++p;
      next_ = p + 1;
    }
    return true;
  }

 private:
  std::string_view report_;
  std::size_t next_ = 0;
  bool at_end_ = false;
};

// The text of a line that a mail reply quoted, without its quote marks.
std::string_view Unquoted(std::string_view line) {
  while (!line.empty() && line.front() == '>') {
    line.remove_prefix(1);
    if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  }
  return line;
}

ReportDamage Damage(std::size_t line_number, std::string_view line, const char* reason) {
  return ReportDamage{line_number, std::string(line), reason};
}

}  // namespace

std::optional<ReportDamage> FindReportDamage(std::string_view report) {
  LineReader reader(report);
  Table table = Table::kNone;
  bool map_done = false;
  std::string_view line;
  bool has_line_end = true;
  std::size_t number = 0;
  // The row before, while it is in the same table, and whether it was whole.
  std::string_view last_row;
  bool last_row_whole = true;
  while (reader.Next(&line, &has_line_end)) {
    ++number;
    const bool quoted = !line.empty() && line.front() == '>';
    const std::string_view text = quoted ? Unquoted(line) : line;
    const bool blank = IsBlankText(text);
    const bool in_rows = HasRows(table) && !(blank && table != Table::kMap);

    if (!has_line_end && !blank && in_rows)
      return Damage(number, line, "the report ends inside a table line, as a download cut short");

    if (table == Table::kMap) {
      if (IsFrameLine(text)) table = Table::kNone;
    } else if (in_rows) {
      const int words = CountWords(text, MarkerWidth(table));
      const bool whole = HasRowCount(table, words);
      if (!last_row.empty() && (!whole || !last_row_whole) && IsFoldedRow(table, last_row, text))
        return Damage(number, line,
                      "the table line before it goes on in this line, as a mail program folds "
                      "long lines");
      last_row = text;
      last_row_whole = whole;
    } else if (blank) {
      if (HasRows(table)) table = Table::kNone;
      last_row = {};
    } else {
      // Outside a table: a heading, a column line, or text to pass over.
      const Table columns = TableOfColumns(text);
      if (table == Table::kOwnWorldsAhead && SourceReport::MatchesKey(text, "XYR")) {
        table = Table::kOwnWorlds;
      } else if (columns != Table::kNone) {
        table = columns;
      } else if (EndsWith(text, "Worlds")) {
        const WordList heading = SplitWords(text);
        if (heading[2] == "Worlds" && heading.Count() == 2)
          table = heading[1] == "Your"    ? Table::kOwnWorldsAhead
                  : heading[1] == "Other" ? Table::kOtherWorlds
                                          : Table::kRaceWorlds;
      } else if (!map_done && table == Table::kNone && text.size() < 40 &&
                 StripBlanks(text) == "Map") {
        table = Table::kMapAhead;
      } else if (table == Table::kMapAhead && IsFrameLine(text)) {
        table = Table::kMap;
        map_done = true;
      }
      last_row = {};
    }
    // Quoting shows in the lines the converter reads: the header line, a
    // table's heading or column line, or one of its rows.
    if (quoted && !blank && (HasRows(table) || table == Table::kOwnWorldsAhead || IsHeaderLine(text)))
      return Damage(number, line, "its lines are quoted with \">\", as in a mail reply");
  }
  return std::nullopt;
}

}  // namespace turnconv
