// The files a conversion keeps for its game beside the map file: the lock
// that keeps other conversions of the game waiting while this one runs,
// and the backup of the map as the run found it.
#ifndef TURNCONV_DRIVER_GAME_FILES_H_
#define TURNCONV_DRIVER_GAME_FILES_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/output.h"
#include "driver/workspace.h"
#include "sections/run.h"

namespace turnconv {

/// The map file of one game and the files kept beside it. A map file that
/// is a link is followed: its lock, backup and temporary files lie beside
/// the file it leads to, named after that file.
class GameFiles : public MapStore {
 public:
  /// `map_name` as the game names it. Throws IoError when its links loop.
  GameFiles(Workspace& workspace, std::string game_name, const std::string& map_name);

  /// The map file the run reads and replaces.
  const std::string& map() const { return map_; }
  const std::string& lock() const { return lock_; }
  const std::string& backup() const { return backup_; }

  /// What `name` is among the files of the game, through any path or
  /// link ("the game's map file Nova9.map", ...); nothing when it is none.
  std::optional<std::string> Describe(const std::string& name);
  /// The same for an open file, by its identity: a link made after the
  /// names were compared cannot hide the map behind another name.
  std::optional<std::string> DescribeFile(const std::optional<FileId>& id);
  /// Takes the game's lock for as long as this lives. Says on `console`,
  /// once, that it waits for another conversion (unless `quiet`), or that
  /// it goes on without a lock on a file system that has none. Throws
  /// Refusal when the lock file cannot be opened or locked otherwise.
  void Lock(Output& console, bool quiet);
  /// Reads the map file; none when it is missing. One with more records
  /// than a game's map can hold is not read: IoError with EFBIG. Keeps the
  /// bytes for the backup.
  std::optional<std::string> ReadMap();
  /// Replaces the map file with `contents`. The first time the contents
  /// differ from the map as the run read it, that map becomes the backup
  /// first, unless a run before this one was cut off after it had saved
  /// the backup: the backup then holds the map from before that run, and
  /// the map may be that run's work half done. Contents the file already
  /// holds (as read, or as this run wrote them) are not written again.
  void SaveMap(std::string_view contents) override;
  /// The run converted to its end: the next run takes the map as this one
  /// left it for the turn to keep in the backup.
  void FinishRun();

 private:
  /// True when both names lead to one place.
  bool Same(const std::string& a, const std::string& b);
  /// The workspace's answer for the lock; a lock file that cannot be
  /// locked is refused.
  LockAnswer AskForTheLock(bool wait);

  Workspace& workspace_;
  std::string game_name_;
  std::string given_map_;  // the name the game gives, maybe a link
  std::string map_;
  std::string lock_;
  std::string backup_;
  std::string temporary_prefix_;         // of the map's temporary files,
  std::string backup_temporary_prefix_;  // and of the backup's
  std::unique_ptr<FileLock> held_;
  std::optional<std::string> map_before_;  // until the backup is written
  std::optional<std::string> map_written_;  // the last contents this run put in place
  std::string note_;          // what the lock file said when the lock was had
  bool backup_kept_ = false;  // the backup is from before an interrupted run
  bool noted_ = false;        // this run wrote a note
};

}  // namespace turnconv

#endif  // TURNCONV_DRIVER_GAME_FILES_H_
