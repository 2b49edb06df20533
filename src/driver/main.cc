// The turnconv command: wires the working directory and the standard
// streams to the conversion core.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "base/stop.h"
#include "driver/command_line.h"
#include "driver/convert.h"
#include "driver/disk_workspace.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "driver/windows_names.h"
#else
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#endif

#ifndef _WIN32
namespace {

// The source report is mapped into memory: when another program shortens
// the file meanwhile, reading the part it lost faults. The run then ends
// as on any other input/output failure, with a message that names the
// report being read (under --all, one of many) and status 1; the map file
// is only ever replaced whole, so it stays as last written. A fault
// anywhere else is no fault of the report's and ends the run as such a
// fault does.
void Say(const char* text, std::size_t length) { (void)!write(STDOUT_FILENO, text, length); }

extern "C" void OnBusError(int) {
  // The report is to blame when its file is now shorter than what was
  // mapped of it; the fault's address cannot tell, as some systems and
  // emulators do not give it exactly.
  const turnconv::MappedReport report = turnconv::LastMappedReport();
  struct stat now {};
  if (report.fd >= 0 && ::fstat(report.fd, &now) == 0 &&
      static_cast<std::uint64_t>(now.st_size) < report.length) {
    static const char kBefore[] = "I/O error: the source report ";
    static const char kAfter[] = " was shortened while it was read\r\n";
    Say(kBefore, sizeof kBefore - 1);
    Say(report.name, report.name_length);
    Say(kAfter, sizeof kAfter - 1);
    _exit(1);
  }
  signal(SIGBUS, SIG_DFL);  // the fault comes again on return, and ends the run
}

void CatchShortenedReport() {
  struct sigaction action {};
  action.sa_handler = OnBusError;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, nullptr);
}

}  // namespace
#endif

namespace {

int Convert(const std::vector<std::string>& args) {
  turnconv::DiskWorkspace workspace;
  turnconv::StreamOutput console(stdout, "the console", false);
  turnconv::StreamOutput errors(stderr, "the error output", false);
  turnconv::ConversionOptions options;
  options.console_file = turnconv::StandardStreamFile(1);
  options.error_file = turnconv::StandardStreamFile(2);
  options.error_console = &errors;
  try {
    return turnconv::RunConversion(args, workspace, console, std::cin, options);
  } catch (const turnconv::IoError& error) {
    // The console itself failed: standard error is the one place left.
    std::fprintf(stderr, "turnconv: %s: %s (error %d)\n", error.what(),
                 std::strerror(error.error_number()), error.error_number());
    return 1;
  } catch (const std::bad_alloc&) {
    std::fputs("Out of memory\r\n", stdout);
    return 1;
  }
}

}  // namespace

#ifdef _WIN32
// The wide arguments (the program is linked with -municode): the narrow
// ones would hold only the names that the system's code page can spell.
extern "C" int wmain(int argc, wchar_t** argv) {
  turnconv::OpenClosedStandardStreams();
  // The console lines end with CR LF already; a text-mode stdout would
  // make each of them CR CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
  std::vector<std::string> args = turnconv::Utf8Arguments(argc, argv);
  // The prompt hands `*` on as it stands; a folder of reports is named so.
  if (turnconv::ParseCommandLine(args).all) {
    std::vector<std::string> expanded;
    bool names_only = false;
    for (const std::string& arg : args) {
      if (arg == "--") names_only = true;
      const bool option = !names_only && arg.size() > 1 && arg[0] == '-';
      for (const std::string& name : option ? std::vector<std::string>{arg}
                                            : turnconv::ExpandWildcards(arg))
        expanded.push_back(name);
    }
    args = std::move(expanded);
  }
  return Convert(args);
}
#else
int main(int argc, char** argv) {
  turnconv::OpenClosedStandardStreams();
  const std::vector<std::string> args(argv + 1, argv + argc);
  CatchShortenedReport();
  return Convert(args);
}
#endif
