// Starting the built turnconv from the tests: without a shell, its
// standard handles on files of their own, from any thread.
#include <string>
#include <vector>

#include "test_support.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <mutex>

#include "driver/windows_names.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;
#endif

namespace turnconv::testing::internal {

#ifdef _WIN32
namespace {

/// One argument as the C run-time of the child splits its command line:
/// quotes around it when needed, backslashes doubled before a quote.
std::string QuoteArgument(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string out = "\"";
  for (std::size_t i = 0;; ++i) {
    std::size_t backslashes = 0;
    while (i < arg.size() && arg[i] == '\\') {
      ++backslashes;
      ++i;
    }
    if (i == arg.size()) {
      out.append(2 * backslashes, '\\');
      break;
    }
    if (arg[i] == '"') {
      out.append(2 * backslashes + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    out += arg[i];
  }
  return out + "\"";
}

std::string SystemMessage(DWORD error) {
  char text[512] = {};
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                     0, text, sizeof text, nullptr);
  std::string message(text, length);
  while (!message.empty() && (message.back() == '\r' || message.back() == '\n'))
    message.pop_back();
  return message;
}

}  // namespace

int StartAndWait(const std::string& binary, const std::filesystem::path& dir,
                 const std::vector<std::string>& args, const std::filesystem::path& in,
                 const std::filesystem::path& out, std::string* failure) {
  std::string command_line = QuoteArgument(binary);
  for (const std::string& arg : args) command_line += " " + QuoteArgument(arg);
  const auto fail = [failure](const std::string& what) {
    const DWORD error = GetLastError();
    *failure = what + ": error " + std::to_string(error) + ": " + SystemMessage(error);
    return -1;
  };
  PROCESS_INFORMATION process{};
  {
    // A handle that may be inherited goes to every child started while it
    // is open: the two files are made, handed on and closed again by one
    // thread at a time, so each child gets its own and no other.
    static std::mutex starting;
    std::lock_guard<std::mutex> lock(starting);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE input = CreateFileW(in.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (input == INVALID_HANDLE_VALUE) return fail("cannot open " + in.string());
    HANDLE output = CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE) {
      const int status = fail("cannot create " + out.string());
      CloseHandle(input);
      return status;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = output;
    // Through the wide forms, so that arguments and directories may have
    // names of any characters: the arguments are UTF-8, as the program
    // takes its own.
    std::wstring wide_command_line = WideName(command_line);
    const std::string directory = Utf8Name(dir.native());
    const BOOL started =
        CreateProcessW(WideName(binary).c_str(), wide_command_line.data(), nullptr, nullptr,
                       TRUE, 0, nullptr, dir.c_str(), &startup, &process);
    const int status = started ? 0 : fail("cannot start " + command_line + " in " + directory);
    CloseHandle(input);
    CloseHandle(output);
    if (!started) return status;
  }
  CloseHandle(process.hThread);
  int status = -1;
  DWORD code = 0;
  if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0)
    fail("cannot wait for " + command_line);
  else if (!GetExitCodeProcess(process.hProcess, &code))
    fail("no exit status of " + command_line);
  else
    status = static_cast<int>(code);
  CloseHandle(process.hProcess);
  return status;
}
#else
int StartAndWait(const std::string& binary, const std::filesystem::path& dir,
                 const std::vector<std::string>& args, const std::filesystem::path& in,
                 const std::filesystem::path& out, std::string* failure) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // The child opens its own files and changes its own directory: nothing
  // of this process (descriptors, working directory) changes, so several
  // threads may start children at once.
  // Where the tests run under an emulator (qemu-user), a program that cannot
  // be executed shows only as a child that ends with status 127: asked
  // first, the system gives its reason there too.
  if (access(binary.c_str(), X_OK) != 0) {
    const int error = errno;
    *failure = "cannot start " + binary + " in " + dir.string() + ": error " +
               std::to_string(error) + ": " + std::strerror(error);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  const int error = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    *failure = "cannot start " + binary + " in " + dir.string() + ": error " +
               std::to_string(error) + ": " + std::strerror(error);
    return -1;
  }
  int raw = 0;
  while (waitpid(pid, &raw, 0) < 0) {
    if (errno != EINTR) {
      *failure = "cannot wait for " + binary + ": error " + std::to_string(errno) + ": " +
                 std::strerror(errno);
      return -1;
    }
  }
  if (WIFSIGNALED(raw)) {
    *failure = binary + " was ended by signal " + std::to_string(WTERMSIG(raw)) + ": " +
               strsignal(WTERMSIG(raw));
    return -1;
  }
  return WEXITSTATUS(raw);
}
#endif

}  // namespace turnconv::testing::internal
