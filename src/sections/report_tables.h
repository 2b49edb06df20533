// The report's tables, each described once: the key a section searches for,
// its column line as the report prints it, the stop a missing column line
// raises, the words of its rows and where its numbers are. The sections,
// the damage search and the stops' explanations all read these rows; a
// column added to a table is a change of its row and of its converter.
#ifndef TURNCONV_SECTIONS_REPORT_TABLES_H_
#define TURNCONV_SECTIONS_REPORT_TABLES_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "base/stop.h"
#include "text/words.h"

namespace turnconv {

/// One table of the report.
struct ReportTable {
  /// Its column line without blanks and tabs: what the sections search for.
  std::string_view key;
  /// The column line as the report prints it, for the stop's explanation.
  const char* columns;
  /// What its rows hold, as the explanation names it.
  const char* holds;
  /// Raised when a section finds its heading but not its column line.
  StopCode stop;
  /// Characters that mark a row before its first word (your planets), read
  /// as blanks.
  std::size_t mark_width;
  /// The words of a whole row, one letter a word: 'n' a number as the
  /// report writes one (sign, digits, a point), 'w' a whole number, '(' a
  /// turn in brackets, 'a' any word. A row matches one of them (the empty
  /// shape ends the list); a table without shapes takes any row.
  std::array<std::string_view, 2> shapes;

  /// Whether `line` (a line of the report) is its column line.
  bool IsColumnLine(std::string_view line) const;
};

// The tables opened by a column line, in the order the report prints them.
inline constexpr ReportTable kRaceTable = {
    "RaceDWSCRTurn", "Race D W S C R Turn", "its intelligence table",
    StopCode::kNoRaceColumns, 0, {"annnnaw", ""}};
inline constexpr ReportTable kStatusTable = {
    "DWSC", "D W S C", "its player status", StopCode::kNoStatusColumns, 0, {"", ""}};
inline constexpr ReportTable kDesignTable = {
    "NDAWSC", "N D A W S C", "your ship designs", StopCode::kNoDesignColumns, 0,
    {"annnnn", ""}};
/// A race's groups, read by the ship types section first and converted by
/// the other groups section, and a battle's group tables of every race.
inline constexpr ReportTable kRaceGroupTable = {
    "#NVAWS", "# N V A W S", "a race's groups", StopCode::kNoGroupColumns, 0,
    {"wannnnna", "wannnnn"}};
/// A battle's group tables are read line by line: their stop is never
/// raised.
inline constexpr ReportTable kBattleGroupTable = {
    "#TDWSC", "# T D W S C", "a battle's groups", StopCode::kNoGroupColumns, 0,
    {"wannnnna", "wannnnn"}};
inline constexpr ReportTable kBombingTable = {
    "ONPI$MCP", "O N P I $ M C P", "its bombings", StopCode::kNoBombingColumns, 0,
    {"aannnnnn", ""}};
inline constexpr ReportTable kIncomingTable = {
    "ODRSM", "O D R S M", "its incoming groups", StopCode::kNoIncomingColumns, 0, {"aannn", ""}};
/// Your planets: a mark in the first two columns; a planet not seen this
/// turn has the turn it was last seen in brackets for its last columns.
inline constexpr ReportTable kOwnPlanetTable = {
    "XYR", "X Y R", "your planets", StopCode::kNoPlanetColumns, 2,
    {"annnnnnnnna", "annnnnn("}};
inline constexpr ReportTable kRouteTable = {
    "N$MCE", "N $ M C E", "its routing table", StopCode::kNoPlanetColumns, 0, {"", ""}};
inline constexpr ReportTable kProductionTable = {
    "NPCU", "N P C U", "its ships in production", StopCode::kNoProductionColumns, 0, {"", ""}};
/// Your groups: a group in orbit may lack its distance.
inline constexpr ReportTable kOwnGroupTable = {
    "G#TDWS", "G # T D W S", "your groups", StopCode::kNoGroupColumns, 0,
    {"wwannnnanan", "wwannnnana"}};
/// A race's planets, under their heading "<race> Worlds" alone (no column
/// line: its stop is never raised).
inline constexpr ReportTable kRacePlanetTable = {
    "", "", "a race's planets", StopCode::kNoPlanetColumns, 0, kOwnPlanetTable.shapes};

/// The planets of nobody, under "Other Worlds": rows of one to five words,
/// none long enough for a mail program to fold.
inline constexpr ReportTable kOtherPlanetTable = {
    "", "", "the planets of nobody", StopCode::kNoPlanetColumns, 0, {"", ""}};

/// The same race's groups as read for its ship types, which take the
/// column line by its first five columns; the stop names why.
inline constexpr ReportTable kShipTypeGroupTable = {
    kRaceGroupTable.key.substr(0, 5), "# N V A W", "a race's groups (read for its ship types)",
    StopCode::kNoShipTypeColumns, 0, kRaceGroupTable.shapes};

/// The words of a race's group row, by number.
namespace group_word {
inline constexpr int kNumber = 1;
inline constexpr int kType = 2;
inline constexpr int kSpeed = 3;
inline constexpr int kArmament = 4;
inline constexpr int kWeapons = 5;
inline constexpr int kShields = 6;
inline constexpr int kMass = 7;
inline constexpr int kShips = 8;
}  // namespace group_word

/// The stop for a section that found a table's heading but not its column
/// line.
[[noreturn]] void StopWithoutColumns(const ReportTable& table);

/// The report's header line: word 1 "Nebrix" and word 4 "Turn"; the game is
/// word 3, the turn word 5 and the player's race word 7.
bool IsHeaderLine(const WordList& words);
inline constexpr int kHeaderGame = 3;
inline constexpr int kHeaderTurn = 5;
inline constexpr int kHeaderRace = 7;

/// The lines above and below the text map's rows: exactly 72 "-", nothing
/// else.
bool IsMapFrameLine(std::string_view line);

}  // namespace turnconv

#endif  // TURNCONV_SECTIONS_REPORT_TABLES_H_
