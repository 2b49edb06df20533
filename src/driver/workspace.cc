#include "driver/workspace.h"

#include <cerrno>
#include <string>
#include <vector>

#include "base/stop.h"

namespace turnconv {

std::optional<FileBytes> Workspace::MapFile(const std::string& name) {
  std::optional<std::string> contents = ReadFile(name);
  if (!contents) return std::nullopt;
  auto owned = std::make_shared<std::string>(std::move(*contents));
  FileBytes file;
  file.bytes = *owned;
  file.owner = std::move(owned);
  return file;
}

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
    const std::string left = temporary->name();
    temporary.reset();  // closed before it is removed, as Windows needs
    Remove(left);
    throw;
  }
  // And the directory after it, so that the rename itself lasts.
  SyncDirectory(name);
}

namespace {

class MemoryTarget : public TargetFile {
 public:
  MemoryTarget(MemoryWorkspace& workspace, std::string name, bool is_new, FileId id)
      : workspace_(workspace), name_(std::move(name)), is_new_(is_new), id_(id) {}
  void Write(std::string_view bytes) override { workspace_.files[name_].append(bytes); }
  bool is_new() const override { return is_new_; }
  std::optional<FileId> id() const override { return id_; }
  std::string OldStart(std::size_t size) override { return workspace_.files[name_].substr(0, size); }
  void Truncate() override {
    if (is_new_) return;
    workspace_.Record("truncate " + name_, "cannot write " + name_);
    workspace_.files[name_].clear();
  }
  void Sync() override { workspace_.Record("sync " + name_, "cannot flush " + name_ + " to the disk"); }

 private:
  MemoryWorkspace& workspace_;
  std::string name_;
  bool is_new_;
  FileId id_;
};

class MemoryTemporary : public TemporaryFile {
 public:
  MemoryTemporary(MemoryWorkspace& workspace, std::string name)
      : workspace_(workspace), name_(std::move(name)) {}
  const std::string& name() const override { return name_; }
  void Write(std::string_view bytes) override {
    workspace_.Record("write " + name_, "cannot write " + name_);
    workspace_.files[name_].append(bytes);
  }
  void Sync() override { workspace_.Record("sync " + name_, "cannot flush " + name_ + " to the disk"); }
  void Close() override { workspace_.Record("close " + name_, "cannot write " + name_); }

 private:
  MemoryWorkspace& workspace_;
  std::string name_;
};

class MemoryLock : public FileLock {
 public:
  MemoryLock(MemoryWorkspace& workspace, std::string name)
      : workspace_(workspace), name_(std::move(name)) {}
  ~MemoryLock() override { workspace_.calls.push_back("unlock " + name_); }

 private:
  MemoryWorkspace& workspace_;
  std::string name_;
};

}  // namespace

void MemoryWorkspace::Record(const std::string& call, const std::string& message) {
  calls.push_back(call);
  if (failing_call.empty()) return;
  const bool prefix = failing_call.back() == '*';
  const std::size_t length = failing_call.size() - (prefix ? 1 : 0);
  if (prefix ? call.compare(0, length, failing_call, 0, length) == 0 : call == failing_call)
    throw IoError(message, EIO);
}

std::optional<std::string> MemoryWorkspace::ReadFile(const std::string& name, std::size_t limit) {
  auto it = files.find(name);
  if (it == files.end()) return std::nullopt;
  if (it->second.size() > limit) throw IoError("cannot read " + name, EFBIG);
  return it->second;
}

std::optional<std::string> MemoryWorkspace::ReadStart(const std::string& name, std::size_t size) {
  auto it = files.find(name);
  if (it != files.end()) return it->second.substr(0, size);
  if (special_files.count(name) > 0) throw IoError("cannot read " + name, EINVAL);
  return std::nullopt;
}

std::unique_ptr<TargetFile> MemoryWorkspace::OpenTarget(const std::string& name) {
  Record("create " + name, "cannot create " + name);
  const bool is_new = files.count(name) == 0;
  files[name];
  return std::make_unique<MemoryTarget>(*this, name, is_new, *Identity(name));
}

std::optional<FileId> MemoryWorkspace::Identity(const std::string& name) {
  if (files.count(name) == 0) return std::nullopt;
  auto [it, added] = ids_.emplace(name, ids_.size() + 1);
  return FileId{1, it->second};
}

bool MemoryWorkspace::SameFile(const std::string& a, const std::string& b) {
  return a == b && files.count(a) > 0;
}

FileKind MemoryWorkspace::Kind(const std::string& name) {
  if (special_files.count(name) > 0) return FileKind::kSpecial;
  return files.count(name) > 0 ? FileKind::kRegular : FileKind::kMissing;
}

std::unique_ptr<TemporaryFile> MemoryWorkspace::CreateTemporary(const std::string& beside,
                                                                const std::string&) {
  std::string name = beside + ".tmp-" + std::to_string(++temporaries_);
  Record("create " + name, "cannot create " + name);
  files[name];
  return std::make_unique<MemoryTemporary>(*this, std::move(name));
}

void MemoryWorkspace::Rename(const std::string& from, const std::string& to) {
  Record("rename " + from + " " + to, "cannot replace " + to);
  auto it = files.find(from);
  if (it == files.end()) throw IoError("cannot replace " + to, ENOENT);
  std::string bytes = std::move(it->second);
  files.erase(it);
  files[to] = std::move(bytes);
}

void MemoryWorkspace::SyncDirectory(const std::string& name) {
  Record("sync-directory " + name, "cannot flush the directory of " + name + " to the disk");
}

void MemoryWorkspace::Remove(const std::string& name) {
  calls.push_back("remove " + name);
  files.erase(name);
}

LockAnswer MemoryWorkspace::Lock(const std::string& name, bool wait) {
  if (const auto failing = failing_locks.find(name); failing != failing_locks.end())
    throw IoError("cannot lock " + name, failing->second);
  if (locks_unavailable) return {LockOutcome::kNoLocks, nullptr, ENOLCK};
  if (busy_locks.count(name) > 0) {
    if (!wait) return {LockOutcome::kBusy};
    calls.push_back("wait " + name);
    busy_locks.erase(name);  // the other conversion ends
  }
  calls.push_back("lock " + name);
  return {LockOutcome::kHeld, std::make_unique<MemoryLock>(*this, name)};
}

std::vector<std::string> MemoryWorkspace::RegularFiles(const std::string& folder) {
  const std::string prefix = folder.empty() || folder == "." ? "" : folder + "/";
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) {
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    if (name.find('/', prefix.size()) != std::string::npos) continue;
    if (special_files.count(name) == 0) names.push_back(name);
  }
  return names;
}

}  // namespace turnconv
