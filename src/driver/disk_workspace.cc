#include "driver/disk_workspace.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/stop.h"

namespace turnconv {


// With `owned` false the stream is borrowed: Close flushes it but leaves it open.
StreamOutput::StreamOutput(std::FILE* file, std::string name, bool owned)
    : file_(file), name_(std::move(name)), owned_(owned) {}

// A failed write goes unreported here, as a destructor must not throw; Close first to learn of it,
// after which this does nothing.
StreamOutput::~StreamOutput() {
  if (file_ == nullptr) return;
  Drain();  // a report left by a stop keeps what was written
  if (owned_) std::fclose(file_);
}

// The bytes are dropped even on failure, so a later Close or the destructor does not write them
// twice.
bool StreamOutput::Drain() {
  if (pending_.empty()) return true;
  errno = 0;
  const bool ok = std::fwrite(pending_.data(), 1, pending_.size(), file_) == pending_.size();
  pending_.clear();
  return ok;
}

void StreamOutput::Write(std::string_view bytes) {
  if (file_ == nullptr || bytes.empty()) return;
  // Only with nothing pending, or the bytes would overtake earlier ones: after 10 gathered bytes,
  // a piece of 70000 is appended and all 70010 go out together.
  if (pending_.empty() && bytes.size() >= kPieceSize) {
    // A converted piece of the report is handed on as it is, without
    // being copied into the gathered bytes first.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
      throw IoError("cannot write " + name_, errno);
    return;
  }
  pending_.append(bytes);
  if (pending_.size() >= kPieceSize && !Drain()) throw IoError("cannot write " + name_, errno);
}

void StreamOutput::Flush() {
  if (file_ == nullptr) return;
  if (!Drain()) throw IoError("cannot write " + name_, errno);
  errno = 0;
  if (std::fflush(file_) != 0) throw IoError("cannot write " + name_, errno);
}

// The stream is closed even when the last bytes could not be written, and the first of the two
// errors is the one reported.
void StreamOutput::Close() {
  if (file_ == nullptr) return;
  const bool drained = Drain();
  int error_number = errno;
  errno = 0;
  const bool ok = owned_ ? std::fclose(file_) == 0 : std::fflush(file_) == 0;
  if (drained) error_number = errno;
  // Cleared before the throw: fclose ends the stream even when it fails, and the destructor must
  // not close it again.
  file_ = nullptr;
  if (!drained || !ok) throw IoError("cannot write " + name_, error_number);
}

namespace system_files {

bool ReadAll(int fd, std::size_t expected, std::size_t limit, std::string* contents) {
  return ReadGrowing(expected, limit, contents,
                     [fd](char* into, std::size_t room) { return ReadSome(fd, into, room); });
}

}  // namespace system_files

std::optional<std::string> DiskWorkspace::ReadFile(const std::string& name, std::size_t limit) {
  std::int64_t size = 0;
  const int fd = system_files::OpenRegular(name, &size, nullptr, false);
  if (fd < 0) return std::nullopt;
  if (static_cast<std::uint64_t>(size) > limit) {
    system_files::Close(fd);
    throw IoError("cannot read " + name, EFBIG);
  }
  std::string contents;
  const bool ok = system_files::ReadAll(fd, FirstReadRoom(size),
                                        limit < SIZE_MAX / 4 ? limit : SIZE_MAX / 4, &contents);
  const int error_number = ok ? 0 : errno;
  system_files::Close(fd);
  if (!ok) throw IoError("cannot read " + name, error_number);
  return contents;
}

std::optional<std::string> DiskWorkspace::ReadStart(const std::string& name, std::size_t size,
                                                    std::optional<FileId>* id, bool follow) {
  std::int64_t file_size = 0;
  const int fd = system_files::OpenRegular(name, &file_size, id, follow);
  if (fd < 0) return std::nullopt;
  std::string contents(size, '\0');
  std::size_t filled = 0;
  bool ok = true;
  while (filled < size) {
    const std::int64_t n = system_files::ReadSome(fd, contents.data() + filled, size - filled);
    if (n < 0) ok = false;
    if (n <= 0) break;
    filled += static_cast<std::size_t>(n);
  }
  contents.resize(filled);
  const int error_number = ok ? 0 : errno;
  system_files::Close(fd);
  if (!ok) throw IoError("cannot read " + name, error_number);
  return contents;
}

FileBytes DiskWorkspace::TakeReadReport(const std::string& name, bool ok, int read_error,
                                        std::shared_ptr<std::string> contents) {
  if (!ok && read_error == EFBIG)
    throw IoError("cannot read the source report " + name + ": it is larger than " +
                      std::to_string(kLargestReport >> 20) + " MiB",
                  EFBIG);
  if (!ok) throw IoError("cannot read " + name, read_error);
  FileBytes file;
  // The view stays valid after the move: only the pointer changes hands, and `owner` keeps the
  // string alive.
  file.bytes = *contents;
  file.owner = std::move(contents);
  return file;
}

bool DiskWorkspace::SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  // Two spellings or hard links of one file compare equal; an error gives false.
  return std::filesystem::equivalent(PathOf(a), PathOf(b), ec) && !ec;
}

FileKind DiskWorkspace::Kind(const std::string& name) {
  std::error_code ec;
  // Links are followed, so a dangling one counts as missing.
  const auto status = std::filesystem::status(PathOf(name), ec);
  if (status.type() == std::filesystem::file_type::not_found ||
      status.type() == std::filesystem::file_type::none)
    return FileKind::kMissing;
  if (std::filesystem::is_regular_file(status)) return FileKind::kRegular;
  if (std::filesystem::is_directory(status)) return FileKind::kDirectory;
  // A link that cannot be followed is missing as far as writing goes, and
  // the write itself then says what is wrong.
  if (ec) return FileKind::kMissing;
  return FileKind::kSpecial;
}

std::string DiskWorkspace::FollowLinks(const std::string& name) {
  std::filesystem::path path = PathOf(name);
  int links = 0;
  for (;; ++links) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) break;
    if (links == 40) throw IoError("cannot follow the links of " + name, ELOOP);
    // A link another user planted where others can write is not followed,
    // here either: the name stays the link's, which every opening then
    // refuses, so that one planted after the check leads nowhere.
    if (!MayFollow(path)) break;
    const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
    if (ec) throw IoError("cannot follow the link " + NameOf(path), ec.value());
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  // A name that is no link stays as it was given, bytes and all: the
  // console names the map file as the report names its game.
  return links == 0 ? name : NameOf(path);
}

std::vector<std::string> DiskWorkspace::RegularFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  const std::filesystem::path from = PathOf(folder.empty() ? "." : folder);
  for (std::filesystem::directory_iterator it(from, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::filesystem::directory_entry& entry = *it;
    std::error_code kind_error;
    if (!entry.is_regular_file(kind_error) || kind_error) continue;
    // Named as the run opens it: "Velth023.rep" from the working directory.
    const std::filesystem::path name = folder.empty() || folder == "."
                                           ? entry.path().filename()
                                           : entry.path();
    names.push_back(NameOf(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace turnconv
