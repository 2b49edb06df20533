/*
 * Sorts the arguments in one pass that only records what it meets, then picks a single action from
 * those records, so an option's position before "--" does not change the outcome.
 */
#include "driver/command_line.h"

namespace turnconv {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool help = false;
  bool version = false;
  bool options_ended = false;
  std::string unknown;
  for (const std::string& arg : args) {
    // An empty argument also counts as a name; after a first "--", a second one does too.
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      line.names.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (arg == "-q" || arg == "--quiet") {
      line.quiet = true;
    } else if (arg == "--force") {
      line.force = true;
    } else if (arg == "--all") {
      line.all = true;
    } else if (unknown.empty()) {
      // The first unknown option is the one reported; the scan goes on, so a later -q still
      // suppresses the banner.
      unknown = arg;
    }
  }
  if (!unknown.empty()) {
    line.action = CommandLine::Action::kUsageError;
    line.problem = "Unknown option " + unknown + " (a file name that begins with - goes after --)";
  } else if (line.names.size() > 2 && !line.all) {
    line.action = CommandLine::Action::kUsageError;
    // With names a, b and c, names[2] is c, the first one too many.
    line.problem = "Too many arguments: " + line.names[2] +
                   " (one source report, one target report; --all converts several)";
  } else if (help) {
    line.action = CommandLine::Action::kHelp;
  } else if (version) {
    line.action = CommandLine::Action::kVersion;
  }
  return line;
}

}  // namespace turnconv
