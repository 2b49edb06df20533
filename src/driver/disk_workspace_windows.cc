// The disk workspace on Windows: C runtime descriptors for reading and the
// temporary file, the system's calls for renaming and locking, all through
// their wide forms (see windows_names.h). CMake builds this file or
// disk_workspace_posix.cc, the one of the system.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <share.h>
#include <sys/stat.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The system's name for its CreateFileA or CreateFileW would rename the
// workspace's own CreateFile.
#undef CreateFile

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/stop.h"
#include "catalogue/game_file_names.h"
#include "driver/disk_workspace.h"
#include "driver/windows_names.h"

namespace turnconv {

std::wstring WideName(std::string_view name) {
  if (name.empty()) return std::wstring();
  const int size = static_cast<int>(name.size());
  for (const UINT code_page : {UINT{CP_UTF8}, UINT{CP_ACP}}) {
    const DWORD flags = code_page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    const int length = MultiByteToWideChar(code_page, flags, name.data(), size, nullptr, 0);
    if (length <= 0) continue;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(code_page, flags, name.data(), size, wide.data(), length);
    return wide;
  }
  return std::wstring();
}

std::string Utf8Name(std::wstring_view name) {
  if (name.empty()) return std::string();
  const int size = static_cast<int>(name.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, name.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, name.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::vector<std::string> Utf8Arguments(int argc, const wchar_t* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Utf8Name(argv[i]));
  return args;
}

std::vector<std::string> ExpandWildcards(const std::string& pattern) {
  if (pattern.find_first_of("*?") == std::string::npos) return {pattern};
  const std::size_t slash = pattern.find_last_of("/\\:");
  const std::string folder = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
  if (folder.find_first_of("*?") != std::string::npos) return {pattern};
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(WideName(pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return {pattern};
  do {
    const std::string name = Utf8Name(found.cFileName);
    // Hidden entries and the folder's own links, as a shell leaves them out.
    if (name.empty() || name[0] == '.' || (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)) continue;
    names.push_back(folder + name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  if (names.empty()) return {pattern};
  std::sort(names.begin(), names.end());
  return names;
}

std::wstring FoldedName(std::wstring name) {
  if (name.empty()) return name;
  const int size = static_cast<int>(name.size());
  std::wstring folded(name.size(), L'\0');
  if (LCMapStringW(LOCALE_INVARIANT, LCMAP_LOWERCASE, name.data(), size, folded.data(), size) !=
      size)
    return name;
  return folded;
}

namespace {

/// The C library's error number nearest to a system error code.
int ErrorNumberOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      return ENOLCK;
    default:
      return EIO;
  }
}

class WindowsTemporary : public TemporaryFile {
 public:
  WindowsTemporary(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~WindowsTemporary() override {
    if (fd_ >= 0) _close(fd_);
  }
  const std::string& name() const override { return name_; }
  void Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const unsigned piece = static_cast<unsigned>(bytes.size() < (1u << 30) ? bytes.size() : (1u << 30));
      const int n = _write(fd_, bytes.data(), piece);
      if (n < 0) throw IoError("cannot write " + name_, errno);
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  void Sync() override {
    // _commit is FlushFileBuffers on the file's handle.
    if (_commit(fd_) != 0) throw IoError("cannot flush " + name_ + " to the disk", errno);
  }
  void Close() override {
    const int fd = fd_;
    fd_ = -1;
    if (_close(fd) != 0) throw IoError("cannot write " + name_, errno);
  }

 private:
  int fd_;
  std::string name_;
};

std::optional<FileId> IdOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info {};
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info))
    return std::nullopt;
  return FileId{info.dwVolumeSerialNumber,
                (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

class WindowsLock : public FileLock {
 public:
  WindowsLock(HANDLE handle, std::string name) : handle_(handle), name_(std::move(name)) {}
  ~WindowsLock() override {
    CloseHandle(handle_);  // closing it lets the lock go
    // Only once no handle is open: a run that waits for the lock holds
    // one, without sharing it for deletion, and the removal then fails.
    if (remove_) DeleteFileW(WideName(name_).c_str());
  }

  // Read and written through the handle that holds the lock: only the
  // holder ever touches the note.
  std::string Note() override {
    std::string note;
    LARGE_INTEGER start {};
    if (!SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN))
      throw IoError("cannot read " + name_, ErrorNumberOf(GetLastError()));
    char piece[512];
    DWORD got = 0;
    while (note.size() <= 4096) {
      if (!::ReadFile(handle_, piece, sizeof piece, &got, nullptr))
        throw IoError("cannot read " + name_, ErrorNumberOf(GetLastError()));
      if (got == 0) break;
      note.append(piece, got);
    }
    return note;
  }
  bool SetNote(std::string_view note) override {
    LARGE_INTEGER start {};
    DWORD put = 0;
    if (!SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN) ||
        !::WriteFile(handle_, note.data(), static_cast<DWORD>(note.size()), &put, nullptr) ||
        put != note.size() || !SetEndOfFile(handle_) || !FlushFileBuffers(handle_))
      throw IoError("cannot write " + name_, ErrorNumberOf(GetLastError()));
    return true;
  }
  // Only a lock file that holds nothing: one a run made for itself.
  void RemoveWithLock() override {
    LARGE_INTEGER size {};
    remove_ = GetFileSizeEx(handle_, &size) && size.QuadPart == 0;
  }

 private:
  HANDLE handle_;
  std::string name_;
  bool remove_ = false;
};

}  // namespace

namespace system_files {

// A link in the name's place is followed here: the link rule of folders
// that others can write has no counterpart on this system (see
// FindUntrustedLink).
int OpenRegular(const std::string& name, std::int64_t* size, std::optional<FileId>* id, bool) {
  int fd = -1;
  if (_wsopen_s(&fd, WideName(name).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
                0) != 0) {
    const int error_number = errno;
    if (error_number == ENOENT) return -1;
    throw IoError("cannot read " + name, error_number);
  }
  struct _stat64 status {};
  const bool known = _fstat64(fd, &status) == 0;
  if (!known || (status.st_mode & _S_IFMT) != _S_IFREG) {
    const int error_number =
        !known ? errno : (status.st_mode & _S_IFMT) == _S_IFDIR ? EISDIR : EINVAL;
    _close(fd);
    throw IoError("cannot read " + name, error_number);
  }
  *size = status.st_size;
  if (id != nullptr) *id = IdOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
  return fd;
}

std::int64_t ReadSome(int fd, char* into, std::size_t room) {
  return _read(fd, into, static_cast<unsigned>(room < (1u << 30) ? room : (1u << 30)));
}

void Close(int fd) { _close(fd); }

}  // namespace system_files

std::optional<FileId> DiskWorkspace::Identity(const std::string& name) {
  const HANDLE handle =
      ::CreateFileW(WideName(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileId> id = IdOfHandle(handle);
  CloseHandle(handle);
  return id;
}

std::optional<FileBytes> DiskWorkspace::MapFile(const std::string& name) {
  // Read from the one descriptor opened: a pipe opened twice would lose
  // what the first opening read.
  int fd = -1;
  if (_wsopen_s(&fd, WideName(name).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
                0) != 0) {
    const int error_number = errno;
    if (error_number == ENOENT) return std::nullopt;
    throw IoError("cannot read " + name, error_number);
  }
  struct _stat64 status {};
  const bool regular = _fstat64(fd, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
  const std::size_t expected = FirstReadRoom(regular ? status.st_size : 0);
  auto contents = std::make_shared<std::string>();
  const bool ok = system_files::ReadAll(fd, expected, kLargestReport, contents.get());
  const int read_error = errno;
  _close(fd);
  return TakeReadReport(name, ok, read_error, std::move(contents));
}

std::unique_ptr<TemporaryFile> DiskWorkspace::CreateTemporary(const std::string& beside,
                                                              const std::string& mode_of) {
  // Only the read-only attribute has a meaning here, and a read-only map
  // file could not be replaced at all; the mode is left as it comes.
  (void)mode_of;
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0;; ++attempt) {
    const std::string name = TemporaryPrefixOf(beside) + std::to_string(_getpid()) + "-" +
                             std::to_string(++counter);
    int fd = -1;
    const int failed = _wsopen_s(&fd, WideName(name).c_str(),
                                _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                                _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (failed == 0) return std::make_unique<WindowsTemporary>(fd, name);
    if (errno != EEXIST || attempt == 100) throw IoError("cannot create " + name, errno);
  }
}

void DiskWorkspace::Rename(const std::string& from, const std::string& to) {
  // Write-through: the rename is on the disk when the call returns, which
  // is what flushing the directory does elsewhere. A file that another
  // program holds open cannot be replaced; another conversion of the game
  // that compares names before it waits for the lock, or a virus scanner,
  // holds it for moments only, so the rename is tried again for a while.
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(WideName(from).c_str(), WideName(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return;
    const DWORD code = GetLastError();
    if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt == 200)
      throw IoError("cannot replace " + to, ErrorNumberOf(code));
    Sleep(10);
  }
}

void DiskWorkspace::RenameNew(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails where the name is
  // taken.
  if (!MoveFileExW(WideName(from).c_str(), WideName(to).c_str(), MOVEFILE_WRITE_THROUGH))
    throw IoError("cannot create " + to, ErrorNumberOf(GetLastError()));
}

void DiskWorkspace::RenameOver(const std::string& from, const std::string& to,
                               const FileId& expected) {
  // The old file is compared and closed before it is replaced: a file that
  // any handle holds open cannot be moved over here. Two conversions that
  // want one target name take turns through its claim (TargetClaim), so
  // the comparison only has to catch a file that another program put there.
  const HANDLE old = ::CreateFileW(WideName(to).c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (old == INVALID_HANDLE_VALUE) {
    const int error_number = ErrorNumberOf(GetLastError());
    throw IoError("cannot replace " + to, error_number == ENOENT ? EEXIST : error_number);
  }
  const bool same = IdOfHandle(old) == expected;
  CloseHandle(old);
  if (!same) throw IoError("cannot replace " + to, EEXIST);
  Rename(from, to);
}

void DiskWorkspace::SyncDirectory(const std::string&) {
  // A directory cannot be flushed on its own here; the rename wrote
  // through already.
}

void DiskWorkspace::Remove(const std::string& name) { DeleteFileW(WideName(name).c_str()); }

LockAnswer DiskWorkspace::Lock(const std::string& name, bool wait) {
  // Without FILE_SHARE_DELETE: the lock file cannot be removed while a
  // conversion holds it, so the next one finds the same file.
  const HANDLE handle =
      ::CreateFileW(WideName(name).c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const int error_number = ErrorNumberOf(GetLastError());
    throw IoError("cannot lock " + name, error_number);
  }
  OVERLAPPED where {};
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (!LockFileEx(handle, flags, 0, 1, 0, &where)) {
    const DWORD code = GetLastError();
    CloseHandle(handle);
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return {LockOutcome::kBusy};
    // Only a file system without locks is converted on without one.
    if (code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION)
      return {LockOutcome::kNoLocks, nullptr, ErrorNumberOf(code)};
    throw IoError("cannot lock " + name, ErrorNumberOf(code));
  }
  return {LockOutcome::kHeld, std::make_unique<WindowsLock>(handle, name)};
}

// Reparse points have no owner rule of their own here: no folder has the
// sticky bit's meaning, and who may plant a link is a matter of the
// folder's access list (only an administrator, or a user in developer
// mode, may make a symbolic link at all). The rule is not applied.
std::optional<UntrustedLink> DiskWorkspace::FindUntrustedLink(const std::string&) {
  return std::nullopt;
}

bool DiskWorkspace::MayFollow(const std::filesystem::path&, std::string*) { return true; }

bool DiskWorkspace::MayWrite(const std::string& name) {
  const DWORD attributes = GetFileAttributesW(WideName(name).c_str());
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

std::vector<std::string> DiskWorkspace::NamesBeginningWith(const std::string& prefix) {
  const std::size_t slash = prefix.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "" : prefix.substr(0, slash + 1);
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(WideName(prefix + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = Utf8Name(found.cFileName);
    if (name.size() > prefix.size() - folder.size()) names.push_back(folder + name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

void OpenClosedStandardStreams() {}

const char* const kFileNameRule =
    "it holds '/', '\\', ':' or a control character, or names a device";

namespace {

// A device name (NUL, CON, COM1, ...) before the first '.' opens the device
// whatever follows it.
bool IsDeviceName(std::string_view file_name) {
  std::string stem(file_name.substr(0, file_name.find('.')));
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* device : {"CON", "PRN", "AUX", "NUL"})
    if (stem == device) return true;
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

bool IsPlainFileName(std::string_view part, std::string_view file_name) {
  for (char c : part)
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32) return false;
  return !IsDeviceName(file_name);
}

// A path made from a narrow string reads the name through the C library's
// locale, which spells few names outside ASCII; the wide name reaches them
// all.
std::filesystem::path DiskWorkspace::PathOf(const std::string& name) {
  return std::filesystem::path(WideName(name));
}

std::string DiskWorkspace::NameOf(const std::filesystem::path& path) {
  return Utf8Name(path.native());
}

std::string DiskWorkspace::Location(const std::string& name) {
  std::error_code ec;
  std::filesystem::path path = PathOf(FollowLinks(name));
  path = std::filesystem::absolute(path, ec);
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
  const std::filesystem::path location = ec ? path.lexically_normal() : resolved;
  // Windows file names are the same file whatever their case, and '/'
  // separates them as '\\' does.
  std::wstring folded = FoldedName(location.native());
  for (wchar_t& c : folded)
    if (c == L'/') c = L'\\';
  return Utf8Name(folded);
}

// Reports are read, never mapped, here.
MappedReport LastMappedReport() { return {}; }

std::optional<FileId> StandardStreamFile(int stream) {
  const HANDLE handle = GetStdHandle(stream == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK)
    return std::nullopt;
  return IdOfHandle(handle);
}

}  // namespace turnconv
