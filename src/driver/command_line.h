// The command line of turnconv: its options and the report names.
#ifndef TURNCONV_DRIVER_COMMAND_LINE_H_
#define TURNCONV_DRIVER_COMMAND_LINE_H_

#include <string>
#include <vector>

namespace turnconv {

/// What the arguments ask for.
struct CommandLine {
  enum class Action { kConvert, kSetGalaxySize, kHelp, kVersion, kUsageError };
  Action action = Action::kConvert;
  /// -q or --quiet: no banner, progress or closing lines.
  bool quiet = false;
  /// --force: converts a report that looks damaged, and replaces a target
  /// that is not a converted report.
  bool force = false;
  /// --all: every name is a file to look at; the reports among them are
  /// converted game by game, turn after turn.
  bool all = false;
  /// The arguments that are not options: the source and the target report,
  /// or for kSetGalaxySize the map file.
  std::vector<std::string> names;
  /// --galaxy-size <size> (kSetGalaxySize): the size as typed.
  std::string galaxy_size;
  /// For kUsageError: what is wrong, as one console line.
  std::string problem;
};

/// Reads `args` (those after the program name). An argument that begins
/// with "-" is an option, unless it is "-" alone or follows "--"; options
/// may stand anywhere; the argument after --galaxy-size is its size. A
/// wrong option, a third name, or --galaxy-size without its size, without
/// exactly one map file or with --all is a usage error; else --help or -h
/// asks for the help, else --version for the version, else --galaxy-size
/// for mending the map's size.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace turnconv

#endif  // TURNCONV_DRIVER_COMMAND_LINE_H_
