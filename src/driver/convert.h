// One whole conversion, from the command line to the finish, in memory.
#ifndef TURNCONV_DRIVER_CONVERT_H_
#define TURNCONV_DRIVER_CONVERT_H_

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/output.h"
#include "base/stop.h"
#include "driver/game_files.h"
#include "driver/workspace.h"
#include "sections/galaxy_view.h"
#include "sections/section_context.h"

namespace turnconv {

struct ConversionOptions {
  /// Seed for the in-space planet draw; the clock when unset.
  std::optional<std::uint64_t> random_seed;
  /// Filled with the catalogue, the planets' kinds and the player's groups
  /// in space, for a front end that draws the galaxy; none when null.
  GalaxyView* galaxy_view = nullptr;
  /// The regular files that the console (standard output) and standard
  /// error go to; none for a terminal or a pipe. A console that is a file
  /// holds the banner back until the run knows it is none of the game's
  /// files.
  std::optional<FileId> console_file;
  std::optional<FileId> error_file;
  /// Where a refusal goes when the console itself is the game's file;
  /// nowhere when null.
  Output* error_console = nullptr;
  /// Which report of the named file a single run converts, where the file
  /// holds several (a front end that lists a file's reports, as --all
  /// does); none: the file must hold one.
  std::optional<std::size_t> report_part;
};

/// The target name of a report when none is given: the first 5 characters
/// of the race, the turn in at least 3 digits and ".rep". Empty when the
/// race's characters cannot name a file.
std::string DefaultTargetName(const ReportHeader& header);

/// Looks for the header line as a conversion does, from the first line on;
/// false when the report has none (a conversion stops with code 3).
bool ReadReportHeader(std::string_view report, ReportHeader* header);

/// One report to convert, as the command line names it.
struct ReportRequest {
  std::string source_name;
  /// Empty: the name made from the race and the turn.
  std::string target_name;
  bool quiet = false;
  bool force = false;
  /// Which report of a file that holds several (a mailbox, two reports one
  /// after the other) to convert, counted from 0; none: the file must hold
  /// one.
  std::optional<std::size_t> part;
  /// The files a batch converts (--all): none of them is ever a target.
  std::vector<FileId> batch_sources;
};

/// Converts one report (the banner is the caller's) and gives the exit
/// status.
int ConvertReport(const ReportRequest& request, Workspace& workspace, Output& console,
                  std::istream& input, const ConversionOptions& options = {});

/// Converts every report among `files`, game by game in turn order, each
/// to its own name; passes over the files that are no reports to convert.
/// Gives 0 when every report converted, 1 otherwise.
int ConvertFolder(const std::vector<std::string>& files, bool quiet, bool force,
                  Workspace& workspace, Output& console, std::istream& input,
                  const ConversionOptions& options = {});

/// What a file that holds no report header is, in the words of the line
/// that passes over it in a folder run ("a map file", "a converted report
/// of Nova9"); the page uses the same words.
std::string WhatFileIs(const std::string& name, std::string_view bytes);

/// True, when the console or the error output is one of `game`'s files
/// (`>> Nova9.map`), after saying so where it can without writing into it:
/// the run must then write nothing.
bool ConsoleIsAGameFile(GameFiles& game, Output& console, const ConversionOptions& options);

/// "I/O error: " and what failed, the system's reason and its number.
void SayIoError(Output& console, const IoError& error);

/// Runs the converter on `args` (the command-line arguments after the
/// program name) and gives the exit status. All files go through
/// `workspace`, all messages to `console`; `input` answers the galaxy-size
/// prompt. Never exits the process.
int RunConversion(const std::vector<std::string>& args, Workspace& workspace,
                  Output& console, std::istream& input,
                  const ConversionOptions& options = {});

}  // namespace turnconv

#endif  // TURNCONV_DRIVER_CONVERT_H_
