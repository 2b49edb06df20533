// One whole conversion, from the command line to the finish, in memory.
#ifndef TURNCONV_DRIVER_CONVERT_H_
#define TURNCONV_DRIVER_CONVERT_H_

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "driver/output.h"
#include "driver/workspace.h"

namespace turnconv {

struct ConversionOptions {
  /// Seed for the in-space planet draw; the clock when unset.
  std::optional<std::uint64_t> random_seed;
  /// How many threads may make the target report, the calling one
  /// included; 0 leaves it to the machine.
  unsigned conversion_threads = 0;
};

/// Runs the converter on `args` (the command-line arguments after the
/// program name) and gives the exit status. All files go through
/// `workspace`, all messages to `console`; `input` answers the galaxy-size
/// prompt. Never exits the process.
int RunConversion(const std::vector<std::string>& args, Workspace& workspace,
                  Output& console, std::istream& input,
                  const ConversionOptions& options = {});

}  // namespace turnconv

#endif  // TURNCONV_DRIVER_CONVERT_H_
