// The disk workspace on POSIX systems: descriptors, fsync, flock. CMake
// builds this file or disk_workspace_windows.cc, the one of the system.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/stop.h"
#include "catalogue/game_file_names.h"
#include "driver/disk_workspace.h"

namespace turnconv {

namespace {

class PosixTemporary : public TemporaryFile {
 public:
  PosixTemporary(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~PosixTemporary() override {
    if (fd_ >= 0) ::close(fd_);
  }
  const std::string& name() const override { return name_; }
  void Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw IoError("cannot write " + name_, errno);
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  void Sync() override {
    if (::fsync(fd_) != 0) throw IoError("cannot flush " + name_ + " to the disk", errno);
  }
  void Close() override {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw IoError("cannot write " + name_, errno);
  }

 private:
  int fd_;
  std::string name_;
};

// Read by the fault handler of a shortened report: plain atomics, set
// before the report is read.
std::atomic<std::size_t> mapped_length{0};
std::atomic<int> mapped_fd{-1};
char mapped_name[500];
std::atomic<std::size_t> mapped_name_length{0};

FileId IdOf(const struct stat& status) {
  return FileId{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

class PosixLock : public FileLock {
 public:
  PosixLock(int fd, std::string name, bool writable)
      : fd_(fd), name_(std::move(name)), writable_(writable) {}
  ~PosixLock() override { ::close(fd_); }  // closing it lets the lock go

  std::string Note() override {
    std::string note;
    char piece[512];
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(fd_, piece, sizeof piece, at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw IoError("cannot read " + name_, errno);
      if (n == 0 || note.size() > 4096) break;
      note.append(piece, static_cast<std::size_t>(n));
      at += n;
    }
    return note;
  }
  bool SetNote(std::string_view note) override {
    if (!writable_) return false;
    for (std::size_t done = 0; done < note.size();) {
      const ssize_t n = ::pwrite(fd_, note.data() + done, note.size() - done,
                                 static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw IoError("cannot write " + name_, errno);
      done += static_cast<std::size_t>(n);
    }
    if (::ftruncate(fd_, static_cast<off_t>(note.size())) != 0)
      throw IoError("cannot write " + name_, errno);
    if (::fsync(fd_) != 0) throw IoError("cannot flush " + name_ + " to the disk", errno);
    return true;
  }
  // Removed while it is held: a run that waits for it finds, once it has
  // it, that the name leads to no file now, and takes a new one.
  // Only a lock file that holds nothing (one a run made for itself), and
  // only while the name still leads to it.
  void RemoveWithLock() override {
    struct stat held {};
    struct stat named {};
    if (::fstat(fd_, &held) == 0 && held.st_size == 0 && ::lstat(name_.c_str(), &named) == 0 &&
        named.st_dev == held.st_dev && named.st_ino == held.st_ino)
      ::unlink(name_.c_str());
  }

 private:
  int fd_;
  std::string name_;
  bool writable_;
};

std::string DirectoryOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

}  // namespace

namespace system_files {

int OpenRegular(const std::string& name, std::int64_t* size, std::optional<FileId>* id,
                bool follow) {
  const int fd =
      ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    const int error_number = errno;
    if (error_number == ENOENT) return -1;
    throw IoError("cannot read " + name, error_number);
  }
  struct stat status {};
  const bool known = ::fstat(fd, &status) == 0;
  if (!known || !S_ISREG(status.st_mode)) {
    const int error_number = !known ? errno : S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    throw IoError("cannot read " + name, error_number);
  }
  *size = status.st_size;
  if (id != nullptr) *id = IdOf(status);
  return fd;
}

std::int64_t ReadSome(int fd, char* into, std::size_t room) {
  while (true) {
    const ssize_t n = ::read(fd, into, room);
    if (n >= 0 || errno != EINTR) return n;
  }
}

void Close(int fd) { ::close(fd); }

}  // namespace system_files

std::optional<FileId> DiskWorkspace::Identity(const std::string& name) {
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0) return std::nullopt;
  return IdOf(status);
}

std::optional<FileBytes> DiskWorkspace::MapFile(const std::string& name) {
  // Mapping a report of megabytes costs a tenth of reading it: the system
  // hands over the pages it holds instead of copying them into fresh
  // memory, which is slow to come by. The file is opened once: a FIFO
  // opened twice would lose what the first opening read.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error_number = errno;
    if (error_number == ENOENT) return std::nullopt;
    throw IoError("cannot read " + name, error_number);
  }
  struct stat status {};
  void* mapped = MAP_FAILED;
  std::size_t length = 0;
  const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  if (regular && status.st_size > 0 && status.st_size < (off_t{1} << 30)) {
    length = static_cast<std::size_t>(status.st_size);
    int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
    flags |= MAP_POPULATE;  // one call maps every page instead of a fault for each
#endif
    mapped = ::mmap(nullptr, length, PROT_READ, flags, fd, 0);
  }
  if (mapped != MAP_FAILED) {
    // The file stays open while it is mapped: a fault in it is told from
    // any other by its size.
    mapped_length = length;
    mapped_name_length = 0;
    const std::size_t name_length = std::min(name.size(), sizeof mapped_name);
    std::memcpy(mapped_name, name.data(), name_length);
    mapped_name_length = name_length;
    mapped_fd = fd;
    FileBytes file;
    file.bytes = std::string_view(static_cast<const char*>(mapped), length);
    file.owner = std::shared_ptr<const void>(mapped, [length, fd](const void* p) {
      mapped_fd = -1;
      ::munmap(const_cast<void*>(p), length);
      ::close(fd);
    });
    return file;
  }
  // Empty, special or huge files, and memory that cannot be mapped: read.
  auto contents = std::make_shared<std::string>();
  const bool ok = system_files::ReadAll(fd, FirstReadRoom(regular ? status.st_size : 0),
                                        kLargestReport, contents.get());
  const int read_error = errno;
  ::close(fd);
  return TakeReadReport(name, ok, read_error, std::move(contents));
}

std::unique_ptr<TemporaryFile> DiskWorkspace::CreateTemporary(const std::string& beside,
                                                              const std::string& mode_of) {
  struct stat status {};
  const bool have_mode = ::stat(mode_of.c_str(), &status) == 0 && S_ISREG(status.st_mode);
  const mode_t mode = have_mode ? (status.st_mode & 0777) : 0666;
  // A new file that a run by root makes in a player's folder is the
  // folder owner's, so that the player's own next run may replace it.
  struct stat folder {};
  const bool give_folder_owner =
      !have_mode && ::geteuid() == 0 && ::stat(DirectoryOf(beside).c_str(), &folder) == 0;
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0;; ++attempt) {
    // O_EXCL: a name that exists, a link included, is never opened.
    const std::string name = TemporaryPrefixOf(beside) + std::to_string(::getpid()) + "-" +
                             std::to_string(++counter);
    const int fd =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      // The owner, group and mode as they were, past the umask: a run by
      // another user (root, say) must not leave the player a map that the
      // player cannot read. Best effort: what the system refuses stays as
      // the file was created.
      if (have_mode) {
        if (::fchown(fd, status.st_uid, status.st_gid) != 0)
          (void)!::fchown(fd, static_cast<uid_t>(-1), status.st_gid);
        (void)::fchmod(fd, mode);
      } else if (give_folder_owner) {
        (void)!::fchown(fd, folder.st_uid, folder.st_gid);
      }
      return std::make_unique<PosixTemporary>(fd, name);
    }
    if (errno != EEXIST || attempt == 100) throw IoError("cannot create " + name, errno);
  }
}

void DiskWorkspace::Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) throw IoError("cannot replace " + to, errno);
}

void DiskWorkspace::RenameNew(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
    throw IoError("cannot create " + to, errno);
#endif
  // A file system that cannot rename without replacing: a second name
  // that only a free name takes, then the first one removed.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return;
  }
  if (errno == EEXIST) throw IoError("cannot create " + to, EEXIST);
  // Nor links (FAT): the name checked once more, as close to the rename
  // as this system allows.
  struct stat status {};
  if (::lstat(to.c_str(), &status) == 0) throw IoError("cannot create " + to, EEXIST);
  if (::rename(from.c_str(), to.c_str()) != 0) throw IoError("cannot create " + to, errno);
}

void DiskWorkspace::RenameOver(const std::string& from, const std::string& to,
                               const FileId& expected) {
  // The old file itself is locked, so that of two runs that found it the
  // second sees, once it has the lock, that the name leads elsewhere now.
  const int fd = ::open(to.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error_number = errno;
    throw IoError("cannot replace " + to,
                  error_number == ENOENT || error_number == ELOOP ? EEXIST : error_number);
  }
  struct stat held {};
  int error_number = ::fstat(fd, &held) != 0 ? errno : IdOf(held) == expected ? 0 : EEXIST;
  if (error_number == 0) {
    int locked;
    do {
      locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    struct stat named {};
    if (::lstat(to.c_str(), &named) != 0 || !(IdOf(named) == expected))
      error_number = EEXIST;
    else if (::rename(from.c_str(), to.c_str()) != 0)
      error_number = errno;
  }
  ::close(fd);
  if (error_number != 0) throw IoError("cannot replace " + to, error_number);
}

void DiskWorkspace::SyncDirectory(const std::string& name) {
  const std::string directory = DirectoryOf(name);
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int error_number = fd < 0 ? errno : 0;
  if (fd >= 0) {
    if (::fsync(fd) != 0) error_number = errno;
    ::close(fd);
  }
  // Some file systems cannot flush a directory at all (EINVAL); their
  // renames last as they can.
  if (error_number != 0 && error_number != EINVAL)
    throw IoError("cannot flush the directory " + directory + " to the disk", error_number);
}

void DiskWorkspace::Remove(const std::string& name) { ::unlink(name.c_str()); }

LockAnswer DiskWorkspace::Lock(const std::string& name, bool wait) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    // A link in the lock's place is not followed: it could lead anywhere.
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    bool writable = fd >= 0;
    if (fd < 0 && errno == EACCES) {  // another player's lock file: reading is enough
      fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0 && errno == ENOENT) errno = EACCES;  // none, in a folder we may not write
    }
    if (fd < 0) {
      const int error_number = errno;
      throw IoError("cannot lock " + name, error_number);
    }
    struct stat held {};
    if (::fstat(fd, &held) != 0) {
      const int error_number = errno;
      ::close(fd);
      throw IoError("cannot lock " + name, error_number);
    }
    if (!S_ISREG(held.st_mode)) {
      ::close(fd);
      throw IoError("cannot lock " + name, S_ISDIR(held.st_mode) ? EISDIR : EINVAL);
    }
    int locked;
    do {
      locked = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      const int error_number = errno;
      ::close(fd);
      if (error_number == EWOULDBLOCK) return {LockOutcome::kBusy};
      // Only a file system without locks is converted on without one.
      if (error_number == ENOLCK || error_number == EOPNOTSUPP || error_number == ENOTSUP)
        return {LockOutcome::kNoLocks, nullptr, error_number};
      throw IoError("cannot lock " + name, error_number);
    }
    // A lock file removed and made anew meanwhile is no lock at all: the
    // next conversion would lock the new one.
    struct stat named {};
    if (::stat(name.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
      return {LockOutcome::kHeld, std::make_unique<PosixLock>(fd, name, writable)};
    ::close(fd);
  }
  throw IoError("cannot lock " + name, EAGAIN);
}

namespace {

// The user's name from the password file, read as it stands: the program
// is linked statically, where the C library's own lookup needs shared
// libraries at run time.
std::string OwnerName(uid_t uid) {
  const std::string number = std::to_string(uid);
  if (std::FILE* passwords = std::fopen("/etc/passwd", "re")) {
    char line[1024];
    while (std::fgets(line, sizeof line, passwords) != nullptr) {
      const std::string_view entry = line;
      const std::size_t first = entry.find(':');
      const std::size_t second = entry.find(':', first + 1);
      const std::size_t third = entry.find(':', second + 1);
      if (third == std::string_view::npos ||
          entry.substr(second + 1, third - second - 1) != number)
        continue;
      std::fclose(passwords);
      return std::string(entry.substr(0, first)) + " (user " + number + ")";
    }
    std::fclose(passwords);
  }
  return "the user " + number;
}

}  // namespace

bool DiskWorkspace::MayFollow(const std::filesystem::path& link, std::string* owner) {
  // The rule the kernel's protected links apply to a link it follows: in
  // a folder that everyone may write and that has the sticky bit, only a
  // link of the running user's or of the folder's owner is followed.
  // Here it is applied to every link the run follows to a game's file
  // itself.
  struct stat status {};
  if (::lstat(link.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
  const std::filesystem::path parent = link.parent_path().empty() ? "." : link.parent_path();
  struct stat folder {};
  if (::stat(parent.c_str(), &folder) != 0 || (folder.st_mode & S_ISVTX) == 0 ||
      (folder.st_mode & S_IWOTH) == 0 || status.st_uid == ::geteuid() ||
      status.st_uid == folder.st_uid)
    return true;
  if (owner != nullptr) *owner = OwnerName(status.st_uid);
  return false;
}

std::optional<UntrustedLink> DiskWorkspace::FindUntrustedLink(const std::string& name) {
  std::filesystem::path path = PathOf(name);
  for (int links = 0; links < 40; ++links) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) break;
    std::string owner;
    if (!MayFollow(path, &owner)) {
      const std::filesystem::path parent =
          path.parent_path().empty() ? "." : path.parent_path();
      return UntrustedLink{NameOf(path), owner, NameOf(parent)};
    }
    const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return std::nullopt;
}

bool DiskWorkspace::MayWrite(const std::string& name) {
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0) return true;
  // Root may write anything: a file without any write permission is still
  // one its player made read-only.
  if (::geteuid() == 0) return (status.st_mode & 0222) != 0;
  return ::access(name.c_str(), W_OK) == 0 || errno != EACCES;
}

std::vector<std::string> DiskWorkspace::NamesBeginningWith(const std::string& prefix) {
  const std::size_t slash = prefix.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : prefix.substr(0, slash + 1);
  const std::string start = prefix.substr(folder.size());
  std::vector<std::string> names;
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view entry_name = entry->d_name;
    if (entry_name.size() > start.size() && entry_name.compare(0, start.size(), start) == 0)
      names.push_back(folder + std::string(entry_name));
  }
  ::closedir(listing);
  return names;
}

const char* const kFileNameRule = "it holds '/', '\\' or a control character";

bool IsPlainFileName(std::string_view part, std::string_view) {
  for (char c : part)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) return false;
  return true;
}

std::filesystem::path DiskWorkspace::PathOf(const std::string& name) {
  return std::filesystem::path(name);
}

std::string DiskWorkspace::NameOf(const std::filesystem::path& path) { return path.string(); }

std::string DiskWorkspace::Location(const std::string& name) {
  std::error_code ec;
  std::filesystem::path path = PathOf(FollowLinks(name));
  path = std::filesystem::absolute(path, ec);
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
  return NameOf(ec ? path.lexically_normal() : resolved);
}

MappedReport LastMappedReport() {
  return MappedReport{mapped_fd, mapped_length, mapped_name, mapped_name_length};
}

std::optional<FileId> StandardStreamFile(int stream) {
  struct stat status {};
  if (::fstat(stream, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return IdOf(status);
}

void OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open gives the lowest free descriptor: this one.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

}  // namespace turnconv
