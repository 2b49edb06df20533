// The files of the working directory, as the conversion core sees them.
#ifndef TURNCONV_DRIVER_WORKSPACE_H_
#define TURNCONV_DRIVER_WORKSPACE_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/output.h"

namespace turnconv {

/// What a name leads to, its links followed.
enum class FileKind { kMissing, kRegular, kDirectory, kSpecial };

/// Which file a name or an open file is, whatever path leads to it: the
/// device and the file's number on it.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

/// A file read whole: its bytes, kept in memory as long as `owner` lives.
struct FileBytes {
  std::string_view bytes;
  std::shared_ptr<const void> owner;

  /// Bytes that keep themselves.
  static FileBytes Owning(std::string contents) {
    auto owned = std::make_shared<const std::string>(std::move(contents));
    return FileBytes{*owned, owned};
  }
};

/// A lock on a file, held until it is destroyed.
class FileLock {
 public:
  virtual ~FileLock() = default;
  /// The bytes the lock file holds: the note a run of the game left for the
  /// next one. Throws IoError.
  virtual std::string Note() { return {}; }
  /// Replaces the note and puts it on the disk; false, writing nothing,
  /// where the lock file may only be read (another player's). Throws
  /// IoError.
  virtual bool SetNote(std::string_view) { return false; }
  /// The lock file goes when the lock does, so that a lock taken for one
  /// run only leaves nothing behind; another run waiting for it takes the
  /// next one.
  virtual void RemoveWithLock() {}
};

/// A link that the system's rule for links in a folder others can write
/// would not follow: a link there is followed only when the running user,
/// or the folder's owner, made it.
struct UntrustedLink {
  std::string link;   // the link's name, as reached from the name given
  std::string owner;  // who made it: the user's name, or the number
  std::string folder;
};

/// What asking for a lock gives when it does not fail: the lock, or none
/// because another conversion holds it or because this file system has no
/// locks at all (a run then goes on without one).
enum class LockOutcome { kHeld, kBusy, kNoLocks };
struct [[nodiscard]] LockAnswer {
  LockOutcome outcome = LockOutcome::kBusy;
  /// kHeld: the lock.
  std::unique_ptr<FileLock> lock = nullptr;
  /// kNoLocks: the error number with which the system said so.
  int no_locks_error = 0;
};

/// A new file with a name of its own beside the file it is to replace.
/// Write, Sync and Close throw IoError; the file stays until it is renamed
/// or removed.
class TemporaryFile {
 public:
  virtual ~TemporaryFile() = default;
  /// Its name, in the directory of the file it replaces.
  virtual const std::string& name() const = 0;
  virtual void Write(std::string_view bytes) = 0;
  /// Puts the bytes written so far on the disk itself.
  virtual void Sync() = 0;
  virtual void Close() = 0;
};

/// A name taken from a report must stay a plain file name in the working
/// directory: `part` is the piece of `file_name` that came from the report.
/// What a plain name is depends on the system (on Windows a ':' names a
/// drive or a stream, and a device name opens the device); each system's
/// workspace file defines it. kFileNameRule says it as a clause.
bool IsPlainFileName(std::string_view part, std::string_view file_name);
extern const char* const kFileNameRule;

/// A target report written under a temporary name beside its place and put
/// in place whole: a run that stops or fails before then leaves the file
/// that had the name as it was, and two runs that race for one name end as
/// one after the other would.
class TargetFile : public Output {
 public:
  /// True when no file had the name when the target was opened.
  virtual bool is_new() const = 0;
  /// The file the name led to when the target was opened; none when it is
  /// new or where the system cannot tell.
  virtual std::optional<FileId> id() const = 0;
  /// Up to `size` of that file's first bytes, as read when the target was
  /// opened (at most as many as it was opened to read).
  virtual std::string OldStart(std::size_t size) = 0;
  /// True when the name led to a file with bytes in it.
  virtual bool had_bytes() const = 0;
  /// Writes out what is gathered and puts the new bytes on the disk itself.
  virtual void Sync() = 0;
  /// Puts the bytes written, closed, in place under the target's name and
  /// the folder on the disk after it. Where no file had the name, only if
  /// none has it now; else only over the very file found there. Throws
  /// IoError, with EEXIST when another file took the name meanwhile.
  virtual void Place() = 0;
  /// Removes the bytes written; the file with the name stays as it was.
  /// What destroying a target that was not placed does too.
  virtual void Drop() = 0;
};

/// Every failure of a workspace call, and of the files it hands out, is an
/// IoError: a message that names the file and the error number the system
/// gave. The target report is a byte sink that fails deep inside the
/// sections' writes, where only an exception reaches the end of the run
/// without every section passing a result up; the calls that read, lock,
/// rename and flush fail the same way, so a caller catches one type, in one
/// place or where it has words of its own for the failure (the map file
/// that cannot be read, the lock file that is refused). What is no failure
/// is a call's answer: a file that does not exist (none), a lock another
/// conversion holds, a file system without locks.
class Workspace {
 public:
  virtual ~Workspace() = default;
  /// Reads a whole file; none when it does not exist. A file of more than
  /// `limit` bytes is not read: IoError with EFBIG, the system's own
  /// number for a file too large. A link in the name's place is not
  /// followed (ELOOP) where the system can tell: the name given is the
  /// file the links were checked to lead to.
  virtual std::optional<std::string> ReadFile(const std::string& name,
                                              std::size_t limit = SIZE_MAX) = 0;
  /// Up to `size` of the first bytes of a regular file, and in `id` (where
  /// given) the file they were read from; none when it does not exist,
  /// IoError for anything else that exists. Without `follow`, a link in
  /// the name's place is refused (ELOOP) where the system can tell.
  virtual std::optional<std::string> ReadStart(const std::string& name, std::size_t size,
                                               std::optional<FileId>* id = nullptr,
                                               bool follow = true) = 0;
  /// As ReadFile, but a workspace may hand out the file's bytes without
  /// copying them (a report is megabytes), and it opens the file once, so
  /// a pipe gives all it holds. The bytes must not change while they are
  /// kept.
  virtual std::optional<FileBytes> MapFile(const std::string& name);
  /// A target report to be written under `name`, a regular file or none,
  /// its links followed: takes note of the file it leads to and of up to
  /// `start` of that file's first bytes, and makes the temporary file the
  /// new bytes go to, with the old file's permissions (where there is none,
  /// those of `like`, the game's map, or the folder's owner). Throws
  /// IoError, also when the old file cannot be read.
  virtual std::unique_ptr<TargetFile> OpenTarget(const std::string& name, std::size_t start,
                                                 const std::string& like = {});
  /// The first link on the way from `name` to its file that the link rule
  /// for folders others can write refuses; none when there is none.
  virtual std::optional<UntrustedLink> FindUntrustedLink(const std::string&) {
    return std::nullopt;
  }
  /// False when the file `name` is there and the running user may not write
  /// it (a map its player made read-only).
  virtual bool MayWrite(const std::string&) { return true; }
  /// The names of the files in the folder of `prefix` whose names begin as
  /// its last part does, with that folder before them as in `prefix`.
  virtual std::vector<std::string> NamesBeginningWith(const std::string& prefix) = 0;
  /// The file `name` leads to, links followed; none when it is missing.
  virtual std::optional<FileId> Identity(const std::string& name) = 0;
  /// True when both names lead to one existing file.
  virtual bool SameFile(const std::string& a, const std::string& b) = 0;
  /// What `name` is.
  virtual FileKind Kind(const std::string& name) = 0;
  /// The name of the file that `name` leads to through links of its own;
  /// `name` itself when it is no link. Throws IoError on a loop.
  virtual std::string FollowLinks(const std::string& name) = 0;
  /// The same text for two names exactly when writing through either would
  /// write in one place, also for files that do not exist yet. Throws
  /// IoError where its links loop, as FollowLinks.
  virtual std::string Location(const std::string& name) = 0;

  /// A new, empty file of a name no other file has, beside `beside`, with
  /// the permissions, and where the system lets it the owner and group, of
  /// `mode_of` (the usual ones when it does not exist). Throws IoError.
  virtual std::unique_ptr<TemporaryFile> CreateTemporary(const std::string& beside,
                                                         const std::string& mode_of) = 0;
  /// Renames `from` over `to` in one step. Throws IoError.
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  /// Renames `from` to `to` only where no file has that name: IoError with
  /// EEXIST where one has.
  virtual void RenameNew(const std::string& from, const std::string& to) = 0;
  /// Renames `from` over `to` only while `to` is the file `expected`,
  /// checked under a lock on that file, so that of two runs that found it
  /// only one replaces it: IoError with EEXIST where `to` is another file
  /// or none by now.
  virtual void RenameOver(const std::string& from, const std::string& to,
                          const FileId& expected) = 0;
  /// Puts the directory that holds `name` on the disk, so that a rename in
  /// it lasts. Throws IoError.
  virtual void SyncDirectory(const std::string& name) = 0;
  /// Removes a file, quietly when it cannot.
  virtual void Remove(const std::string& name) = 0;
  /// Locks the file `name`, creating it empty when it is missing. With
  /// `wait`, waits for a lock that another conversion holds; without, gives
  /// kBusy. Throws IoError when the lock file cannot be opened or locked
  /// for any reason but a file system without locks.
  virtual LockAnswer Lock(const std::string& name, bool wait) = 0;
  /// The regular files in `folder` (the working directory when empty),
  /// links followed, each named as it is opened from here, in name order;
  /// none when the folder cannot be read.
  virtual std::vector<std::string> RegularFiles(const std::string& folder) = 0;

  /// Replaces `name` as a whole and for good: the bytes go to a temporary
  /// file beside it with the permissions of `mode_of` (`name` when empty),
  /// which is put on the disk, renamed over `name`, and the directory put
  /// on the disk after it. A failure before the rename leaves `name` as it
  /// was and removes the temporary file. Throws IoError.
  void ReplaceFile(const std::string& name, std::string_view contents,
                   const std::string& mode_of = {});
};

/// Files kept in memory, for the page, the tests and fuzzing, one run at a
/// time. A created file grows with every write, so a stopped run leaves
/// what it wrote.
class MemoryWorkspace : public Workspace {
 public:
  std::map<std::string, std::string> files;
  /// What each lock file holds: the note a run left in it.
  std::map<std::string, std::string> lock_notes;

  std::optional<std::string> ReadFile(const std::string& name,
                                      std::size_t limit = SIZE_MAX) override;
  std::optional<std::string> ReadStart(const std::string& name, std::size_t size,
                                       std::optional<FileId>* id = nullptr,
                                       bool follow = true) override;
  /// No name here is a link.
  std::optional<UntrustedLink> FindUntrustedLink(const std::string&) override {
    return std::nullopt;
  }
  bool MayWrite(const std::string&) override { return true; }
  std::vector<std::string> NamesBeginningWith(const std::string& prefix) override;
  std::optional<FileId> Identity(const std::string& name) override;
  bool SameFile(const std::string& a, const std::string& b) override;
  FileKind Kind(const std::string& name) override;
  std::string FollowLinks(const std::string& name) override { return name; }
  std::string Location(const std::string& name) override { return name; }
  std::unique_ptr<TemporaryFile> CreateTemporary(const std::string& beside,
                                                 const std::string& mode_of) override;
  void Rename(const std::string& from, const std::string& to) override;
  void RenameNew(const std::string& from, const std::string& to) override;
  void RenameOver(const std::string& from, const std::string& to,
                  const FileId& expected) override;
  void SyncDirectory(const std::string& name) override;
  void Remove(const std::string& name) override;
  LockAnswer Lock(const std::string& name, bool wait) override;
  std::vector<std::string> RegularFiles(const std::string& folder) override;

  /// Each step that changes a file, puts one on the disk or takes a note
  /// in a lock comes here first, as "create <name>", "write <name>", "sync
  /// <name>", "close <name>", "rename <from> <to>", "sync-directory
  /// <name>", "note <name>"; one that may fail throws IoError with
  /// `failure` where it does. Nothing here: a test's workspace records the
  /// steps and makes chosen ones fail.
  virtual void Step(const std::string& call, const std::string& failure) {
    (void)call;
    (void)failure;
  }
  /// The steps that cannot fail: "remove <name>", "lock <name>", "unlock
  /// <name>".
  virtual void Note(const std::string& call) { (void)call; }

 private:
  int temporaries_ = 0;
  std::map<std::string, std::uint64_t> ids_;  // a file's number, given when first asked
  std::uint64_t last_id_ = 0;
};

}  // namespace turnconv

#endif  // TURNCONV_DRIVER_WORKSPACE_H_
