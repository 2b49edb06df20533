// What the folder already holds of a game: its converted reports, found by
// their header line, and what they tell a run before it touches the map:
// a first run in the middle of a game, a turn converted after a later one,
// a turn converted already.
#ifndef TURNCONV_DRIVER_GAME_HISTORY_H_
#define TURNCONV_DRIVER_GAME_HISTORY_H_

#include <optional>
#include <string>
#include <vector>

#include "base/output.h"
#include "driver/game_files.h"
#include "driver/workspace.h"
#include "sections/section_context.h"
#include "sections/target_header.h"

namespace turnconv {

/// A converted report in a folder: its file name and its header line.
struct ConvertedReportFile {
  std::string name;
  ConvertedReportHeader header;
};

/// The converted reports of `game` among the regular files of the working
/// directory, where the map file and the default targets are, in turn
/// order. A file that cannot be read is left out.
std::vector<ConvertedReportFile> FindConvertedReports(Workspace& workspace,
                                                      const std::string& game);

/// True when `map_name` holds at least the galaxy record: the game has
/// planet numbers here.
bool MapHoldsPlanetNumbers(Workspace& workspace, const std::string& map_name);

/// The converted report among `found` of the turn and race of `header`;
/// none when there is none.
std::optional<std::string> ConvertedAs(const std::vector<ConvertedReportFile>& found,
                                       const ReportHeader& header);

/// Before the galaxy-size prompt of a game's first run here: says in one
/// line (also when quiet) that the report's own folder holds the game's
/// map file, or else, when the turn is past the game's start or the folder
/// holds converted reports of the game, that this run starts the game's
/// planet numbers here, and that a map kept elsewhere belongs here first.
void SayFirstRunHere(Workspace& workspace, Output& console, const std::string& source_name,
                     const GameFiles& game, const ReportHeader& header,
                     const std::string& map_name);

/// The line after the galaxy-size stop: what was written (nothing) and
/// what to do next time, naming only a map file that is there.
std::string GalaxySizeStopLine(Workspace& workspace, const std::string& source_name,
                               const GameFiles& game, const std::string& map_name);

/// Refuses a turn that would add `new_planets` planets to the map while
/// the folder holds a converted report of a later turn of the game: the
/// new planets would be numbered otherwise than in turn order. With
/// `force` the run goes on, after a line that says so (unless `quiet`).
/// Throws Refusal.
void RefuseTurnOutOfOrder(Workspace& workspace, Output& console, const ReportHeader& header,
                          const std::string& map_name, int new_planets, bool force, bool quiet);

}  // namespace turnconv

#endif  // TURNCONV_DRIVER_GAME_HISTORY_H_
