// The working directory on disk, and the console on the standard streams.
#ifndef TURNCONV_DRIVER_DISK_WORKSPACE_H_
#define TURNCONV_DRIVER_DISK_WORKSPACE_H_

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/output.h"
#include "driver/workspace.h"

namespace turnconv {

/// Files on disk, all opened in binary mode: line ends are written as they
/// stand. What differs between systems lies in disk_workspace_posix.cc and
/// disk_workspace_windows.cc, of which CMake builds the system's.
class DiskWorkspace : public Workspace {
 public:
  std::optional<std::string> ReadFile(const std::string& name,
                                      std::size_t limit = SIZE_MAX) override;
  std::optional<std::string> ReadStart(const std::string& name, std::size_t size,
                                       std::optional<FileId>* id = nullptr,
                                       bool follow = true) override;
  std::optional<UntrustedLink> FindUntrustedLink(const std::string& name) override;
  bool MayWrite(const std::string& name) override;
  std::vector<std::string> NamesBeginningWith(const std::string& prefix) override;
  /// Maps a regular file into memory where the system can; else reads it,
  /// from the one descriptor it opened, up to kLargestReport.
  std::optional<FileBytes> MapFile(const std::string& name) override;
  std::optional<FileId> Identity(const std::string& name) override;
  bool SameFile(const std::string& a, const std::string& b) override;
  FileKind Kind(const std::string& name) override;
  std::string FollowLinks(const std::string& name) override;
  std::string Location(const std::string& name) override;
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

  /// A source report read from a pipe or a device stops at this size: a
  /// report is some megabytes, and /dev/zero never ends.
  static constexpr std::size_t kLargestReport = std::size_t{256} << 20;

 private:
  /// False for a link that the rule for links in a folder others can
  /// write does not let the run follow (see FindUntrustedLink).
  static bool MayFollow(const std::filesystem::path& link, std::string* owner = nullptr);
  /// A name as the system's file functions take it, and back.
  static std::filesystem::path PathOf(const std::string& name);
  static std::string NameOf(const std::filesystem::path& path);
  /// A source report read rather than mapped, handed over; a failed read
  /// (`ok` false) throws IoError with `read_error`, and one past
  /// kLargestReport (EFBIG) says so.
  static FileBytes TakeReadReport(const std::string& name, bool ok, int read_error,
                                  std::shared_ptr<std::string> contents);
};

/// The room a read of a regular file of `size` bytes starts with: the size
/// itself, or 64 KiB where the system gives none that helps (ReadGrowing
/// doubles it as needed).
inline std::size_t FirstReadRoom(long long size) {
  return size > 0 && size < (1LL << 30) ? static_cast<std::size_t>(size) : std::size_t{1} << 16;
}

/// Reads a file from where it stands with `read_some(into, room)`, which
/// gives the bytes it read, 0 at the end, or less than 0 with errno set.
/// Starts with room for `expected` bytes and doubles it; false (errno set)
/// when a read fails or the contents pass `limit` bytes.
template <typename ReadSome>
bool ReadGrowing(std::size_t expected, std::size_t limit, std::string* contents,
                 ReadSome read_some) {
  contents->clear();
  contents->resize(expected + 1);
  std::size_t filled = 0;
  while (true) {
    if (filled == contents->size()) {
      if (filled > limit) {
        errno = EFBIG;
        return false;
      }
      contents->resize(contents->size() * 2);
    }
    const auto n = read_some(contents->data() + filled, contents->size() - filled);
    if (n < 0) return false;
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  contents->resize(filled);
  return true;
}

/// What each system's workspace file gives the reading that both share:
/// opening a regular file to read, reading some of it, closing it.
namespace system_files {

/// A regular file opened to read, its size in `size` and, where given, the
/// file in `id`; -1 when it does not exist. Throws IoError for anything
/// else that cannot be opened or is no regular file. Never waits on a FIFO.
/// Without `follow`, a link in the name's place is refused (ELOOP).
int OpenRegular(const std::string& name, std::int64_t* size,
                std::optional<FileId>* id = nullptr, bool follow = true);
/// The bytes read into `into` (at most `room`), 0 at the end, less than 0
/// with errno set when the read fails.
std::int64_t ReadSome(int fd, char* into, std::size_t room);
void Close(int fd);

/// Reads what is left of `fd`; false (errno set) on a failed read or past
/// `limit` bytes.
bool ReadAll(int fd, std::size_t expected, std::size_t limit, std::string* contents);

}  // namespace system_files

/// Opens the null device on standard input, output and error where they
/// are closed, so that no file of the run takes their place.
void OpenClosedStandardStreams();

/// The source report mapped into memory last: its file, open while it is
/// mapped (-1 when none is), how much of it was mapped, and its name as
/// the run was given it (cut at 500 bytes). A fault while the file is
/// shorter than that means it was shortened meanwhile.
struct MappedReport {
  int fd = -1;
  std::size_t length = 0;
  const char* name = "";
  std::size_t name_length = 0;
};
MappedReport LastMappedReport();

/// The regular file that standard output (`stream` 1) or error (2) goes
/// to; none for a terminal or a pipe. The run must not write its console
/// into the map.
std::optional<FileId> StandardStreamFile(int stream);

/// An open C stream as an Output. Failures throw IoError naming `name`.
/// Writes are gathered and handed to the stream in large pieces: a report
/// is written line by line and the console a progress mark at a time.
class StreamOutput : public Output {
 public:
  StreamOutput(std::FILE* file, std::string name, bool owned);
  ~StreamOutput() override;
  void Write(std::string_view bytes) override;
  void Flush() override;
  void Close() override;
  void Discard() override { pending_.clear(); }

 private:
  static constexpr std::size_t kPieceSize = 1 << 16;
  /// Hands the gathered bytes to the stream; false (errno set) on failure.
  bool Drain();

  std::string pending_;
  std::FILE* file_;
  std::string name_;
  bool owned_;
};

}  // namespace turnconv

#endif  // TURNCONV_DRIVER_DISK_WORKSPACE_H_
