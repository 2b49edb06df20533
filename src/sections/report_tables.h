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
  /// The rows the table has, each as the words of a whole row, one letter
  /// a word: 'n' a number as the report writes one (sign, digits, a point),
  /// '-' a number or "-" for none, 'w' a whole number, '(' a turn in
  /// brackets, 'p' a name or a shortened
  /// name (a planet, a ship type: any word that is no number), 'a' any
  /// word. A row matches one of them (the empty shape ends the list). The
  /// rows a real report may have in other shapes (a column it may leave
  /// out) are listed as shapes of their own; a table without shapes takes
  /// any row.
  std::array<std::string_view, 5> shapes;
  /// A row may also stop short of its shape's last words, after this many
  /// (0: no row does): the words it has fit the shape's first ones, and the
  /// converter reads the rest as missing.
  int fewest_words = 0;

  /// Whether `line` (a line of the report) is its column line.
  bool IsColumnLine(std::string_view line) const;
};

// The tables opened by a column line, in the order the report prints them.
inline constexpr ReportTable kRaceTable = {
    "RaceDWSCRTurn", "Race D W S C R Turn", "its intelligence table",
    StopCode::kNoRaceColumns, 0, {"annnnaw"}};
/// The player's status: the race's row, then one figure a line.
inline constexpr ReportTable kStatusTable = {
    "DWSC", "D W S C", "its player status", StopCode::kNoStatusColumns, 0, {"annnn", "an"}};
inline constexpr ReportTable kDesignTable = {
    "NDAWSC", "N D A W S C", "your ship designs", StopCode::kNoDesignColumns, 0,
    {"pnnnnn"}};
/// A race's groups, read by the ship types section first and converted by
/// the other groups section; a group may lack its destination. A battle's
/// group tables have the same column line, with the ships left last.
inline constexpr ReportTable kRaceGroupTable = {
    "#NVAWS", "# N V A W S", "a race's groups", StopCode::kNoGroupColumns, 0,
    {"wpnnnnnp", "wpnnnnnn", "wpnnnnn"}};
/// A battle's group tables are read line by line: their stop is never
/// raised. Their last column is the ships left.
inline constexpr ReportTable kBattleGroupTable = {
    "#TDWSC", "# T D W S C", "a battle's groups", StopCode::kNoGroupColumns, 0,
    {"wpnnnnnn", "wpnnnnn"}};
inline constexpr ReportTable kBombingTable = {
    "ONPI$MCP", "O N P I $ M C P", "its bombings", StopCode::kNoBombingColumns, 0,
    {"apnnnnnn"}};
inline constexpr ReportTable kIncomingTable = {
    "ODRSM", "O D R S M", "its incoming groups", StopCode::kNoIncomingColumns, 0, {"ppnnn"}};
/// Your planets: a mark in the first two columns; a planet not seen this
/// turn has the turn it was last seen in brackets for its last columns. A
/// row may stop after the S value, the last one the map takes.
inline constexpr ReportTable kOwnPlanetTable = {
    "XYR", "X Y R", "your planets", StopCode::kNoPlanetColumns, 2,
    {"pnnnnnnnnna", "pnnnnnn("}, 5};
inline constexpr ReportTable kRouteTable = {
    "N$MCE", "N $ M C E", "its routing table", StopCode::kNoPlanetColumns, 0, {"ppppp"}};
inline constexpr ReportTable kProductionTable = {
    "NPCU", "N P C U", "its ships in production", StopCode::kNoProductionColumns, 0, {"ppnn"}};
/// Your groups: a group in orbit has "-" or 0 for its distance, or none.
inline constexpr ReportTable kOwnGroupTable = {
    "G#TDWS", "G # T D W S", "your groups", StopCode::kNoGroupColumns, 0,
    {"wwpnnnnanp-", "wwpnnnnanp"}};
/// A race's planets, under their heading "<race> Worlds" alone (no column
/// line: its stop is never raised).
inline constexpr ReportTable kRacePlanetTable = {
    "", "", "a race's planets", StopCode::kNoPlanetColumns, 0, kOwnPlanetTable.shapes,
    kOwnPlanetTable.fewest_words};

/// The planets of nobody, under "Other Worlds": an uninhabited planet with
/// its R and S values (or its R value alone), or a planet known by its
/// position, of one to three words.
inline constexpr ReportTable kOtherPlanetTable = {
    "", "", "the planets of nobody", StopCode::kNoPlanetColumns, 0,
    {"pnnnn", "pnnn", "pnn", "pn", "p"}};

/// The same race's groups as read for its ship types, which take the
/// column line by its first five columns; the stop names why.
inline constexpr ReportTable kShipTypeGroupTable = {
    kRaceGroupTable.key.substr(0, 5), "# N V A W", "a race's groups (read for its ship types)",
    StopCode::kNoShipTypeColumns, 0, kRaceGroupTable.shapes};

/// The keys of the lines that open the free text of the global messages,
/// or of the player's orders, and of the line that ends it.
inline constexpr std::string_view kMessagesKey = "GLOBALMessages";
inline constexpr std::string_view kOrdersKey = "YourOrders";
inline constexpr std::string_view kPlayerStatusKey = "PlayerStatus";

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
