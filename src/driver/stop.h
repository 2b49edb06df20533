// Stop codes: the one way a section ends a run early.
#ifndef TURNCONV_DRIVER_STOP_H_
#define TURNCONV_DRIVER_STOP_H_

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
};

[[noreturn]] inline void FatalStop(int code) { throw StopRun{code}; }

/// The console lines of a stop code, without their line ends.
std::vector<std::string> StopMessage(int code);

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

#endif  // TURNCONV_DRIVER_STOP_H_
