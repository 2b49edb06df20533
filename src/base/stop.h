// Stop codes: the one way a section ends a run early.
#ifndef TURNCONV_BASE_STOP_H_
#define TURNCONV_BASE_STOP_H_

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace turnconv {

/// The ways a run can stop, each with its number as the console shows it,
/// its message, its explanation and whether the map file is saved: one row
/// each in stop.cc. Two stops may share a number and differ in the rest.
enum class StopCode {
  kGalaxySizeUnknown,   // 0: the player typed 0 at the galaxy-size prompt
  kUsage,               // 1: no report named
  kReportUnreadable,    // 2: the source report cannot be read
  kNoHeader,            // 3: no report header line
  kUnknownPlanet,       // 41: a table names a planet no planet table lists
  kNoBombingColumns,    // 42
  kNoProductionColumns, // 72
  kNoRaceColumns,       // 99: the intelligence table's column line
  kNoTextMap,           // 100
  kNoPlayerStatus,      // 103: no Player Status line at all
  kNoStatusColumns,     // 103: the status block's column line
  kNoDesignColumns,     // 104
  kNoIncomingColumns,   // 106
  kNoPlanetColumns,     // 107: your planets' or the routing table's column line
  kNoGroupColumns,      // 108: your groups' or a race's groups' column line
  kGameFull,            // 201: the report would bring the game past the largest map
  kMapTooLarge,         // 201: the map file holds more planets than a game can have
  kNoShipTypeColumns,   // 214: a race's groups, read for its ship types
};

/// Thrown by FatalStop and caught by the driver alone, which prints the
/// code's message, saves the catalogue where the code says so and ends the
/// run.
struct StopRun {
  StopCode code;
  /// The line after the code's message that says what went wrong, where
  /// the place of the stop already knows it; the driver fills in the rest.
  std::string detail = {};
  /// For a column line that was not found: that line as the report writes
  /// it ("O N P I $ M C P") and what its table holds ("its bombings").
  const char* columns = nullptr;
  const char* table = nullptr;
};

[[noreturn]] inline void FatalStop(StopCode code) { throw StopRun{code}; }

/// The number the console shows for a stop ("Problem #108").
int StopNumber(StopCode code);

/// The console lines of a stop code, without their line ends.
std::vector<std::string> StopMessage(StopCode code);

/// What the driver knows of where a run stopped, for the line that says
/// what went wrong.
struct StopPlace {
  std::string report;  // the source report's name
  /// The line (from 1) of the last heading or column line the sections
  /// found; none when they found none.
  std::optional<std::size_t> after_line;
  std::size_t lines = 0;  // how many lines the report has
  std::string map;        // the map file's name
};

/// The one plain line after a stop's message: what the converter looked
/// for, where, and the likely cause. Empty for a code that needs none.
std::string StopExplanation(const StopRun& stop, const StopPlace& place);

/// Whether a stop saves the catalogue to the map file, once the run has a
/// catalogue: the one place that decides it.
bool StopSavesMap(StopCode code);

/// Process exit status after a stop: 2 for a usage error, 1 otherwise.
int StopExitStatus(StopCode code);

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
