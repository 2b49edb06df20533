// Folded, cut, quoted and otherwise changed reports, found in one pass over
// the report from the shapes of its tables: every table starts at its
// column line (a planet table of another race or of nobody at its heading)
// and ends at the first empty line, and each of its rows has the words its
// table allows, with numbers, names and marks in their places and nothing
// but blanks and tabs between them. A mail program that folds a long row
// leaves two lines that make one row when joined again, and is told so; any
// other row that its table does not allow is damage of its own, whatever
// changed it.
#include "sections/report_damage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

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
  kMessages,        // the free text of the messages or orders, up to the player's status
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

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number as the report's number reading takes it whole: sign,
// digits, a point, and an exponent of at most 4998 either way. A comma is
// no part of one.
bool IsNumberWithExponent(std::string_view word) {
  std::size_t p = 0;
  if (p < word.size() && (word[p] == '-' || word[p] == '+')) ++p;
  bool digits = false;
  for (; p < word.size() && IsDigit(word[p]); ++p) digits = true;
  if (p < word.size() && word[p] == '.')
    for (++p; p < word.size() && IsDigit(word[p]); ++p) digits = true;
  if (!digits) return false;
  if (p < word.size() && (word[p] == 'e' || word[p] == 'E')) {
    ++p;
    if (p < word.size() && (word[p] == '-' || word[p] == '+')) ++p;
    int exponent = 0;
    const std::size_t first = p;
    for (; p < word.size() && IsDigit(word[p]) && p - first < 5; ++p)
      exponent = exponent * 10 + (word[p] - '0');
    if (p == first || exponent > 4998) return false;
  }
  return p == word.size();
}

// IsNumberWithExponent, quick for the digits and point that every number
// of a table row is.
bool IsNumber(std::string_view word) {
  std::size_t p = 0;
  if (p < word.size() && (word[p] == '-' || word[p] == '+')) ++p;
  // A name is told by its first character.
  if (p == word.size() || !(IsDigit(word[p]) || word[p] == '.')) return false;
  const std::size_t first = p;
  while (p < word.size() && IsDigit(word[p])) ++p;
  if (p < word.size() && word[p] == '.') {
    const std::size_t point = p;
    for (++p; p < word.size() && IsDigit(word[p]);) ++p;
    if (p == word.size()) return p - first > 1 || point != first;
  } else if (p == word.size()) {
    return p > first;
  }
  return IsNumberWithExponent(word);
}

// A whole number as the report's integer reading takes it: digits after a
// sign, quickly, or anything else ReadInt takes ("$1F").
bool IsWhole(std::string_view word) {
  if (word.empty()) return false;
  std::size_t p = word[0] == '-' || word[0] == '+' ? 1 : 0;
  const std::size_t first = p;
  while (p < word.size() && IsDigit(word[p])) ++p;
  if (p == word.size() && p > first && p - first < 10) return true;
  std::int32_t value = 0;
  return ReadInt(word, &value);
}

// The words of a line as SplitWords cuts it, without the one more word it
// makes of separators at the end.
int WordCount(const WordList& words, std::string_view line) {
  const int count = words.Count();
  return count > 0 && IsSeparator(line.back()) ? count - 1 : count;
}

// A turn in brackets, as a planet not seen this turn shows it: "(23)".
bool IsTurn(std::string_view word) {
  return word.size() >= 3 && word.front() == '(' && word.back() == ')';
}

// What the words of a row are, one bit a word (bit k - 1 for word k).
struct WordKinds {
  std::uint32_t numbers = 0;
  std::uint32_t whole = 0;
  std::uint32_t turns = 0;
  std::uint32_t dashes = 0;
};

// One shape as masks of the words that must be of each kind.
struct ShapeMasks {
  int words = 0;
  std::uint32_t number = 0, name = 0, whole = 0, turn = 0, number_or_dash = 0;
};

// A table's shapes as masks, and which words a row is asked about.
struct ShapeNeeds {
  std::array<ShapeMasks, 5> shapes{};
  int count = 0;
  std::uint32_t number = 0, whole = 0, turn = 0, dash = 0;
};

ShapeNeeds NeedsOf(const ReportTable& table) {
  ShapeNeeds needs;
  for (std::string_view shape : table.shapes) {
    if (shape.empty()) break;
    ShapeMasks& masks = needs.shapes[static_cast<std::size_t>(needs.count++)];
    masks.words = static_cast<int>(shape.size());
    for (std::size_t i = 0; i < shape.size(); ++i) {
      const std::uint32_t bit = std::uint32_t{1} << i;
      switch (shape[i]) {
        case 'n':
          masks.number |= bit;
          break;
        case 'p':
          masks.name |= bit;
          break;
        case '-':
          masks.number_or_dash |= bit;
          needs.dash |= bit;
          break;
        case 'w':
          masks.whole |= bit;
          break;
        case '(':
          masks.turn |= bit;
          break;
        default:
          break;
      }
    }
    needs.number |= masks.number | masks.name | masks.number_or_dash;
    needs.whole |= masks.whole;
    needs.turn |= masks.turn;
  }
  return needs;
}

// `known` marks words already read as numbers other than 0: TextToReal
// gives 0 for anything it does not take whole, so those are numbers.
WordKinds KindsOf(const ShapeNeeds& needs, const WordList& words, int count,
                  std::uint32_t known) {
  const std::uint32_t present = count >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << count) - 1;
  WordKinds kinds;
  kinds.numbers = known & needs.number & present;
  for (std::uint32_t ask = needs.number & ~known & present; ask != 0; ask &= ask - 1) {
    const int k = std::countr_zero(ask) + 1;
    if (IsNumber(words[k])) kinds.numbers |= std::uint32_t{1} << (k - 1);
  }
  for (std::uint32_t ask = needs.whole & present; ask != 0; ask &= ask - 1) {
    const int k = std::countr_zero(ask) + 1;
    if (IsWhole(words[k])) kinds.whole |= std::uint32_t{1} << (k - 1);
  }
  for (std::uint32_t ask = needs.turn & present; ask != 0; ask &= ask - 1) {
    const int k = std::countr_zero(ask) + 1;
    if (IsTurn(words[k])) kinds.turns |= std::uint32_t{1} << (k - 1);
  }
  for (std::uint32_t ask = needs.dash & present; ask != 0; ask &= ask - 1) {
    const int k = std::countr_zero(ask) + 1;
    if (words[k] == "-") kinds.dashes |= std::uint32_t{1} << (k - 1);
  }
  return kinds;
}

// The words of a group row whose numbers were read as other than 0.
std::uint32_t NonZeroWords(const GroupRow& row) {
  const auto bit = [](int word) { return std::uint32_t{1} << (word - 1); };
  return (row.speed().IsZero() ? 0 : bit(group_word::kSpeed)) |
         (row.armament() == 0 ? 0 : bit(group_word::kArmament)) |
         (row.shields().IsZero() ? 0 : bit(group_word::kShields)) |
         (row.mass().IsZero() ? 0 : bit(group_word::kMass));
}

// Whether the words of a row fit one of its table's shapes; any row fits a
// table without shapes.
bool FitsShape(const ReportTable& table, const ShapeNeeds& needs, const WordList& words,
               int count, std::uint32_t known = 0) {
  if (needs.count == 0) return true;
  if (count > WordList::kSlots) return false;
  const WordKinds kinds = KindsOf(needs, words, count, known);
  const std::uint32_t present = (std::uint32_t{1} << count) - 1;
  for (int i = 0; i < needs.count; ++i) {
    const ShapeMasks& shape = needs.shapes[static_cast<std::size_t>(i)];
    if (count != shape.words &&
        (table.fewest_words == 0 || count < table.fewest_words || count > shape.words))
      continue;
    if ((shape.number & present & ~kinds.numbers) == 0 && (shape.name & kinds.numbers) == 0 &&
        (shape.whole & present & ~kinds.whole) == 0 && (shape.turn & present & ~kinds.turns) == 0 &&
        (shape.number_or_dash & present & ~(kinds.numbers | kinds.dashes)) == 0)
      return true;
  }
  return false;
}

// A row's text with its mark read as blanks.
std::string_view Unmarked(const ReportTable& table, std::string_view text, std::string* copy) {
  if (table.mark_width == 0) return text;
  copy->assign(text);
  for (std::size_t i = 0; i < table.mark_width && i < copy->size(); ++i) (*copy)[i] = ' ';
  return *copy;
}

// A whole row of the table: its words in place.
bool IsRow(const ReportTable& table, std::string_view line) {
  std::string copy;
  const std::string_view text = Unmarked(table, line, &copy);
  const WordList words = SplitWords(text);
  return FitsShape(table, NeedsOf(table), words, WordCount(words, text));
}

// Two lines that are not both whole rows, but make one when joined: the
// row was folded, at a blank or inside a word. The join is tried as the
// bytes stand and with a blank between, for a mail program that drops the
// blanks at the end of the first part. Only a table of fixed shapes tells.
bool IsFoldedRow(const ReportTable& table, std::string_view first, std::string_view second) {
  if (table.shapes[0].empty()) return false;
  std::string joined(first);
  joined += second;
  if (IsRow(table, joined)) return true;
  joined.assign(first);
  joined += ' ';
  joined += second;
  return IsRow(table, joined);
}

// What a byte that the report never writes in a line it reads by words is.
enum class Foreign { kNone, kNoBreakSpace, kOther };

// Whether any of 8 bytes is a control character, DEL or no ASCII character.
bool MaybeForeign(std::uint64_t x) {
  const std::uint64_t below_blank = (x - kOnes * 0x20) & ~x;
  const std::uint64_t del = x ^ (kOnes * 0x7F);
  return (((below_blank | x) & kHighBits) | ((del - kOnes) & ~del & kHighBits)) != 0;
}

// The byte at `i` of `line` and what follows it: a control character but
// the tab, DEL, a no-break space (its UTF-8 form, its narrow form, or a
// byte 0xA0 after an ASCII character or another one: no part of a UTF-8
// character) or a character that text
// through a web page or a word processor gains unseen (a zero-width space
// or joiner, a soft hyphen, a byte-order mark). Other bytes past ASCII may
// be letters of a name.
Foreign ForeignAt(std::string_view line, std::size_t i) {
  const auto at = [&](std::size_t k) {
    return k < line.size() ? static_cast<unsigned char>(line[k]) : 0u;
  };
  const unsigned c = at(i);
  if (c == '\t') return Foreign::kNone;
  if (c < 0x20 || c == 0x7F) return Foreign::kOther;
  if (c == 0xA0 && (i == 0 || at(i - 1) < 0x80 || at(i - 1) == 0xA0)) return Foreign::kNoBreakSpace;
  if (c == 0xC2 && at(i + 1) == 0xA0) return Foreign::kNoBreakSpace;
  if (c == 0xC2 && at(i + 1) == 0xAD) return Foreign::kOther;
  if (c == 0xE2 && at(i + 1) == 0x80 && at(i + 2) == 0xAF) return Foreign::kNoBreakSpace;
  if (c == 0xE2 && at(i + 1) == 0x80 && at(i + 2) >= 0x8B && at(i + 2) <= 0x8D)
    return Foreign::kOther;
  if (c == 0xE2 && at(i + 1) == 0x81 && at(i + 2) == 0xA0) return Foreign::kOther;
  if (c == 0xEF && at(i + 1) == 0xBB && at(i + 2) == 0xBF) return Foreign::kOther;
  return Foreign::kNone;
}

// The first foreign byte of a line, eight bytes looked at in one step
// where none is: every row of a report is.
Foreign FindForeign(std::string_view line, std::size_t* where) {
  std::size_t i = 0;
  for (; i < line.size(); i += 8) {
    const std::size_t n = std::min<std::size_t>(8, line.size() - i);
    std::uint64_t x = kOnes * 'a';  // past the line: a letter
    std::memcpy(&x, line.data() + i, n);
    if (!MaybeForeign(x)) continue;
    for (std::size_t k = i; k < i + n; ++k) {
      const Foreign foreign = ForeignAt(line, k);
      if (foreign != Foreign::kNone) {
        *where = k;
        return foreign;
      }
    }
  }
  return Foreign::kNone;
}

// The text of a line that a mail reply quoted, without its quote marks.
std::string_view Unquoted(std::string_view line) {
  while (!line.empty() && line.front() == '>') {
    line.remove_prefix(1);
    if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  }
  return line;
}

// The digits after the decimal point of a line's last word; -1 where it
// has none.
int LastDecimals(std::string_view line) {
  while (!line.empty() && IsSeparator(line.back())) line.remove_suffix(1);
  const std::size_t blank = line.find_last_of(" \t");
  const std::string_view word = blank == std::string_view::npos ? line : line.substr(blank + 1);
  const std::size_t point = word.find('.');
  return point == std::string_view::npos ? -1 : static_cast<int>(word.size() - point - 1);
}

// A last line without its line end, as a copy into an editor saves a
// report, that is a whole row of its table: of the table's shape, with as
// many words as the row before it (or as the fullest shape, where it is
// the first), and its last word of the shape of the row before's, a number
// not cut inside its decimals (two, where it is the first).
bool IsWholeLastRow(const ReportTable& table, const ShapeNeeds& needs, std::string_view text,
                    std::string_view row_before, std::string* copy) {
  const std::string_view row = Unmarked(table, text, copy);
  const WordList words = SplitWords(row);
  const int count = WordCount(words, row);
  if (count == 0 || !FitsShape(table, needs, words, count)) return false;
  const int decimals = LastDecimals(text);
  if (row_before.empty()) {
    int fullest = 0;
    for (int k = 0; k < needs.count; ++k)
      fullest = std::max(fullest, needs.shapes[static_cast<std::size_t>(k)].words);
    return (needs.count == 0 || count == fullest) && (decimals < 0 || decimals == 2);
  }
  std::string before_copy;
  const std::string_view before = Unmarked(table, row_before, &before_copy);
  return count == WordCount(SplitWords(before), before) && decimals == LastDecimals(row_before);
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

ReportDamage Damage(std::size_t line_number, std::string_view line, const char* reason) {
  return ReportDamage{line_number, std::string(line), reason};
}

constexpr const char* kNoBreakSpaces =
    "no-break spaces stand where the report has blanks, as a mail program that turns a web page "
    "into text leaves them";
constexpr const char* kForeignCharacter =
    "a table line holds a character the report never writes in one, as a mail program, a web "
    "page or an editor adds";
constexpr const char* kNotARow =
    "the table line does not have its table's columns, as when a mail program joins short lines "
    "or an editor changes a number";

// One pass over the report, up to its first damage.
std::optional<ReportDamage> Search(const SourceReport& report, GroupRows* group_rows) {
  Place place = Place::kNone;
  const ReportTable* table = nullptr;  // the table whose rows these are
  ShapeNeeds needs;                    // what its shapes ask of a row's words
  bool map_done = false;
  // The row before, while it is in the same table, and whether it was whole.
  std::string_view last_row;
  bool last_row_whole = true;
  bool header_seen = false;
  std::string copy;
  const std::size_t lines = report.LineCount();
  for (std::size_t n = 0; n < lines; ++n) {
    const std::size_t number = n + 1;
    const std::string_view line = report.LineAt(n);
    const bool has_line_end = n + 1 < lines || !report.EndsInsideLine();
    const bool quoted = !line.empty() && line.front() == '>';
    const std::string_view text = quoted ? Unquoted(line) : line;
    const bool blank = IsBlank(text);

    // The free text of the messages is copied as it stands, whatever it holds.
    if (place == Place::kMessages) {
      if (StripControls(text) != kPlayerStatusKey) continue;
      place = Place::kNone;
    }
    // The map's rows are rows too, empty ones included.
    const bool in_table = place == Place::kRows || place == Place::kMap;
    const bool in_rows = place == Place::kRows && !blank;

    // A table's last row is followed by an empty line, and the report goes
    // on after it: a table line without its line end was cut, even when
    // the cut left only blanks of it.
    if (!has_line_end && in_table &&
        !(in_rows && !quoted && IsWholeLastRow(*table, needs, text, last_row, &copy)))
      return Damage(number, line, "the report ends inside a table line, as a download cut short");
    // Cut inside the column line of a table to come, after the header (a
    // file of a line or two is no report): the table's rows are gone.
    if (!header_seen && !quoted) header_seen = IsHeaderLine(SplitWords(text));
    if (!has_line_end && header_seen && !quoted && !in_table && BeginsAColumnLine(text))
      return Damage(number, line, "the report ends inside a table line, as a download cut short");

    std::optional<ReportDamage> row_damage;
    std::size_t foreign_at = 0;
    const Foreign foreign =
        report.IsPlainLine(n) ? Foreign::kNone : FindForeign(text, &foreign_at);
    if (place == Place::kMap) {
      if (IsMapFrameLine(text)) place = Place::kNone;
    } else if (in_rows) {
      const std::string_view row = Unmarked(*table, text, &copy);
      const WordList words = SplitWords(row);
      // Another race's group row is read for the sections here, and the
      // numbers it gave are numbers.
      std::uint32_t known = 0;
      if (foreign == Foreign::kNone && group_rows != nullptr && table == &kRaceGroupTable) {
        group_rows->Read(report, n, words);
        known = NonZeroWords(group_rows->At(n));
      }
      const bool whole = foreign == Foreign::kNone &&
                         FitsShape(*table, needs, words, WordCount(words, row), known);
      if (!last_row.empty() && (!whole || !last_row_whole) && IsFoldedRow(*table, last_row, text))
        return Damage(number, line,
                      "the table line before it goes on in this line, as a mail program folds "
                      "long lines");
      // A row that its table does not allow, unless the next line makes it
      // whole, which is told there.
      if (!whole && foreign == Foreign::kNone &&
          !(n + 1 < lines && IsFoldedRow(*table, text, Unquoted(report.LineAt(n + 1)))))
        row_damage = Damage(number, line, kNotARow);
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
        needs = NeedsOf(*table);
      } else if (columns != nullptr) {
        place = Place::kRows;
        table = columns;
        needs = NeedsOf(*table);
      } else if (text.ends_with("Worlds")) {
        const WordList heading = SplitWords(text);
        if (heading[2] == "Worlds" && heading.Count() == 2) {
          if (heading[1] == "Your") {
            place = Place::kOwnWorldsAhead;
          } else {
            place = Place::kRows;
            table = heading[1] == "Other" ? &kOtherPlanetTable : &kRacePlanetTable;
            needs = NeedsOf(*table);
          }
        }
      } else if (place == Place::kNone && (SourceReport::MatchesKey(text, kMessagesKey) ||
                                           SourceReport::MatchesKey(text, kOrdersKey))) {
        place = Place::kMessages;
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
    // No-break spaces stand for blanks in any line the converter reads by
    // its words; other foreign characters are damage in a table's rows.
    if (foreign == Foreign::kNoBreakSpace) {
      ReportDamage damage = Damage(number, line, kNoBreakSpaces);
      damage.no_break_spaces = true;
      return damage;
    }
    if (foreign == Foreign::kOther && (in_rows || place == Place::kMap))
      return Damage(number, line, kForeignCharacter);
    if (row_damage) return row_damage;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ReportDamage> FindReportDamage(const SourceReport& report,
                                             GroupRows* group_rows) {
  return Search(report, group_rows);
}

std::optional<ReportDamage> FindReportDamage(std::string_view report) {
  return FindReportDamage(SourceReport(report, nullptr));
}

std::string RepairNoBreakSpaces(const SourceReport& report) {
  // The free text of the messages, as the search tells it, but to the end
  // of its block whatever comes after.
  std::vector<bool> messages(report.LineCount(), false);
  bool in_messages = false;
  for (std::size_t n = 0; n < report.LineCount(); ++n) {
    const std::string_view text = report.LineAt(n);
    if (in_messages) {
      in_messages = StripControls(text) != kPlayerStatusKey;
      messages[n] = in_messages;
    } else {
      in_messages = SourceReport::MatchesKey(text, kMessagesKey) ||
                    SourceReport::MatchesKey(text, kOrdersKey);
    }
  }
  const std::string_view bytes = report.Bytes();
  std::string out;
  out.reserve(bytes.size());
  std::size_t copied = 0;
  for (std::size_t n = 0; n < report.LineCount(); ++n) {
    if (messages[n]) continue;
    const std::string_view line = report.LineAt(n);
    const auto start = static_cast<std::size_t>(line.data() - bytes.data());
    for (std::size_t i = 0; i < line.size(); ++i) {
      std::size_t width = 0;
      if (ForeignAt(line, i) == Foreign::kNoBreakSpace)
        width = static_cast<unsigned char>(line[i]) == 0xA0 ? 1
                : static_cast<unsigned char>(line[i]) == 0xC2 ? 2
                                                               : 3;
      if (width == 0) continue;
      out.append(bytes.substr(copied, start + i - copied));
      out += ' ';
      copied = start + i + width;
      i += width - 1;
    }
  }
  out.append(bytes.substr(copied));
  return out;
}

}  // namespace turnconv
