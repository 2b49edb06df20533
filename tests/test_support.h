// Helpers shared by the tests: whole conversions in memory and through the
// built binary in a scratch directory.
#ifndef TURNCONV_TESTS_TEST_SUPPORT_H_
#define TURNCONV_TESTS_TEST_SUPPORT_H_

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "driver/convert.h"
#include "driver/workspace.h"
#include "test_workspace.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace turnconv::testing {

/// Joins lines with CR LF after each, as a report or the console has them.
inline std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view line : lines) {
    out.append(line);
    out.append("\r\n");
  }
  return out;
}

/// The two banner lines every run begins with.
inline const std::string kBanner =
    Lines({"Rep-converter Nebrix Trevalor -> Nebrix KOVA", "turnconv, report converter, Ver. 1.0"});

/// A source text map without groups: the corner line above, a frame line,
/// 45 empty rows, a frame line and the corner line below (CR LF each).
/// The first `width` bytes of each planet's record in a map file, in
/// number order (the galaxy's record left out): 6 for x, 12 for x and y.
inline std::vector<std::string> PlanetRecordStarts(const std::string& map, std::size_t width) {
  std::vector<std::string> out;
  for (std::size_t at = PlanetCatalogue::kRecordSize; at + PlanetCatalogue::kRecordSize <= map.size();
       at += PlanetCatalogue::kRecordSize)
    out.push_back(map.substr(at, width));
  return out;
}

inline std::string EmptyTextMap() {
  std::string out = "-100.00, 100.00      100.00, 100.00\r\n";
  out += std::string(72, '-') + "\r\n";
  for (int row = 0; row < 45; ++row) out += "\r\n";
  out += std::string(72, '-') + "\r\n";
  out += "-100.00, -100.00      100.00, -100.00\r\n";
  return out;
}

/// The smallest player-status block a report must carry.
inline std::string PlayerStatusBlock() {
  return Lines({"Player Status", "", "   D     W     S     C", "Me 1.00 1.00 1.00 1.00",
                "Planets 1", "Votes 100", "Industry 10", ""});
}

/// What follows the header line of a small complete report: an empty line,
/// the player-status block, your planets Alpha and Beta and the race planet
/// Gamma, and an empty line.
inline std::string StatusAndPlanetTables() {
  return Lines({"",
                "Player Status",
                "  D  W  S  C",
                "Tech 1.00 1.00 1.00 1.00",
                "Planets 2",
                "Population 900",
                "Industry 400",
                "",
                "Your Worlds",
                "",
                "   X  Y  R  S  P  I  $  M  C  P",
                "1 Alpha 10 20 5 100 80 40 1 2 3 Drive",
                "2 Beta 30 40 2 50 40 20 1 2 3 Drive",
                "",
                "Quarrl Worlds",
                "Gamma 50 60 1 10 8 4 (3)",
                ""});
}

struct MemoryResult {
  int status = 0;
  std::string console;
  TestWorkspace workspace;
  const std::string& File(const std::string& name) { return workspace.files[name]; }
  bool Has(const std::string& name) const { return workspace.files.count(name) > 0; }
};

/// Runs a conversion with the given files and console input, in memory.
inline MemoryResult RunInMemory(const std::map<std::string, std::string>& files,
                                const std::vector<std::string>& args,
                                const std::string& input = "",
                                std::uint64_t seed = 7) {
  MemoryResult result;
  result.workspace.files = files;
  StringOutput console;
  std::istringstream in(input);
  ConversionOptions options;
  options.random_seed = seed;
  result.status = RunConversion(args, result.workspace, console, in, options);
  result.console = console.text();
  return result;
}

/// A fresh, empty directory for one test, removed when it goes.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name) {
    // The process id keeps tests that CTest runs side by side, each in a
    // process of its own, out of each other's directories.
    path_ = std::filesystem::temp_directory_path() /
            ("turnconv-test-" + name + "-" + std::to_string(ProcessId()) + "-" +
             std::to_string(Counter()++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

  /// This test process's id.
  static long ProcessId() {
#ifdef _WIN32
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(getpid());
#endif
  }

 private:
  static std::atomic<int>& Counter() {
    static std::atomic<int> counter{0};
    return counter;
  }
  std::filesystem::path path_;
};

struct BinaryResult {
  int status = 0;
  std::string console;
};

#ifdef _WIN32
/// Writes and reads a file through a descriptor that no child process
/// inherits: a command another thread starts meanwhile would otherwise
/// hold the file open, and its own command could not open or remove it.
inline void WriteUninherited(const std::filesystem::path& path, const std::string& bytes) {
  int fd = -1;
  if (_wsopen_s(&fd, path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                _SH_DENYNO, _S_IREAD | _S_IWRITE) != 0)
    return;
  if (!bytes.empty()) (void)_write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
  _close(fd);
}
inline std::string ReadUninherited(const std::filesystem::path& path) {
  std::string out;
  int fd = -1;
  if (_wsopen_s(&fd, path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0) != 0)
    return out;
  char piece[4096];
  for (int n; (n = _read(fd, piece, sizeof piece)) > 0;) out.append(piece, static_cast<std::size_t>(n));
  _close(fd);
  return out;
}
#endif

namespace internal {

/// A file of its own in the temporary directory for each started child,
/// so that children started side by side never share one; removed when it
/// goes.
class ChildFile {
 public:
  explicit ChildFile(const char* role) {
    static std::atomic<unsigned> counter{0};
    path_ = std::filesystem::absolute(std::filesystem::temp_directory_path()) /
            ("turnconv-child-" + std::to_string(ScratchDir::ProcessId()) + "-" +
             std::to_string(counter++) + "." + role);
  }
  ~ChildFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  ChildFile(const ChildFile&) = delete;
  ChildFile& operator=(const ChildFile&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Starts `binary` in `dir` with its standard input read from `in` and
/// its standard output and error written to `out`, without a shell, and
/// waits for it. Gives its exit status; -1 and the system's reason in
/// `*failure` when it could not be started or a signal ended it.
int StartAndWait(const std::string& binary, const std::filesystem::path& dir,
                 const std::vector<std::string>& args, const std::filesystem::path& in,
                 const std::filesystem::path& out, std::string* failure);

}  // namespace internal

/// A path from a name in UTF-8, on every system (a path made from a plain
/// string reads it in the C library's locale on Windows).
inline std::filesystem::path Utf8Path(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

/// A path's name in UTF-8, as the program takes names.
inline std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

/// Runs the built turnconv in the directory `within` of `dir` (a path in
/// UTF-8 relative to it; `dir` itself when empty) with `args` and `input`
/// on its standard input, without a shell; collects its console (standard
/// output and error). A child that cannot be started, or that a signal
/// ends, fails the test with the system's reason, and gives status -1.
/// Safe to call from several threads at once.
inline BinaryResult RunBinaryWithin(const ScratchDir& dir, const std::string& within,
                                    const std::vector<std::string>& args,
                                    const std::string& input = "") {
  const internal::ChildFile in("stdin");
  const internal::ChildFile out("stdout");
#ifdef _WIN32
  WriteUninherited(in.path(), input);
#else
  std::ofstream(in.path(), std::ios::binary) << input;
#endif
#ifdef _WIN32
  // The full path: the child starts in another directory, maybe on
  // another drive.
  const std::string binary =
      std::filesystem::absolute(TURNCONV_BINARY).make_preferred().string();
#else
  const std::string binary = TURNCONV_BINARY;
#endif
  BinaryResult result;
  std::string failure;
  const std::filesystem::path start = within.empty() ? dir.path() : dir.path() / Utf8Path(within);
  result.status = internal::StartAndWait(binary, start, args, in.path(), out.path(), &failure);
#ifdef _WIN32
  result.console = ReadUninherited(out.path());
#else
  result.console = internal::ReadWholeFile(out.path());
#endif
  if (!failure.empty()) ADD_FAILURE() << failure;
  return result;
}

/// RunBinaryWithin, in `dir` itself.
inline BinaryResult RunBinary(const ScratchDir& dir, const std::vector<std::string>& args,
                              const std::string& input = "") {
  return RunBinaryWithin(dir, "", args, input);
}

/// The bytes of a test data file under tests/data.
inline std::string DataFile(const std::string& name) {
  std::ifstream in(std::string(TURNCONV_TEST_DATA) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/// A report of the bundled example game (examples/).
inline std::string Example(const std::string& name) { return DataFile("../../examples/" + name); }

}  // namespace turnconv::testing

#endif  // TURNCONV_TESTS_TEST_SUPPORT_H_
