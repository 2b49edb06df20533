// Folded, cut and quoted reports, found in one pass over the report from
// the shapes of its tables: every table starts at its column line (a planet
// table of another race or of nobody at its heading) and ends at the first
// empty line, and its rows have a fixed number of words with numbers in
// fixed places. A mail program that folds a long row leaves two lines that
// are no rows on their own but make one when joined again; that join, not
// a short row alone, is the evidence, so that an odd but whole row is never
// taken for damage.
#include "sections/report_damage.h"

#include "sections/report_tables.h"
#include "text/numbers.h"
#include "text/words.h"

namespace turnconv {
namespace {

// Where the search is, outside a table's rows.
enum class Place {
  kNone,
  kOwnWorldsAhead,  // the player's planets: their column line is still to come
  kMapAhead,        // the text map: its upper frame line is still to come
  kMap,             // between the map's frame lines, where empty rows belong too
  kRows,            // in a table's rows
};

// The tables a column line opens, in the order their keys are tried.
constexpr const ReportTable* kColumnTables[] = {
    &kOwnGroupTable,  &kRaceGroupTable, &kBattleGroupTable, &kBombingTable,
    &kRaceTable,      &kDesignTable,    &kIncomingTable,    &kStatusTable,
    &kRouteTable,     &kProductionTable,
};

const ReportTable* TableOfColumns(std::string_view line) {
  for (const ReportTable* table : kColumnTables)
    if (table->IsColumnLine(line)) return table;
  return nullptr;
}

// The first characters of a column line, as a cut leaves them.
bool BeginsAColumnLine(std::string_view line) {
  const std::string key = StripBlanks(line);
  if (key.empty()) return false;
  if (kOwnPlanetTable.key.starts_with(key)) return true;
  for (const ReportTable* table : kColumnTables)
    if (table->key.starts_with(key)) return true;
  return false;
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

// The words of a line as SplitWords cuts it, without the one more word it
// makes of separators at the end.
int WordCount(const WordList& words, std::string_view line) {
  const int count = words.Count();
  return count > 0 && IsSeparator(line.back()) ? count - 1 : count;
}

bool HasShapes(const ReportTable& table) { return !table.shapes[0].empty(); }

// Word counts a whole row may have, checked on every row; a row with
// another count is looked at closer, with its neighbours.
bool HasRowCount(const ReportTable& table, int words) {
  if (!HasShapes(table)) return true;
  for (std::string_view shape : table.shapes)
    if (!shape.empty() && static_cast<int>(shape.size()) == words) return true;
  return false;
}

bool FitsWord(char kind, std::string_view word) {
  switch (kind) {
    case 'n':
      return IsNumber(word);
    case 'w':
      return IsWhole(word);
    case '(':
      return word.size() >= 3 && word.front() == '(' && word.back() == ')';
    default:
      return true;
  }
}

// A whole row of the table: its count of words and its words in place. A
// table without shapes has no row to tell a fold by.
bool IsRow(const ReportTable& table, std::string_view line) {
  std::string text(line);
  for (std::size_t i = 0; i < table.mark_width && i < text.size(); ++i) text[i] = ' ';
  const WordList words = SplitWords(text);
  const int count = WordCount(words, text);
  for (std::string_view shape : table.shapes) {
    if (shape.empty() || static_cast<int>(shape.size()) != count) continue;
    bool fits = true;
    for (int k = 1; k <= count && fits; ++k)
      fits = FitsWord(shape[static_cast<std::size_t>(k - 1)], words[k]);
    if (fits) return true;
  }
  return false;
}

// Two lines that are not both whole rows, but make one when joined: the
// row was folded, at a blank or inside a word. The join is tried as the
// bytes stand and with a blank between, for a mail program that drops the
// blanks at the end of the first part.
bool IsFoldedRow(const ReportTable& table, std::string_view first, std::string_view second) {
  std::string joined(first);
  joined += second;
  if (IsRow(table, joined)) return true;
  joined.assign(first);
  joined += ' ';
  joined += second;
  return IsRow(table, joined);
}

// The text of a line that a mail reply quoted, without its quote marks.
std::string_view Unquoted(std::string_view line) {
  while (!line.empty() && line.front() == '>') {
    line.remove_prefix(1);
    if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  }
  return line;
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// The words of a row, its mark read as blanks.
int RowWords(const ReportTable& table, std::string_view text) {
  if (table.mark_width == 0) return WordCount(SplitWords(text), text);
  std::string unmarked(text);
  for (std::size_t i = 0; i < table.mark_width && i < unmarked.size(); ++i) unmarked[i] = ' ';
  return WordCount(SplitWords(unmarked), unmarked);
}

ReportDamage Damage(std::size_t line_number, std::string_view line, const char* reason) {
  return ReportDamage{line_number, std::string(line), reason};
}

}  // namespace

std::optional<ReportDamage> FindReportDamage(const SourceReport& report) {
  Place place = Place::kNone;
  const ReportTable* table = nullptr;  // the table whose rows these are
  bool map_done = false;
  // The row before, while it is in the same table, and whether it was whole.
  std::string_view last_row;
  bool last_row_whole = true;
  bool header_seen = false;
  const std::size_t lines = report.LineCount();
  for (std::size_t n = 0; n < lines; ++n) {
    const std::size_t number = n + 1;
    const std::string_view line = report.LineAt(n);
    const bool has_line_end = n + 1 < lines || !report.EndsInsideLine();
    const bool quoted = !line.empty() && line.front() == '>';
    const std::string_view text = quoted ? Unquoted(line) : line;
    const bool blank = IsBlank(text);
    // The map's rows are rows too, empty ones included.
    const bool in_table = place == Place::kRows || place == Place::kMap;
    const bool in_rows = place == Place::kRows && !blank;

    // A table's last row is followed by an empty line, and the report goes
    // on after it: a table line without its line end was cut, even when
    // the cut left only blanks of it.
    if (!has_line_end && in_table)
      return Damage(number, line, "the report ends inside a table line, as a download cut short");
    // Cut inside the column line of a table to come, after the header (a
    // file of a line or two is no report): the table's rows are gone.
    if (!header_seen && !quoted) header_seen = IsHeaderLine(SplitWords(text));
    if (!has_line_end && header_seen && !quoted && !in_table && BeginsAColumnLine(text))
      return Damage(number, line, "the report ends inside a table line, as a download cut short");

    if (place == Place::kMap) {
      if (IsMapFrameLine(text)) place = Place::kNone;
    } else if (in_rows) {
      const bool whole = HasRowCount(*table, RowWords(*table, text));
      if (!last_row.empty() && (!whole || !last_row_whole) && IsFoldedRow(*table, last_row, text))
        return Damage(number, line,
                      "the table line before it goes on in this line, as a mail program folds "
                      "long lines");
      last_row = text;
      last_row_whole = whole;
    } else if (blank) {
      if (place == Place::kRows) place = Place::kNone;
      last_row = {};
    } else {
      // Outside a table: a heading, a column line, or text to pass over.
      const ReportTable* columns = TableOfColumns(text);
      if (place == Place::kOwnWorldsAhead && kOwnPlanetTable.IsColumnLine(text)) {
        place = Place::kRows;
        table = &kOwnPlanetTable;
      } else if (columns != nullptr) {
        place = Place::kRows;
        table = columns;
      } else if (text.ends_with("Worlds")) {
        const WordList heading = SplitWords(text);
        if (heading[2] == "Worlds" && heading.Count() == 2) {
          if (heading[1] == "Your") {
            place = Place::kOwnWorldsAhead;
          } else {
            place = Place::kRows;
            table = heading[1] == "Other" ? &kOtherPlanetTable : &kRacePlanetTable;
          }
        }
      } else if (!map_done && place == Place::kNone && text.size() < 40 &&
                 StripBlanks(text) == "Map") {
        place = Place::kMapAhead;
      } else if (place == Place::kMapAhead && IsMapFrameLine(text)) {
        place = Place::kMap;
        map_done = true;
      }
      last_row = {};
    }
    // Quoting shows in the lines the converter reads: the header line, a
    // table's heading or column line, or one of its rows.
    if (quoted && !blank &&
        (place == Place::kRows || place == Place::kMap || place == Place::kOwnWorldsAhead ||
         IsHeaderLine(SplitWords(text))))
      return Damage(number, line, "its lines are quoted with \">\", as in a mail reply");
  }
  return std::nullopt;
}

std::optional<ReportDamage> FindReportDamage(std::string_view report) {
  return FindReportDamage(SourceReport(report, nullptr));
}

}  // namespace turnconv
