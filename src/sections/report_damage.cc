// Folded, cut and quoted reports, found in one pass over the report from
// the shapes of its tables: every table starts at its column line (a planet
// table of another race or of nobody at its heading) and ends at the first
// empty line, and its rows have a fixed number of words with numbers in
// fixed places. A mail program that folds a long row leaves two lines that
// are no rows on their own but make one when joined again; that join, not
// a short row alone, is the evidence, so that an odd but whole row is never
// taken for damage.
#include "sections/report_damage.h"

#include <bit>
#include <cstdint>
#include <cstring>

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
  return table != Table::kNone && table != Table::kOwnWorldsAhead && table != Table::kMapAhead;
}

struct Columns {
  std::string_view key;
  Table table;
};

// A column line names the table that follows it.
constexpr Columns kColumns[] = {
    {"G#TDWS", Table::kYourGroups},
    {"#NVAW", Table::kGroups},
    {"#TDWSC", Table::kGroups},
    {"ONPI$MCP", Table::kBombings},
    {"RaceDWSCRTurn", Table::kIntelligence},
    {"NDAWSC", Table::kDesigns},
    {"ODRSM", Table::kIncoming},
    {"DWSC", Table::kPlain},
    {"N$MCE", Table::kPlain},
    {"NPCU", Table::kPlain},
};

Table TableOfColumns(std::string_view line) {
  for (const Columns& columns : kColumns)
    if (SourceReport::MatchesKey(line, columns.key)) return columns.table;
  return Table::kNone;
}

// The first characters of a column line, as a cut leaves them.
bool BeginsAColumnLine(std::string_view line) {
  const std::string key = StripBlanks(line);
  if (key.empty()) return false;
  if (std::string_view("XYR").starts_with(key)) return true;
  for (const Columns& columns : kColumns)
    if (columns.key.starts_with(key)) return true;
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

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Full;

// The high bit of every byte of x that is zero.
std::uint64_t ZeroBytes(std::uint64_t x) { return ~(((x & kLowBits) + kLowBits) | x) & kHighBits; }

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// The sum of the high bits of the bytes.
int CountHighBits(std::uint64_t bits) {
  return static_cast<int>((((bits >> 7) & 0x0101010101010101ull) * 0x0101010101010101ull) >> 56);
}

// Counts the words of a line, runs of characters between blanks and tabs,
// from `from` up to the first CR or LF or `end`, and gives where it stopped
// in `stop`. Every line of a report is read here, so eight characters are
// looked at in one step: a word starts where a separator (or the start) is
// followed by another character.
int ScanWords(const char* text, std::size_t from, std::size_t end, std::size_t* stop) {
  // The high bit of the byte before the first: a separator.
  std::uint64_t separator_before = kLittleEndian ? 0x80 : 0x80ull << 56;
  int count = 0;
  std::size_t i = from;
  for (; i + 8 <= end; i += 8) {
    std::uint64_t x;
    std::memcpy(&x, text + i, 8);
    const std::uint64_t separators =
        ZeroBytes(x ^ 0x2020202020202020ull) | ZeroBytes(x ^ 0x0909090909090909ull);
    const std::uint64_t line_ends =
        ZeroBytes(x ^ 0x0D0D0D0D0D0D0D0Dull) | ZeroBytes(x ^ 0x0A0A0A0A0A0A0A0Aull);
    // Each byte's high bit set when the byte before it is a separator.
    const std::uint64_t before =
        kLittleEndian ? (separators << 8) | separator_before : (separators >> 8) | separator_before;
    const std::uint64_t starts = ~separators & kHighBits & before;
    if (line_ends != 0) {
      const int kept =
          (kLittleEndian ? std::countr_zero(line_ends) : std::countl_zero(line_ends)) / 8;
      if (kept > 0)
        count += CountHighBits(
            starts & (kLittleEndian ? ~0ull >> (64 - 8 * kept) : ~0ull << (64 - 8 * kept)));
      *stop = i + static_cast<std::size_t>(kept);
      return count;
    }
    count += CountHighBits(starts);
    separator_before = kLittleEndian ? separators >> 56 : separators << 56;
  }
  bool after_separator = separator_before != 0;
  for (; i < end && text[i] != '\r' && text[i] != '\n'; ++i) {
    const bool separator = IsSeparator(text[i]);
    count += !separator && after_separator;
    after_separator = separator;
  }
  *stop = i;
  return count;
}

// The words of a line; the player's planet rows lose their first two
// characters (a marker) first.
int CountWords(std::string_view line, std::size_t skip) {
  std::size_t stop = 0;
  return skip >= line.size() ? 0 : ScanWords(line.data(), skip, line.size(), &stop);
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
      // Rows of one to five words are whole, and none is long enough for a
      // mail program to fold.
      return true;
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
      return NumbersAt(w, 2, 7) && w[8].size() >= 3 && w[8].front() == '(' && w[8].back() == ')';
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

// The lines of the report as the converter cuts them: at CR LF, a lone CR
// or a lone LF; a character 26 ends the report. Each line's words are
// counted on the way.
class LineReader {
 public:
  explicit LineReader(std::string_view report) : report_(report), end_(report.size()) {
    if (const void* mark = std::memchr(report.data(), 26, report.size()))
      end_ = static_cast<std::size_t>(static_cast<const char*>(mark) - report.data());
  }

  bool Next(std::string_view* line, bool* has_line_end, int* words) {
    if (next_ >= end_) return false;
    std::size_t stop = end_;
    *words = ScanWords(report_.data(), next_, end_, &stop);
    *line = report_.substr(next_, stop - next_);
    // A line that the end mark closes was written whole.
    *has_line_end = stop < report_.size();
    next_ = stop + (stop + 1 < end_ && report_[stop] == '\r' && report_[stop + 1] == '\n' ? 2 : 1);
    return true;
  }

 private:
  std::string_view report_;
  std::size_t end_;  // the first character 26, or the report's end
  std::size_t next_ = 0;
};

// The digits after the decimal point of a line's last word; -1 where it
// has none.
int LastDecimals(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  const std::size_t blank = line.find_last_of(" \t");
  const std::string_view word = blank == std::string_view::npos ? line : line.substr(blank + 1);
  const std::size_t point = word.find('.');
  return point == std::string_view::npos ? -1 : static_cast<int>(word.size() - point - 1);
}

// The largest count of words a row of the table has.
int FullRowCount(Table table) {
  for (int words = WordList::kSlots; words > 0; --words)
    if (HasRowCount(table, words)) return words;
  return 0;
}

// A last line without its line end, as a copy into an editor saves a
// report, that is a whole row of its table: as many words as the row
// before it (or as a full row, where it is the first), and its last word
// of the same shape as the row before's, a number not cut inside its
// decimals (two, where it is the first).
bool IsWholeLastRow(Table table, int words, std::string_view text, std::string_view row_before,
                    int words_before) {
  if (words == 0 || !HasRowCount(table, words)) return false;
  if (words != (row_before.empty() ? FullRowCount(table) : words_before)) return false;
  const int decimals = LastDecimals(text);
  if (row_before.empty()) return decimals < 0 || decimals == 2;
  return decimals == LastDecimals(row_before);
}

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
  int last_row_words = 0;
  bool header_seen = false;
  int words = 0;
  while (reader.Next(&line, &has_line_end, &words)) {
    ++number;
    const bool quoted = !line.empty() && line.front() == '>';
    const std::string_view text = quoted ? Unquoted(line) : line;
    if (quoted) words = CountWords(text, 0);
    const bool blank = words == 0;
    const bool in_rows = HasRows(table) && !(blank && table != Table::kMap);

    // A table's last row is followed by an empty line, and the report goes
    // on after it: a table line without its line end was cut, even when
    // the cut left only blanks of it.
    if (!has_line_end && HasRows(table) &&
        !IsWholeLastRow(table,
                        table == Table::kOwnWorlds ? CountWords(text, MarkerWidth(table)) : words,
                        text, last_row, last_row_words))
      return Damage(number, line, "the report ends inside a table line, as a download cut short");
    // Cut inside the column line of a table to come, after the header (a
    // file of a line or two is no report): the table's rows are gone.
    if (!header_seen && !quoted) header_seen = IsHeaderLine(text);
    if (!has_line_end && header_seen && !quoted && !HasRows(table) && table != Table::kMap &&
        BeginsAColumnLine(text))
      return Damage(number, line, "the report ends inside a table line, as a download cut short");

    if (table == Table::kMap) {
      if (IsFrameLine(text)) table = Table::kNone;
    } else if (in_rows) {
      if (table == Table::kOwnWorlds) words = CountWords(text, MarkerWidth(table));
      const bool whole = HasRowCount(table, words);
      if (!last_row.empty() && (!whole || !last_row_whole) && IsFoldedRow(table, last_row, text))
        return Damage(number, line,
                      "the table line before it goes on in this line, as a mail program folds "
                      "long lines");
      last_row = text;
      last_row_whole = whole;
      last_row_words = words;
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
      } else if (text.ends_with("Worlds")) {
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
    if (quoted && !blank &&
        (HasRows(table) || table == Table::kOwnWorldsAhead || IsHeaderLine(text)))
      return Damage(number, line, "its lines are quoted with \">\", as in a mail reply");
  }
  return std::nullopt;
}

}  // namespace turnconv
