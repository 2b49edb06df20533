// A folder of reports in one command: the reports among the files named,
// game by game and turn after turn, each to its own target name.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/stop.h"
#include "driver/convert.h"
#include "driver/game_files.h"
#include "sections/target_header.h"
#include "text/numbers.h"
#include "text/report_repair.h"

namespace turnconv {

namespace {

struct FoundReport {
  std::string name;
  ReportHeader header;
  // The bytes as the game wrote them, in brief, to tell two reports of one
  // turn apart without keeping every report in memory.
  std::uint64_t fingerprint = 0;
  std::size_t size = 0;
};

// FNV-1a: two reports of one turn that differ anywhere differ here.
std::uint64_t Fingerprint(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return hash;
}

// What a file that is no report to convert is, for the line that passes
// over it.
std::string WhatItIs(const std::string& name, std::string_view bytes) {
  if (const auto game = ConvertedReportGame(bytes)) return "a converted report of " + *game;
  if (name.ends_with(".map")) return "a map file";
  if (name.ends_with(".map.bak")) return "the backup of a map file";
  if (name.ends_with(".map.lock")) return "the lock file of a map file";
  if (name.find(".map.tmp-") != std::string::npos) return "a temporary file of a map file";
  return "not a Trevalor report";
}

std::string TurnOf(const FoundReport& report) {
  return report.header.game_name + " turn " + IntToText(report.header.turn_number);
}

// Two games of one race in one folder give their reports of one turn one
// default name: where another game's converted report holds it, this
// game's report gets a name of its own, with its game in it.
std::string FolderTarget(const FoundReport& report, Workspace& workspace) {
  const std::string plain = DefaultTargetName(report.header);
  if (plain.empty()) return "";  // the conversion refuses the race name
  std::optional<std::string> start;
  try {
    start = workspace.ReadStart(plain, kConvertedReportStart);
  } catch (const IoError&) {
    return "";  // left to the conversion, which says why
  }
  if (!start) return "";
  const auto game = ConvertedReportGame(*start);
  if (!game || *game == report.header.game_name) return "";
  return plain.substr(0, plain.size() - 4) + "-" + report.header.game_name + ".rep";
}

// A named file's bytes; none, after the line that says why, when it
// cannot be read.
std::optional<FileBytes> ReadNamedFile(const std::string& name, Workspace& workspace,
                                       Output& console) {
  int error_number = ENOENT;
  try {
    if (std::optional<FileBytes> file = workspace.MapFile(name)) return file;
  } catch (const IoError& error) {
    // Past the largest report a workspace reads (a pipe, /dev/zero) the run
    // ends on the input/output failure.
    if (error.error_number() == EFBIG) throw;
    error_number = error.error_number();
  }
  SayLine(console, name + " cannot be read: " + std::strerror(error_number));
  return std::nullopt;
}

// Every game's Trevalor reports among `files`, by game name; every other
// file passed over with a line. `failed` is set for a file that cannot be
// read.
std::map<std::string, std::vector<FoundReport>> GatherReports(
    const std::vector<std::string>& files, bool quiet, Workspace& workspace, Output& console,
    bool* failed) {
  std::map<std::string, std::vector<FoundReport>> games;
  for (const std::string& name : files) {
    if (workspace.Kind(name) == FileKind::kDirectory) {
      if (!quiet) SayLine(console, "Passed over " + name + ": a folder");
      continue;
    }
    const std::optional<FileBytes> file = ReadNamedFile(name, workspace, console);
    if (!file) {
      *failed = true;
      continue;
    }
    std::string repaired;
    std::string_view bytes = file->bytes;
    if (RepairReport(bytes, &repaired).outcome == ReportRepair::Outcome::kRepaired)
      bytes = repaired;
    FoundReport report{name, {}, Fingerprint(bytes), bytes.size()};
    if (!ReadReportHeader(bytes, &report.header)) {
      if (!quiet) SayLine(console, "Passed over " + name + ": " + WhatItIs(name, bytes));
      continue;
    }
    games[report.header.game_name].push_back(std::move(report));
  }
  return games;
}

// Sorts each game's reports by turn and keeps one report a turn; false,
// having said so, when two different reports share a turn: which is right
// is the player's to say, before anything is written.
bool OneReportEachTurn(std::map<std::string, std::vector<FoundReport>>* games, bool quiet,
                       Output& console) {
  for (auto& [game, reports] : *games) {
    std::stable_sort(reports.begin(), reports.end(), [](const FoundReport& a, const FoundReport& b) {
      return a.header.turn_number < b.header.turn_number;
    });
    std::vector<FoundReport> kept;
    for (FoundReport& report : reports) {
      if (!kept.empty() && kept.back().header.turn_number == report.header.turn_number) {
        if (kept.back().fingerprint != report.fingerprint || kept.back().size != report.size) {
          SayLine(console, kept.back().name + " and " + report.name + " are two different "
                           "reports of " + TurnOf(report) + "; keep the right one and run "
                           "again. Nothing was written.");
          return false;
        }
        if (!quiet) SayLine(console, "Passed over " + report.name + ": the same as " +
                                         kept.back().name);
        continue;
      }
      kept.push_back(std::move(report));
    }
    reports = std::move(kept);
  }
  return true;
}

}  // namespace

int ConvertFolder(const std::vector<std::string>& files, bool quiet, bool force,
                  Workspace& workspace, Output& console, std::istream& input,
                  const ConversionOptions& options) {
  if (files.empty()) {
    for (const std::string& line : StopMessage(StopCode::kUsage)) SayLine(console, line);
    SayLine(console, StopExplanation(StopRun{StopCode::kUsage}, {}));
    console.Flush();
    return StopExitStatus(StopCode::kUsage);
  }
  bool failed = false;
  std::map<std::string, std::vector<FoundReport>> games =
      GatherReports(files, quiet, workspace, console, &failed);

  // Not one line into a game's own files, whatever comes next.
  for (const auto& [game, reports] : games) {
    try {
      GameFiles game_files(workspace, game, game + ".map");
      if (ConsoleIsAGameFile(game_files, console, options)) return 1;
    } catch (const IoError&) {
      // Links that loop: the game's own conversion says so.
    }
  }
  if (!OneReportEachTurn(&games, quiet, console)) {
    console.Flush();
    return 1;
  }

  std::size_t total = 0;
  for (const auto& [game, reports] : games) total += reports.size();
  std::size_t done = 0;
  for (auto& [game, reports] : games) {
    for (std::size_t i = 0; i < reports.size(); ++i) {
      const FoundReport& report = reports[i];
      const std::string place = "[" + std::to_string(++done) + "/" + std::to_string(total) + "] ";
      SayLine(console, place + TurnOf(report) + ": " + report.name);
      ReportRequest request;
      request.source_name = report.name;
      request.target_name = FolderTarget(report, workspace);
      request.quiet = quiet;
      request.force = force;
      if (ConvertReport(request, workspace, console, input, options) == 0) continue;
      failed = true;
      std::string left;
      for (std::size_t j = i + 1; j < reports.size(); ++j)
        left += (left.empty() ? "" : ", ") + reports[j].name;
      SayLine(console, place + TurnOf(report) + ": " + report.name + " did not convert" +
                           (left.empty() ? "." : "; the later turns of " + game + " are left "
                                                 "as they are: " + left + "."));
      done += reports.size() - i - 1;
      break;
    }
  }
  console.Flush();
  return failed ? 1 : 0;
}

}  // namespace turnconv
