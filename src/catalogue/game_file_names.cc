/*
 * Makes the names of a game's files by adding fixed endings, and recognises such names again from
 * their text alone, without looking at the disk. The endings stack: a backup, lock or temporary
 * name is built on a whole map name, so recognition reuses the functions that make the names.
 */
#include "catalogue/game_file_names.h"

namespace turnconv {

namespace {

constexpr std::string_view kMapEnding = ".map";
constexpr std::string_view kBackupEnding = ".bak";
constexpr std::string_view kLockEnding = ".lock";
constexpr std::string_view kTemporaryMark = ".tmp-";

std::string Joined(std::string_view a, std::string_view b) {
  std::string joined(a);
  joined += b;
  return joined;
}

}  // namespace

std::string MapFileNameOf(std::string_view game) { return Joined(game, kMapEnding); }
std::string BackupNameOf(std::string_view map) { return Joined(map, kBackupEnding); }
std::string LockNameOf(std::string_view file) { return Joined(file, kLockEnding); }
std::string TemporaryPrefixOf(std::string_view file) { return Joined(file, kTemporaryMark); }

std::optional<std::string> GameOfMapFileName(std::string_view name) {
  // Both separators count on every platform: "old/Kestrel4.map" and "old\Kestrel4.map" both give
  // "Kestrel4".
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  // A bare ".map" names no game.
  if (!name.ends_with(kMapEnding) || name.size() == kMapEnding.size()) return std::nullopt;
  return std::string(name.substr(0, name.size() - kMapEnding.size()));
}

std::optional<std::string> DescribeGameFileName(std::string_view name) {
  if (name.ends_with(kMapEnding)) return "a map file";
  // With an empty game this is just ".map", so the endings tested below are ".map.bak" and
  // ".map.lock".
  const std::string map = MapFileNameOf("");
  if (name.ends_with(BackupNameOf(map))) return "the backup of a map file";
  if (name.ends_with(LockNameOf(map))) return "the lock file of a map file";
  // Searched for anywhere in the name, since more text may follow the mark.
  if (name.find(TemporaryPrefixOf(map)) != std::string_view::npos)
    return "a temporary file of a map file";
  return std::nullopt;
}

}  // namespace turnconv
