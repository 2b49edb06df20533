// Helpers shared by the tests: whole conversions in memory and through the
// built binary in a scratch directory.
#ifndef TURNCONV_TESTS_TEST_SUPPORT_H_
#define TURNCONV_TESTS_TEST_SUPPORT_H_

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/convert.h"
#include "driver/workspace.h"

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

/// A source text map without groups: the corner line above, a frame line,
/// 45 empty rows, a frame line and the corner line below (CR LF each).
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
  MemoryWorkspace workspace;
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

 private:
  static int& Counter() {
    static int counter = 0;
    return counter;
  }
  static long ProcessId() {
#ifdef _WIN32
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(getpid());
#endif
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

/// Runs the built turnconv in `dir` with `args` and `input` on its standard
/// input; collects its console.
inline BinaryResult RunBinary(const ScratchDir& dir, const std::vector<std::string>& args,
                              const std::string& input = "") {
  // Names of their own, so that runs may start side by side in one
  // directory from several threads.
  static std::atomic<int> calls{0};
  const std::string n = std::to_string(++calls);
  const std::string stdin_name = ".stdin-" + n, stdout_name = ".stdout-" + n;
#ifdef _WIN32
  WriteUninherited(dir.path() / stdin_name, input);
#else
  dir.Write(stdin_name, input);
#endif
  BinaryResult result;
#ifdef _WIN32
  // cmd.exe quotes with double quotes only, and the scratch directory may
  // lie on another drive than the binary, hence the full path and "cd /d".
  const std::string binary =
      std::filesystem::absolute(TURNCONV_BINARY).make_preferred().string();
  std::string command = "cd /d \"" + dir.path().string() + "\" && \"" + binary + "\"";
  for (const std::string& arg : args) command += " \"" + arg + "\"";
  command += " < " + stdin_name + " > " + stdout_name + " 2>&1";
  result.status = std::system(command.c_str());
#else
  std::string command = "cd '" + dir.path().string() + "' && '" TURNCONV_BINARY "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  command += " < " + stdin_name + " > " + stdout_name + " 2>&1";
  const int raw = std::system(command.c_str());
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
#ifdef _WIN32
  result.console = ReadUninherited(dir.path() / stdout_name);
#else
  result.console = dir.Read(stdout_name);
#endif
  std::filesystem::remove(dir.path() / stdin_name);
  std::filesystem::remove(dir.path() / stdout_name);
  return result;
}

/// The bytes of a test data file under tests/data.
inline std::string DataFile(const std::string& name) {
  std::ifstream in(std::string(TURNCONV_TEST_DATA) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace turnconv::testing

#endif  // TURNCONV_TESTS_TEST_SUPPORT_H_
