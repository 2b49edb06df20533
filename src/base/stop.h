// Stop codes: the one way a section ends a run early.
#ifndef TURNCONV_BASE_STOP_H_
#define TURNCONV_BASE_STOP_H_

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace turnconv {

/// Thrown by FatalStop and caught by the driver alone, which prints the
/// code's message, saves the catalogue where the code says so and ends the
/// run.
struct StopRun {
  int code;
  /// False for the rare stop that must leave the map file untouched even
  /// though its code normally saves (an oversized map file).
  bool allow_save = true;
  /// The line after the code's message that says what went wrong, where
  /// the place of the stop already knows it; the driver fills in the rest.
  std::string detail = {};
  /// The section that stopped; set by the driver.
  const char* section = nullptr;
};

[[noreturn]] inline void FatalStop(int code) { throw StopRun{code}; }

/// The console lines of a stop code, without their line ends.
std::vector<std::string> StopMessage(int code);

/// What the driver knows of where a run stopped, for the line that says
/// what went wrong.
struct StopPlace {
  std::string report;  // the source report's name
  /// The line (from 1) of the last heading or column line the sections
  /// found; none when they found none.
  std::optional<std::size_t> after_line;
  std::size_t lines = 0;  // how many lines the report has
  std::string map;        // the map file's name
  bool has_player_status = true;  // the report has a Player Status line
};

/// The one plain line after a stop's message: what the converter looked
/// for, where, and the likely cause. Empty for a code that needs none.
std::string StopExplanation(const StopRun& stop, const StopPlace& place);

/// Whether a stop with this code saves the catalogue to the map file.
bool StopSavesCatalogue(int code);

/// Process exit status after a stop: 2 for a usage error, 1 otherwise.
int StopExitStatus(int code);

/// An input/output failure that no stop code names: the run ends at once
/// with a message naming the error and a nonzero exit status.
class IoError : public std::runtime_error {
 public:
  IoError(const std::string& what, int error_number)
      : std::runtime_error(what), error_number_(error_number) {}
  int error_number() const { return error_number_; }

 private:
  int error_number_;
};

/// A command line, a name or a file that the run will not work with: the
/// message says why and what to do, and nothing has been written.
class Refusal {
 public:
  explicit Refusal(std::string message) : message_(std::move(message)) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

}  // namespace turnconv

#endif  // TURNCONV_BASE_STOP_H_
