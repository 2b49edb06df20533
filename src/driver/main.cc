// The turnconv command: wires the working directory and the standard
// streams to the conversion core.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "driver/convert.h"
#include "driver/disk_workspace.h"
#include "driver/stop.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // The console lines end with CR LF already; a text-mode stdout would
  // make each of them CR CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  turnconv::DiskWorkspace workspace;
  turnconv::StreamOutput console(stdout, "the console", false);
  try {
    return turnconv::RunConversion(args, workspace, console, std::cin);
  } catch (const turnconv::IoError&) {
    return 1;  // the console itself failed; nothing more can be said
  }
}
