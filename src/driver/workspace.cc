#include "driver/workspace.h"

#include <cerrno>
#include <string>
#include <vector>

#include "base/stop.h"
#include "catalogue/game_file_names.h"

namespace turnconv {

std::optional<FileBytes> Workspace::MapFile(const std::string& name) {
  std::optional<std::string> contents = ReadFile(name);
  if (!contents) return std::nullopt;
  return FileBytes::Owning(std::move(*contents));
}

// Until the rename, `name` keeps its old contents, so a failure up to there loses only the
// temporary. A failure of the directory flush is thrown too, but by then the new contents are in
// place. An empty `mode_of` means `name` itself.
void Workspace::ReplaceFile(const std::string& name, std::string_view contents,
                            const std::string& mode_of) {
  std::unique_ptr<TemporaryFile> temporary = CreateTemporary(name, mode_of.empty() ? name : mode_of);
  try {
    temporary->Write(contents);
    // Flushed before the rename: a power cut after it must find the new
    // bytes under the old name, not an empty or short file.
    temporary->Sync();
    temporary->Close();
    Rename(temporary->name(), name);
  } catch (...) {
    // Copied, because the reset destroys the object that owns the name.
    const std::string left = temporary->name();
    temporary.reset();  // closed before it is removed, as Windows needs
    Remove(left);
    throw;
  }
  // And the directory after it, so that the rename itself lasts.
  SyncDirectory(name);
}

namespace {

// The new bytes gather in large pieces on their way to the temporary file:
// a report is written a line at a time.
class PlacedTarget : public TargetFile {
 public:
  PlacedTarget(Workspace& workspace, std::string place, bool existed,
               std::optional<FileId> old_id, std::string old_start,
               std::unique_ptr<TemporaryFile> temporary)
      : workspace_(workspace),
        place_(std::move(place)),
        existed_(existed),
        old_id_(old_id),
        old_start_(std::move(old_start)),
        temporary_(std::move(temporary)) {}
  ~PlacedTarget() override {
    if (temporary_) Drop();
  }
  bool is_new() const override { return !existed_; }
  std::optional<FileId> id() const override { return old_id_; }
  std::string OldStart(std::size_t size) override { return old_start_.substr(0, size); }
  bool had_bytes() const override { return !old_start_.empty(); }

  void Write(std::string_view bytes) override {
    if (closed_ || bytes.empty()) return;
    if (pending_.capacity() < kPieceSize + kLargePiece + 1024)
      pending_.reserve(kPieceSize + kLargePiece + 1024);
    if (bytes.size() >= kLargePiece) {
      // A table's rows come in large pieces: they go on without a copy, or
      // in one write with the few lines gathered before them.
      if (!pending_.empty() && pending_.size() + bytes.size() <= pending_.capacity()) {
        pending_.append(bytes);
        Drain();
        return;
      }
      Drain();
      AsTheTarget([&] { temporary_->Write(bytes); });
      return;
    }
    pending_.append(bytes);
    if (pending_.size() >= kPieceSize) Drain();
  }
  void Flush() override {
    if (!closed_) Drain();
  }
  void Sync() override {
    Flush();
    if (!closed_) AsTheTarget([&] { temporary_->Sync(); }, "cannot flush ", " to the disk");
  }
  void Close() override {
    if (closed_) return;
    closed_ = true;
    Drain();
    AsTheTarget([&] { temporary_->Close(); });
  }
  void Place() override {
    Close();
    const std::string name = temporary_->name();
    if (!existed_)
      workspace_.RenameNew(name, place_);
    else if (old_id_)
      workspace_.RenameOver(name, place_, *old_id_);
    else
      workspace_.Rename(name, place_);  // a system that cannot tell files apart
    temporary_.reset();
    workspace_.SyncDirectory(place_);
  }
  void Drop() override {
    if (!temporary_) return;
    const std::string name = temporary_->name();
    closed_ = true;
    temporary_.reset();  // closed before it is removed, as Windows needs
    workspace_.Remove(name);
  }

 private:
  // Lines and small tables are gathered up to a piece; a piece this large
  // is written as it comes.
  static constexpr std::size_t kPieceSize = 1 << 15;
  static constexpr std::size_t kLargePiece = 1 << 15;
  void Drain() {
    if (pending_.empty()) return;
    // Cleared, not handed away: its room is the next piece's.
    AsTheTarget([&] {
      try {
        temporary_->Write(pending_);
      } catch (...) {
        pending_.clear();
        throw;
      }
    });
    pending_.clear();
  }
  // The player knows the target by its own name, not the temporary one.
  template <typename Step>
  void AsTheTarget(Step step, const char* failure = "cannot write ", const char* after = "") {
    try {
      step();
    } catch (const IoError& error) {
      throw IoError(failure + place_ + after, error.error_number());
    }
  }

  Workspace& workspace_;
  const std::string place_;
  const bool existed_;
  const std::optional<FileId> old_id_;
  const std::string old_start_;
  std::unique_ptr<TemporaryFile> temporary_;
  std::string pending_;
  bool closed_ = false;
};

class MemoryTemporary : public TemporaryFile {
 public:
  MemoryTemporary(MemoryWorkspace& workspace, std::string name)
      : workspace_(workspace), name_(std::move(name)) {}
  const std::string& name() const override { return name_; }
  void Write(std::string_view bytes) override {
    workspace_.Step("write " + name_, "cannot write " + name_);
    workspace_.files[name_].append(bytes);
  }
  void Sync() override { workspace_.Step("sync " + name_, "cannot flush " + name_ + " to the disk"); }
  void Close() override { workspace_.Step("close " + name_, "cannot write " + name_); }

 private:
  MemoryWorkspace& workspace_;
  std::string name_;
};

class MemoryLock : public FileLock {
 public:
  MemoryLock(MemoryWorkspace& workspace, std::string name)
      : workspace_(workspace), name_(std::move(name)) {}
  ~MemoryLock() override { workspace_.Note("unlock " + name_); }
  std::string Note() override { return workspace_.lock_notes[name_]; }
  bool SetNote(std::string_view note) override {
    workspace_.Step("note " + name_, "cannot write " + name_);
    workspace_.lock_notes[name_] = std::string(note);
    return true;
  }
  void RemoveWithLock() override {
    workspace_.Note("remove " + name_);
    workspace_.lock_notes.erase(name_);
  }

 private:
  MemoryWorkspace& workspace_;
  std::string name_;
};

}  // namespace

std::unique_ptr<TargetFile> Workspace::OpenTarget(const std::string& name, std::size_t start,
                                                  const std::string& like) {
  // The target is written beside the file its name leads to and renamed
  // over it: a link is kept, and replaced is what it leads to, as the map's.
  const std::string place = FollowLinks(name);
  std::optional<FileId> old_id;
  std::optional<std::string> old_start;
  std::unique_ptr<TemporaryFile> temporary;
  try {
    // At least a byte, to know whether the file held any. The links were
    // followed once, and checked: one swapped in since is not followed.
    old_start = ReadStart(place, start > 0 ? start : 1, &old_id, false);
    temporary = CreateTemporary(place, old_start || like.empty() ? place : like);
  } catch (const IoError& error) {
    throw IoError("cannot create " + name, error.error_number());
  }
  return std::make_unique<PlacedTarget>(*this, place, old_start.has_value(), old_id,
                                        old_start ? std::move(*old_start) : std::string(),
                                        std::move(temporary));
}

std::optional<std::string> MemoryWorkspace::ReadFile(const std::string& name, std::size_t limit) {
  auto it = files.find(name);
  if (it == files.end()) return std::nullopt;
  if (it->second.size() > limit) throw IoError("cannot read " + name, EFBIG);
  return it->second;
}

std::vector<std::string> MemoryWorkspace::NamesBeginningWith(const std::string& prefix) {
  std::vector<std::string> names;
  for (auto it = files.lower_bound(prefix);
       it != files.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
    if (it->first.size() > prefix.size()) names.push_back(it->first);
  return names;
}

std::optional<std::string> MemoryWorkspace::ReadStart(const std::string& name, std::size_t size,
                                                      std::optional<FileId>* id, bool) {
  auto it = files.find(name);
  if (it != files.end()) {
    if (id != nullptr) *id = Identity(name);
    return it->second.substr(0, size);
  }
  return std::nullopt;
}

std::optional<FileId> MemoryWorkspace::Identity(const std::string& name) {
  if (files.count(name) == 0) return std::nullopt;
  auto [it, added] = ids_.emplace(name, ++last_id_);
  return FileId{1, it->second};
}

bool MemoryWorkspace::SameFile(const std::string& a, const std::string& b) {
  return a == b && files.count(a) > 0;
}

FileKind MemoryWorkspace::Kind(const std::string& name) {
  return files.count(name) > 0 ? FileKind::kRegular : FileKind::kMissing;
}

std::unique_ptr<TemporaryFile> MemoryWorkspace::CreateTemporary(const std::string& beside,
                                                                const std::string&) {
  std::string name = TemporaryPrefixOf(beside) + std::to_string(++temporaries_);
  Step("create " + name, "cannot create " + name);
  files[name];
  return std::make_unique<MemoryTemporary>(*this, std::move(name));
}

void MemoryWorkspace::Rename(const std::string& from, const std::string& to) {
  Step("rename " + from + " " + to, "cannot replace " + to);
  auto it = files.find(from);
  if (it == files.end()) throw IoError("cannot replace " + to, ENOENT);
  std::string bytes = std::move(it->second);
  files.erase(it);
  files[to] = std::move(bytes);
  // The name now leads to the file that was renamed, not to the one it
  // replaced.
  const std::optional<FileId> moved = Identity(from);
  ids_.erase(from);
  ids_[to] = moved->file;
}

void MemoryWorkspace::RenameNew(const std::string& from, const std::string& to) {
  if (files.count(to) > 0) throw IoError("cannot create " + to, EEXIST);
  Rename(from, to);
}

void MemoryWorkspace::RenameOver(const std::string& from, const std::string& to,
                                 const FileId& expected) {
  if (Identity(to) != expected) throw IoError("cannot replace " + to, EEXIST);
  Rename(from, to);
}

void MemoryWorkspace::SyncDirectory(const std::string& name) {
  Step("sync-directory " + name, "cannot flush the directory of " + name + " to the disk");
}

void MemoryWorkspace::Remove(const std::string& name) {
  Note("remove " + name);
  files.erase(name);
  ids_.erase(name);
}

LockAnswer MemoryWorkspace::Lock(const std::string& name, bool) {
  // One run at a time uses the memory: every lock is free.
  Note("lock " + name);
  return {LockOutcome::kHeld, std::make_unique<MemoryLock>(*this, name)};
}

std::vector<std::string> MemoryWorkspace::RegularFiles(const std::string& folder) {
  const std::string prefix = folder.empty() || folder == "." ? "" : folder + "/";
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) {
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    if (name.find('/', prefix.size()) != std::string::npos) continue;
    if (Kind(name) == FileKind::kRegular) names.push_back(name);
  }
  return names;
}

}  // namespace turnconv
