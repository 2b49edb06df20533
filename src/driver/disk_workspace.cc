#include "driver/disk_workspace.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "driver/stop.h"

namespace turnconv {

StreamOutput::StreamOutput(std::FILE* file, std::string name, bool owned)
    : file_(file), name_(std::move(name)), owned_(owned) {}

StreamOutput::~StreamOutput() {
  if (file_ == nullptr) return;
  Drain();  // a report left by a stop keeps what was written
  if (owned_) std::fclose(file_);
}

bool StreamOutput::Drain() {
  if (pending_.empty()) return true;
  errno = 0;
  const bool ok = std::fwrite(pending_.data(), 1, pending_.size(), file_) == pending_.size();
  pending_.clear();
  return ok;
}

void StreamOutput::Write(std::string_view bytes) {
  if (file_ == nullptr || bytes.empty()) return;
  pending_.append(bytes);
  if (pending_.size() >= kPieceSize && !Drain()) throw IoError("cannot write " + name_, errno);
}

void StreamOutput::Flush() {
  if (file_ == nullptr) return;
  if (!Drain()) throw IoError("cannot write " + name_, errno);
  errno = 0;
  if (std::fflush(file_) != 0) throw IoError("cannot write " + name_, errno);
}

void StreamOutput::Close() {
  if (file_ == nullptr) return;
  const bool drained = Drain();
  int error_number = errno;
  errno = 0;
  const bool ok = owned_ ? std::fclose(file_) == 0 : std::fflush(file_) == 0;
  if (drained) error_number = errno;
  file_ = nullptr;
  if (!drained || !ok) throw IoError("cannot write " + name_, error_number);
}

ReadStatus DiskWorkspace::ReadFile(const std::string& name, std::string* contents,
                                   int* error_number) {
  errno = 0;
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) {
    *error_number = errno;
    return errno == ENOENT ? ReadStatus::kMissing : ReadStatus::kFailed;
  }
  contents->clear();
  // Read straight into the string, sized once from the file's length when
  // it can be had; a file that grows meanwhile is read on to its end. (A
  // directory opens too, and gives no length worth trusting; reading it
  // then fails.)
  std::size_t expected = 1 << 16;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long length = std::ftell(file);
    if (length > 0 && length < (1L << 30)) expected = static_cast<std::size_t>(length);
  }
  std::rewind(file);
  std::setvbuf(file, nullptr, _IONBF, 0);
  std::size_t filled = 0;
  contents->resize(expected + 1);
  while (true) {
    const std::size_t n = std::fread(contents->data() + filled, 1, contents->size() - filled, file);
    filled += n;
    if (filled < contents->size()) break;
    contents->resize(contents->size() * 2);
  }
  contents->resize(filled);
  const bool failed = std::ferror(file) != 0;
  *error_number = failed ? (errno != 0 ? errno : EIO) : 0;
  std::fclose(file);
  return failed ? ReadStatus::kFailed : ReadStatus::kOk;
}

ReadStatus DiskWorkspace::MapFile(const std::string& name, FileBytes* file,
                                  int* error_number) {
#ifndef _WIN32
  // Mapping a report of megabytes costs a tenth of reading it: the system
  // hands over the pages it holds instead of copying them into fresh
  // memory, which is slow to come by.
  errno = 0;
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error_number = errno;
    return errno == ENOENT ? ReadStatus::kMissing : ReadStatus::kFailed;
  }
  struct stat status {};
  void* mapped = MAP_FAILED;
  std::size_t length = 0;
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
      status.st_size < (off_t{1} << 30)) {
    length = static_cast<std::size_t>(status.st_size);
    int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
    flags |= MAP_POPULATE;  // one call maps every page instead of a fault for each
#endif
    mapped = ::mmap(nullptr, length, PROT_READ, flags, fd, 0);
  }
  ::close(fd);
  if (mapped != MAP_FAILED) {
    file->bytes = std::string_view(static_cast<const char*>(mapped), length);
    file->owner = std::shared_ptr<const void>(
        mapped, [length](const void* p) { ::munmap(const_cast<void*>(p), length); });
    *error_number = 0;
    return ReadStatus::kOk;
  }
#endif
  // Empty, special or huge files, and systems without mappings: read.
  return Workspace::MapFile(name, file, error_number);
}

void DiskWorkspace::ReplaceFile(const std::string& name, std::string_view contents) {
  const std::string temporary = name + ".tmp";
  errno = 0;
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) throw IoError("cannot write " + temporary, errno);
  bool ok = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
  ok = std::fflush(file) == 0 && ok;
  int error_number = errno;
  ok = std::fclose(file) == 0 && ok;
  if (error_number == 0) error_number = errno;
  std::error_code ec;
  if (!ok) {
    std::filesystem::remove(temporary, ec);
    throw IoError("cannot write " + temporary, error_number);
  }
  // std::filesystem::rename replaces an existing file on Windows too, where
  // the C library's rename refuses to.
  std::filesystem::rename(temporary, name, ec);
  if (ec) {
    const int rename_error = ec.value();
    std::filesystem::remove(temporary, ec);
    throw IoError("cannot replace " + name, rename_error);
  }
}

std::unique_ptr<Output> DiskWorkspace::CreateFile(const std::string& name) {
  errno = 0;
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) throw IoError("cannot create " + name, errno);
  return std::make_unique<StreamOutput>(file, name, true);
}

bool DiskWorkspace::SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

}  // namespace turnconv
