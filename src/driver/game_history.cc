/*
 * Looks in the working folder for reports of a game that were converted earlier, and turns what it
 * finds into console lines, a stop message or a refusal. FindConvertedReports reads the start of
 * each regular file and hands back the game's reports sorted by turn; SayFirstRunHere and
 * RefuseTurnOutOfOrder both call it, and their wording counts on that order. MapBesideReport
 * serves the two messages about a missing or empty map. No state is kept between calls: each one
 * asks the Workspace afresh, and nothing here writes a file.
 */
#include "driver/game_history.h"

#include <algorithm>

#include "base/stop.h"
#include "catalogue/catalogue.h"
#include "text/numbers.h"

namespace turnconv {

namespace {

// A game's first turns: its reports from here on come after others that
// a map of the game may already number.
constexpr int kLastStartingTurn = 1;

// Where the folder part of a name as the player wrote it ends, after its
// last separator ("game/" of "game/turn24.rep"); 0 for a name in this
// folder. Kept as written, not rebuilt as a path: the console repeats the
// player's words, separators included.
std::size_t FolderEnd(const std::string& name) {
#ifdef _WIN32
  const std::size_t slash = name.find_last_of("/\\");
#else
  const std::size_t slash = name.rfind('/');
#endif
  // The separator is counted in: "game/turn24.rep" has it at 4 and gives 5, so a file name can be
  // appended straight to the first 5 characters.
  return slash == std::string::npos ? 0 : slash + 1;
}

std::string FolderOf(const std::string& name) {
  const std::size_t end = FolderEnd(name);
  // Drops the closing separator, so 5 for "game/turn24.rep" gives "game". An end of 1 is kept
  // whole: "/turn24.rep" gives "/", where cutting would leave an empty folder name.
  return name.substr(0, end > 1 ? end - 1 : end);
}

// The game's map file in the report's own folder, when that is another
// folder than this one: the player most likely started in the wrong one.
std::optional<std::string> MapBesideReport(Workspace& workspace, const std::string& source_name,
                                           const GameFiles& game, const std::string& map_name) {
  const std::size_t folder_end = FolderEnd(source_name);
  if (folder_end == 0) return std::nullopt;
  const std::string there = source_name.substr(0, folder_end) + map_name;
  // Locations are compared, not spellings, because a name can have a folder part and still lead to
  // this folder; the map there is then the game's own and no news to the player.
  if (workspace.Kind(there) != FileKind::kRegular ||
      workspace.Location(there) == workspace.Location(game.map()))
    return std::nullopt;
  return there;
}

// Needs a list that is not empty and is in turn order, since it reads only the two ends. Turns 21,
// 22 and 23 give "turns 21 to 23"; two reports of turn 23 give "turn 23".
std::string Turns(const std::vector<ConvertedReportFile>& reports) {
  const std::string first = IntToText(reports.front().header.turn);
  const std::string last = IntToText(reports.back().header.turn);
  return first == last ? "turn " + first : "turns " + first + " to " + last;
}

// "its converted report Velth023.rep (turn 23)", "3 of its converted
// reports (turns 21 to 23)".
std::string WhatIsHere(const std::vector<ConvertedReportFile>& reports) {
  if (reports.size() == 1)
    return "its converted report " + reports.front().name + " (" + Turns(reports) + ")";
  return std::to_string(reports.size()) + " of its converted reports (" + Turns(reports) + ")";
}

}  // namespace

std::vector<ConvertedReportFile> FindConvertedReports(Workspace& workspace,
                                                      const std::string& game) {
  std::vector<ConvertedReportFile> found;
  for (const std::string& name : workspace.RegularFiles("")) {
    std::optional<std::string> start;
    try {
      start = workspace.ReadStart(name, kConvertedReportStart);
    } catch (const IoError&) {
      continue;  // a file this run cannot read tells it nothing
    }
    if (!start) continue;
    std::optional<ConvertedReportHeader> header = ReadConvertedReportHeader(*start);
    // The game's name must match exactly. The header is moved only after the comparison has read
    // it.
    if (header && header->game == game) found.push_back({name, std::move(*header)});
  }
  // Stable, so reports of the same turn stay in the order the workspace listed them.
  std::stable_sort(found.begin(), found.end(),
                   [](const ConvertedReportFile& a, const ConvertedReportFile& b) {
                     return a.header.turn < b.header.turn;
                   });
  return found;
}

bool MapHoldsPlanetNumbers(Workspace& workspace, const std::string& map_name) {
  try {
    const auto start = workspace.ReadStart(map_name, PlanetCatalogue::kRecordSize);
    // A file shorter than one record counts as holding no numbers. Only the length is tested, not
    // what the record says.
    return start && start->size() == PlanetCatalogue::kRecordSize;
  } catch (const IoError&) {
    return false;  // left to the conversion, which says why
  }
}

std::optional<std::string> ConvertedAs(const std::vector<ConvertedReportFile>& found,
                                       const ReportHeader& header) {
  // Turn, race and game must all agree, as one folder can hold several races' reports of a turn.
  // The first match in the order of `found` wins.
  for (const ConvertedReportFile& report : found)
    if (report.header.turn == header.turn_number && report.header.race == header.own_race_name &&
        report.header.game == header.game_name)
      return report.name;
  return std::nullopt;
}

void SayFirstRunHere(Workspace& workspace, Output& console, const std::string& source_name,
                     const GameFiles& game, const ReportHeader& header,
                     const std::string& map_name) {
  if (const auto there = MapBesideReport(workspace, source_name, game, map_name)) {
    const std::string folder = FolderOf(source_name);
    SayLine(console, "The map file " + *there + " of this game lies beside the report: "
                     "converting here starts new planet numbers. Type 0 and run turnconv in " +
                     folder + " to keep them.");
    return;
  }
  const std::vector<ConvertedReportFile> here = FindConvertedReports(workspace, header.game_name);
  // Turn 1 in a folder without converted reports passes silently; turn 1 with one, or turn 2 in
  // any case, gets the line below.
  if (header.turn_number <= kLastStartingTurn && here.empty()) return;
  const std::string turn = IntToText(header.turn_number);
  SayLine(console, "No map of " + header.game_name + " is in this folder" +
                       (here.empty() ? "" : ", though it holds " + WhatIsHere(here)) +
                       ": this run starts the game's planet numbers here, at turn " + turn +
                       ". If you keep " + map_name + " elsewhere, type 0 and copy it here first.");
}

std::string GalaxySizeStopLine(Workspace& workspace, const std::string& source_name,
                               const GameFiles& game, const std::string& map_name) {
  if (const auto there = MapBesideReport(workspace, source_name, game, map_name))
    return "No map file was written here. The planet numbers of this game are in " + *there +
           ": run turnconv in " + FolderOf(source_name) + " to go on with them.";
  // Anything at all under the map's name rules out the last message, which says that no map file
  // was written and would mislead here.
  if (workspace.Kind(game.map()) != FileKind::kMissing)
    return "The map file " + map_name + " holds no planet yet and was left as it is; the next "
           "run asks the galaxy size again.";
  return "No map file was written, so the next run asks the galaxy size again: type the size "
         "from your turn-0 report then, or, unsure, a number at least twice as large. Once you "
         "know the exact size, turnconv --galaxy-size <size> " + map_name + " sets it and keeps "
         "every planet number, where deleting the map, as above, would lose them all.";
}

void RefuseTurnOutOfOrder(Workspace& workspace, Output& console, const ReportHeader& header,
                          const std::string& map_name, int new_planets, bool force, bool quiet) {
  // Without new planets no number is given out, so the order of turns does not matter and the
  // folder is not searched.
  if (new_planets <= 0) return;
  std::vector<ConvertedReportFile> later = FindConvertedReports(workspace, header.game_name);
  // Only strictly later turns count: converting turn 22 beside reports of 21, 22 and 23 leaves 23,
  // while converting turn 23 again leaves none. Erasing keeps the order, so the last one left is
  // the latest turn.
  std::erase_if(later, [&header](const ConvertedReportFile& report) {
    return report.header.turn <= header.turn_number;
  });
  if (later.empty()) return;
  const std::string turn = IntToText(header.turn_number);
  const std::string latest = IntToText(later.back().header.turn);
  const std::string planets =
      new_planets == 1 ? "the planet" : "the " + std::to_string(new_planets) + " planets";
  // Worded as a clause that fits both uses below: it opens the refusal, and it follows
  // "Converting" when forced.
  const std::string what = header.game_name + " turn " + turn + " after turn " + latest + " (" +
                           later.back().name + " is here) numbers " + planets + " it adds to " +
                           map_name + " differently than converting the turns in order does";
  // The message promises that nothing was written, so this must run before the caller writes any
  // file. `quiet` silences only the forced run's line, not the refusal.
  if (!force)
    throw Refusal(what + ". Nothing was written; to convert it so anyway, add --force.");
  if (!quiet) SayLine(console, "Converting " + what + ".");
}

}  // namespace turnconv
