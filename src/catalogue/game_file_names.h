// The names of a game's files, in one place: the map, its backup and lock,
// and the temporary files of anything the run replaces. The command line,
// a folder of reports, the workspaces and the page all name them here.
#ifndef TURNCONV_CATALOGUE_GAME_FILE_NAMES_H_
#define TURNCONV_CATALOGUE_GAME_FILE_NAMES_H_

#include <optional>
#include <string>
#include <string_view>

namespace turnconv {

/// The map file of a game: "<game>.map".
std::string MapFileNameOf(std::string_view game);
/// The backup of a map: "<map>.bak".
std::string BackupNameOf(std::string_view map);
/// The lock file that keeps two runs apart on a file: "<file>.lock".
std::string LockNameOf(std::string_view file);
/// What every temporary file beside `file` begins with: "<file>.tmp-".
std::string TemporaryPrefixOf(std::string_view file);

/// The game whose map `name` names by its ending, without its folder;
/// none for any other name.
std::optional<std::string> GameOfMapFileName(std::string_view name);

/// What `name` is among any game's files by its name alone, as the
/// console says it ("a map file", "the backup of a map file", "the lock
/// file of a map file", "a temporary file of a map file"); none for every
/// other name.
std::optional<std::string> DescribeGameFileName(std::string_view name);

}  // namespace turnconv

#endif  // TURNCONV_CATALOGUE_GAME_FILE_NAMES_H_
