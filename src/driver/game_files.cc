#include "driver/game_files.h"

#include <cerrno>
#include <cstring>

#include "base/stop.h"
#include "catalogue/game_file_names.h"
#include "catalogue/catalogue.h"

namespace turnconv {

namespace {

// The lock file's note, written before the backup is replaced and emptied
// when the run converted to its end: a run that finds it, and the backup
// with just those bytes, knows that the run before it was cut off after
// it had saved the backup, and that the map may be that run's work half
// done. One line, "backup <size> <FNV-1a of its bytes in hex>".
std::string NoteFor(std::string_view map) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (char c : map) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  static const char kDigits[] = "0123456789abcdef";
  std::string hex(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) hex[static_cast<std::size_t>(i)] = kDigits[hash & 15];
  return "backup " + std::to_string(map.size()) + " " + hex + "\n";
}

}  // namespace

GameFiles::GameFiles(Workspace& workspace, std::string game_name, const std::string& map_name)
    : workspace_(workspace),
      game_name_(std::move(game_name)),
      given_map_(map_name),
      map_(workspace.FollowLinks(map_name)),
      lock_(LockNameOf(map_)),
      backup_(BackupNameOf(map_)),
      temporary_prefix_(workspace.Location(TemporaryPrefixOf(map_))),
      backup_temporary_prefix_(workspace.Location(TemporaryPrefixOf(backup_))) {}

bool GameFiles::Same(const std::string& a, const std::string& b) {
  return workspace_.SameFile(a, b) || workspace_.Location(a) == workspace_.Location(b);
}

std::optional<std::string> GameFiles::Describe(const std::string& name) {
  if (Same(name, given_map_) || Same(name, map_)) return "the game's map file " + given_map_;
  if (Same(name, backup_)) return "the backup " + backup_ + " of the game's map file";
  if (Same(name, lock_)) return "the lock file " + lock_ + " of the game's map file";
  const std::string location = workspace_.Location(name);
  for (const std::string* prefix : {&temporary_prefix_, &backup_temporary_prefix_})
    if (location.compare(0, prefix->size(), *prefix) == 0)
      return "a temporary file of the game's map file " + given_map_;
  return std::nullopt;
}

std::optional<std::string> GameFiles::DescribeFile(const std::optional<FileId>& id) {
  if (!id) return std::nullopt;
  for (const std::string* name : {&map_, &backup_, &lock_})
    if (workspace_.Identity(*name) == id) return Describe(*name);
  return std::nullopt;
}

void GameFiles::Lock(Output& console, bool quiet) {
  LockAnswer answer = AskForTheLock(false);
  if (answer.outcome == LockOutcome::kBusy) {
    if (!quiet)
      console.Write("Waiting for another conversion of " + game_name_ + " to finish (it holds " +
                    lock_ + ")\r\n");
    console.Flush();
    answer = AskForTheLock(true);
  }
  held_ = std::move(answer.lock);
  // Said even when quiet: the run is less safe than the player expects.
  if (answer.outcome == LockOutcome::kNoLocks) {
    const int error_number = answer.no_locks_error;
    console.Write("Cannot lock " + lock_ + ": " + std::strerror(error_number) + " (error " +
                  std::to_string(error_number) + "); converting without the lock, so no other "
                  "conversion of " + game_name_ + " may run meanwhile\r\n");
  }
  if (!held_) return;
  // No other run of the game works while the lock is held: a temporary
  // file of the map or its backup is one a run that was killed left.
  for (const std::string* file : {&map_, &backup_})
    for (const std::string& left : workspace_.NamesBeginningWith(TemporaryPrefixOf(*file)))
      workspace_.Remove(left);
  try {
    note_ = held_->Note();
  } catch (const IoError& error) {
    const int error_number = error.error_number();
    throw Refusal("Cannot read the lock file " + lock_ + ": " + std::strerror(error_number) +
                  " (error " + std::to_string(error_number) + "). Nothing was written.");
  }
}

LockAnswer GameFiles::AskForTheLock(bool wait) {
  try {
    return workspace_.Lock(lock_, wait);
  } catch (const IoError& error) {
    // Any lock file but one on a file system without locks must be one the
    // run can lock: converting on without it would let two runs lose each
    // other's planets.
    const int error_number = error.error_number();
    if (workspace_.Kind(lock_) == FileKind::kMissing &&
        (error_number == EACCES || error_number == EPERM || error_number == EROFS)) {
      const std::size_t slash = lock_.find_last_of("/\\");
      const std::string folder = slash == std::string::npos ? "." : lock_.substr(0, slash);
      throw Refusal("The folder " + folder + " cannot be written (" +
                    std::strerror(error_number) + "): the map file of " + game_name_ +
                    " and its lock are kept there. Convert in a folder that you may write. "
                    "Nothing was written.");
    }
    throw Refusal("Cannot lock " + lock_ + ": " + std::strerror(error_number) + " (error " +
                  std::to_string(error_number) + "). The lock file keeps two conversions of " +
                  game_name_ + " apart; it must be a plain file that you may open, or missing " +
                  "in a folder that you may write. Remove it (when no conversion of the game "
                  "runs) or convert in a folder of your own. Nothing was written.");
  }
}

std::optional<std::string> GameFiles::ReadMap() {
  // A map larger than the largest one a game can have (the galaxy record,
  // every planet and a part record after them) is not read at all.
  constexpr std::size_t kLargestMap =
      (PlanetCatalogue::kMaxPlanets + 2) * PlanetCatalogue::kRecordSize - 1;
  std::optional<std::string> contents = workspace_.ReadFile(map_, kLargestMap);
  if (!contents) return contents;
  if (!workspace_.MayWrite(map_))
    throw Refusal("The map file " + given_map_ + " is read-only: the run replaces it with this "
                  "turn's planets. Allow writing it (chmod u+w " + given_map_ +
                  ") and convert again. Nothing was written.");
  if (!note_.empty()) {
    std::optional<std::string> backup;
    try {
      backup = workspace_.ReadFile(backup_, kLargestMap);
    } catch (const IoError&) {
      // No backup to keep: this run writes a new one.
    }
    backup_kept_ = backup && note_ == NoteFor(*backup);
  }
  map_before_ = *contents;
  return contents;
}

void GameFiles::FinishRun() {
  if (held_ && (noted_ || !note_.empty())) held_->SetNote({});
  noted_ = false;
  note_.clear();
}

void GameFiles::SaveMap(std::string_view contents) {
  // The lock keeps every other conversion of the game out, so the map
  // still holds what this run last wrote and flushed: the last save of a
  // turn that learnt nothing new after the planet tables costs nothing.
  // Without the lock it is written again, as always.
  if (held_ && map_written_ && *map_written_ == contents) return;
  // A map that comes out as the run found it is not written at all: the
  // backup keeps the turn before, the one step of undo.
  if (map_before_ && *map_before_ == contents) return;
  if (map_before_) {
    // The map an interrupted run left is no turn to undo to: the backup
    // holds the one from before that run.
    if (!backup_kept_) {
      if (held_) noted_ = held_->SetNote(NoteFor(*map_before_)) || noted_;
      workspace_.ReplaceFile(backup_, *map_before_, map_);
    }
    map_before_.reset();
  }
  map_written_.reset();  // a replacement that fails leaves the file's bytes in doubt
  workspace_.ReplaceFile(map_, contents);
  map_written_ = std::string(contents);
}

}  // namespace turnconv
