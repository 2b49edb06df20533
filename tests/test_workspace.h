// The memory workspace as the tests drive it: it records every step of a
// run, makes a chosen step fail, and plays the parts of a real folder that
// a run meets only now and then (a device, another conversion holding a
// lock, a file system without locks, a file the run may not write, a link
// another user made).
#ifndef TURNCONV_TESTS_TEST_WORKSPACE_H_
#define TURNCONV_TESTS_TEST_WORKSPACE_H_

#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/stop.h"
#include "driver/workspace.h"

namespace turnconv {

class TestWorkspace : public MemoryWorkspace {
 public:
  /// Names that are FIFOs or devices.
  std::set<std::string> special_files;
  /// Locks another conversion holds: asking for one waits (recorded as
  /// "wait <name>"), and then it is had.
  std::set<std::string> busy_locks;
  /// No lock can be had: the file system has none.
  bool locks_unavailable = false;
  /// Lock files that cannot be opened, with the error each gives (EISDIR
  /// for a directory, EACCES in a folder that cannot be written).
  std::map<std::string, int> failing_locks;
  /// Files the run may not write.
  std::set<std::string> read_only;
  /// Names that are links others made in a folder others can write.
  std::map<std::string, UntrustedLink> untrusted_links;
  /// Every step of the run, in order (see MemoryWorkspace::Step), with
  /// "wait <name>" where a lock was waited for.
  std::vector<std::string> calls;
  /// The step whose record is this text fails with an input/output error;
  /// a text ending in '*' makes every step fail whose record begins with
  /// the rest. None when empty.
  std::string failing_call;

  void Step(const std::string& call, const std::string& failure) override {
    calls.push_back(call);
    if (failing_call.empty()) return;
    const bool prefix = failing_call.back() == '*';
    const std::size_t length = failing_call.size() - (prefix ? 1 : 0);
    if (prefix ? call.compare(0, length, failing_call, 0, length) == 0 : call == failing_call)
      throw IoError(failure, EIO);
  }
  void Note(const std::string& call) override { calls.push_back(call); }

  FileKind Kind(const std::string& name) override {
    if (special_files.count(name) > 0) return FileKind::kSpecial;
    return MemoryWorkspace::Kind(name);
  }
  std::optional<std::string> ReadStart(const std::string& name, std::size_t size,
                                       std::optional<FileId>* id = nullptr,
                                       bool follow = true) override {
    if (files.count(name) == 0 && special_files.count(name) > 0)
      throw IoError("cannot read " + name, EINVAL);
    return MemoryWorkspace::ReadStart(name, size, id, follow);
  }
  std::optional<UntrustedLink> FindUntrustedLink(const std::string& name) override {
    const auto it = untrusted_links.find(name);
    if (it == untrusted_links.end()) return std::nullopt;
    return it->second;
  }
  bool MayWrite(const std::string& name) override { return read_only.count(name) == 0; }
  LockAnswer Lock(const std::string& name, bool wait) override {
    if (const auto failing = failing_locks.find(name); failing != failing_locks.end())
      throw IoError("cannot lock " + name, failing->second);
    if (locks_unavailable) return {LockOutcome::kNoLocks, nullptr, ENOLCK};
    if (busy_locks.count(name) > 0) {
      if (!wait) return {LockOutcome::kBusy};
      calls.push_back("wait " + name);
      busy_locks.erase(name);  // the other conversion ends
    }
    return MemoryWorkspace::Lock(name, wait);
  }
};

}  // namespace turnconv

#endif  // TURNCONV_TESTS_TEST_WORKSPACE_H_
