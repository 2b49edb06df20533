/*
 * Answers what the driver asks about a stop: its number, console lines, explanation, exit status
 * and whether the map file is saved. Apart from the exit status, the answers come from one
 * constant table, in which RowOf finds a stop by using its enumeration value as the index. A
 * compile-time check ties the table's order to the enumeration. For the explanation, what the
 * thrower put into the StopRun goes before the table's own text.
 */
#include "base/stop.h"

#include <iterator>
#include <string_view>

#include "base/game_size.h"

namespace turnconv {
namespace {

std::string After(const StopPlace& place) {
  return place.after_line ? " after line " + std::to_string(*place.after_line) : "";
}

std::string Report(const StopPlace& place) { return "The report " + place.report; }

// Built at startup, unlike the constexpr table below; the explain functions read it only when they
// are called.
const std::string kMost = std::to_string(kMostPlanets);

// One row per stop. A message of null is "Problem #<number>"; its lines
// are parted by '\n'. An explanation of null says nothing more, except for
// a missing column line, which names the line and its table.
struct StopRow {
  StopCode code;
  int number;
  const char* message;
  bool saves_map;
  // A plain function pointer, so the lambdas in the table must capture nothing and take what they
  // need from `place`.
  std::string (*explain)(const StopPlace& place);
};

// The number cannot serve as the key, since 103 and 201 each stand in two rows.
constexpr StopRow kStops[] = {
    {StopCode::kGalaxySizeUnknown, 0,
     "Check your turn-0 report about it. If you still don't know,\n"
     "type some number, which is at least 2 times more than galaxy size.\n"
     "After that, somewhere in the game, when you are sure you know\n"
     "the exact size, delete file <gamename>.map",
     false,
     // The driver says what the folder holds; no map file was written.
     [](const StopPlace& place) {
       return place.map.empty() ? std::string() : std::string("No map file was written.");
     }},
    {StopCode::kUsage, 1, "USAGE turnconv.exe <rep.rep> [<outrep.rep>]", false,
     [](const StopPlace&) { return std::string("Try 'turnconv --help'."); }},
    {StopCode::kReportUnreadable, 2, "File not found", false, nullptr},
    {StopCode::kNoHeader, 3, "Normal report header not found (word#1=Nebrix, #6=Report)", false,
     nullptr},
    {StopCode::kUnknownPlanet, 41, nullptr, true,
     [](const StopPlace& place) {
       return Report(place) + " names a planet in the table" + After(place) +
              " that none of its planet tables lists: it may be cut short, or mixed with another "
              "turn's report.";
     }},
    {StopCode::kNoBombingColumns, 42, nullptr, true, nullptr},
    {StopCode::kNoProductionColumns, 72, nullptr, true, nullptr},
    {StopCode::kNoRaceColumns, 99, nullptr, true, nullptr},
    {StopCode::kNoTextMap, 100, nullptr, true,
     [](const StopPlace& place) {
       return Report(place) + " has no complete text map (two lines of 72 '-' and a line after "
                              "them) up to its end at line " +
              std::to_string(place.lines) + ": it may be cut short.";
     }},
    {StopCode::kNoPlayerStatus, 103, nullptr, true,
     [](const StopPlace& place) {
       return Report(place) + " has no Player Status section: it may be cut short, or not a "
                              "Trevalor report.";
     }},
    {StopCode::kNoStatusColumns, 103, nullptr, true, nullptr},
    {StopCode::kNoDesignColumns, 104, nullptr, true, nullptr},
    {StopCode::kNoIncomingColumns, 106, nullptr, true, nullptr},
    {StopCode::kNoPlanetColumns, 107, nullptr, true, nullptr},
    {StopCode::kNoGroupColumns, 108, nullptr, true, nullptr},
    {StopCode::kGameFull, 201, "Map incorrect; try doing the same in a clean directory.", true,
     [](const StopPlace& place) {
       return Report(place) + "'s planet tables would bring the game past " + kMost +
              " planets; the " + kMost + " planets so far are kept in " + place.map + ".";
     }},
    {StopCode::kMapTooLarge, 201, "Map incorrect; try doing the same in a clean directory.",
     false,
     [](const StopPlace& place) {
       // Shares number and message with kGameFull but must not save: writing the catalogue would
       // replace the very file this text says was left alone.
       return "The map file " + place.map + " holds more than " + kMost +
              " planets: it is damaged or not this game's; it was left as it is.";
     }},
    {StopCode::kNoShipTypeColumns, 214, nullptr, true, nullptr},
};

constexpr bool InEnumerationOrder() {
  for (std::size_t i = 0; i < std::size(kStops); ++i)
    if (static_cast<std::size_t>(kStops[i].code) != i) return false;
  // The size is checked against the last enumerator by name, so a code added at the end has to
  // take its place here.
  return std::size(kStops) == static_cast<std::size_t>(StopCode::kNoShipTypeColumns) + 1;
}
static_assert(InEnumerationOrder(), "one row per stop, in the enumeration's order");

const StopRow& RowOf(StopCode code) {
  return kStops[static_cast<std::size_t>(code)];
}

}  // namespace

int StopNumber(StopCode code) { return RowOf(code).number; }

std::vector<std::string> StopMessage(StopCode code) {
  const StopRow& row = RowOf(code);
  // For example, kNoGroupColumns gives the single line "Problem #108".
  if (row.message == nullptr) return {"Problem #" + std::to_string(row.number)};
  std::vector<std::string> lines;
  std::string_view rest = row.message;
  while (true) {
    const std::size_t end = rest.find('\n');
    // When no '\n' is left, `end` is npos and substr takes the whole rest, so the last line is
    // stored before the return below. The galaxy-size message comes out as four lines.
    lines.emplace_back(rest.substr(0, end));
    if (end == std::string_view::npos) return lines;
    rest.remove_prefix(end + 1);
  }
}

std::string StopExplanation(const StopRun& stop, const StopPlace& place) {
  if (!stop.detail.empty()) return stop.detail;
  if (stop.columns != nullptr)
    return Report(place) + " has no column line (" + stop.columns + ") for " + stop.table +
           After(place) + ": it may be cut short.";
  const StopRow& row = RowOf(stop.code);
  return row.explain == nullptr ? std::string() : row.explain(place);
}

bool StopSavesMap(StopCode code) { return RowOf(code).saves_map; }

int StopExitStatus(StopCode code) { return code == StopCode::kUsage ? 2 : 1; }

}  // namespace turnconv
