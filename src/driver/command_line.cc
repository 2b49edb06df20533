/*
 * Sorts the arguments into options and names in one pass, then settles on a single action. The
 * pass only records what it meets; combinations are judged after it, when all names are known, so
 * options may stand before or after them. Where no branch of the closing chain applies, the action
 * keeps its default, kConvert.
 */
#include "driver/command_line.h"

namespace turnconv {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool help = false;
  bool version = false;
  bool options_ended = false;
  bool galaxy_size = false;
  bool galaxy_size_missing = false;
  std::string unknown;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The length test comes before arg[0] is read, and makes an empty argument or a lone "-" a
    // name.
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
    } else if (arg == "--galaxy-size") {
      // The size follows as it stands, a "-5" too, which is then refused.
      galaxy_size = true;
      // Stepping i here keeps the size out of the names: "--galaxy-size 160 Kestrel4.map" leaves
      // one name, as the check below requires.
      if (i + 1 < args.size())
        line.galaxy_size = args[++i];
      else
        galaxy_size_missing = true;
    } else if (arg.starts_with("--galaxy-size=")) {
      galaxy_size = true;
      // An empty size after "=" is passed on as typed and does not count as missing; when the
      // option is repeated, the last size stands.
      line.galaxy_size = arg.substr(arg.find('=') + 1);
    } else if (unknown.empty()) {
      // Only the first unknown option is kept for the message.
      unknown = arg;
    }
  }
  // The first match wins, so a usage error outranks --help and --version.
  if (!unknown.empty()) {
    line.action = CommandLine::Action::kUsageError;
    line.problem = "Unknown option " + unknown + " (a file name that begins with - goes after --)";
  } else if (galaxy_size && (galaxy_size_missing || line.all || line.names.size() != 1)) {
    line.action = CommandLine::Action::kUsageError;
    line.problem = "--galaxy-size takes the size and one map file, without --all: turnconv "
                   "--galaxy-size 160 Kestrel4.map";
  } else if (line.names.size() > 2 && !line.all) {
    line.action = CommandLine::Action::kUsageError;
    line.problem = "Too many arguments: " + line.names[2] +
                   " (one source report, one target report; --all converts several)";
  } else if (help) {
    line.action = CommandLine::Action::kHelp;
  } else if (version) {
    line.action = CommandLine::Action::kVersion;
  } else if (galaxy_size) {
    line.action = CommandLine::Action::kSetGalaxySize;
  }
  return line;
}

}  // namespace turnconv
