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
#include "catalogue/game_file_names.h"
#include "driver/convert.h"
#include "driver/game_files.h"
#include "driver/game_history.h"
#include "driver/report_file.h"
#include "driver/shared_folder.h"
#include "sections/target_header.h"
#include "text/numbers.h"

namespace turnconv {

namespace {

struct FoundReport {
  std::string name;
  // Which of the file's reports, where it holds several, and its words for
  // it ("report 2 of 2", "message 3 (\"Turn 24\")").
  std::optional<std::size_t> part;
  std::string label;
  ReportHeader header;
  // The report's lines in brief, to tell two reports of one turn apart
  // without keeping every report in memory.
  std::uint64_t fingerprint = 0;
  std::size_t size = 0;
};

// FNV-1a of the report as its lines read: two reports of one turn that
// differ anywhere differ here, and one whose line ends or end the mail
// changed (LF for CR LF, a line end after the end-of-report character)
// does not. `length` counts what was hashed.
std::uint64_t Fingerprint(std::string_view bytes, std::size_t* length) {
  std::uint64_t hash = 14695981039346656037ULL;
  std::size_t end = bytes.find('\x1A');
  if (end == std::string_view::npos) end = bytes.size();
  while (end > 0 && (bytes[end - 1] == '\n' || bytes[end - 1] == '\r')) --end;
  *length = 0;
  for (char c : bytes.substr(0, end)) {
    if (c == '\r') continue;
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    ++*length;
  }
  return hash;
}

}  // namespace

std::string WhatFileIs(const std::string& name, std::string_view bytes) {
  if (const auto game = ConvertedReportGame(bytes)) return "a converted report of " + *game;
  if (const std::optional<std::string> what = DescribeGameFileName(name)) return *what;
  return "not a Trevalor report";
}

namespace {

std::string TurnOf(const FoundReport& report) {
  return report.header.game_name + " turn " + IntToText(report.header.turn_number);
}

// The report's file, and which of its reports where it holds several.
std::string NameOf(const FoundReport& report) {
  const std::string shown = ShownName(report.name);
  return report.label.empty() ? shown : shown + ", " + report.label;
}

// Two games of one race in one folder give their reports of one turn one
// default name: where another game's converted report holds it, this
// game's report gets a name of its own, with its game in it.
std::string FolderTarget(const FoundReport& report, Workspace& workspace) {
  const std::string plain = DefaultTargetName(report.header);
  if (plain.empty()) return "";  // the conversion refuses the race name
  // A link another user planted is not read through: the conversion
  // refuses it.
  if (workspace.FindUntrustedLink(plain)) return "";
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
  SayLine(console, ShownName(name) + " cannot be read: " + std::strerror(error_number));
  return std::nullopt;
}

// Every game's Trevalor reports among `files`, by game name; every other
// file passed over with a line. `failed` is set for a file that cannot be
// read.
std::map<std::string, std::vector<FoundReport>> GatherReports(
    const std::vector<std::string>& files, bool quiet, bool force, Workspace& workspace,
    Output& console, bool* failed) {
  std::map<std::string, std::vector<FoundReport>> games;
  for (const std::string& name : files) {
    if (workspace.Kind(name) == FileKind::kDirectory) {
      if (!quiet) SayLine(console, "Passed over " + ShownName(name) + ": a folder");
      continue;
    }
    const std::optional<FileBytes> file = ReadNamedFile(name, workspace, console);
    if (!file) {
      *failed = true;
      continue;
    }
    const FileReports found = ReportsInFile(name, *file, force);
    if (!found.refusal.empty()) {
      // Its own conversion says why, in the turn's place.
      FoundReport report{name, std::nullopt, "", {}, 0, 0};
      const std::string_view bytes = file->bytes;
      if (!ReadReportHeader(bytes, &report.header)) {
        SayLine(console, found.refusal);
        *failed = true;
        continue;
      }
      games[report.header.game_name].push_back(std::move(report));
      continue;
    }
    if (found.reports.empty()) {
      if (!quiet) SayLine(console, "Passed over " + ShownName(name) + ": " + found.what);
      continue;
    }
    if (!quiet)
      for (const std::string& message : found.passed_over)
        SayLine(console, "Passed over " + message + " of " + ShownName(name) +
                                  ": no Trevalor report");
    for (std::size_t k = 0; k < found.reports.size(); ++k) {
      const std::string_view bytes = found.reports[k].report.bytes;
      FoundReport report{name, std::nullopt, found.reports[k].label, {}, 0, 0};
      report.fingerprint = Fingerprint(bytes, &report.size);
      if (found.reports.size() > 1) report.part = k;
      if (!ReadReportHeader(bytes, &report.header)) {
        if (!quiet)
          SayLine(console, "Passed over " + ShownName(name) + ": " + WhatFileIs(name, bytes));
        continue;
      }
      games[report.header.game_name].push_back(std::move(report));
    }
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
          SayLine(console, NameOf(kept.back()) + " and " + NameOf(report) + " are two different "
                           "reports of " + TurnOf(report) + "; keep the right one and run "
                           "again. Nothing was written.");
          return false;
        }
        if (!quiet) SayLine(console, "Passed over " + NameOf(report) + ": the same as " +
                                         NameOf(kept.back()));
        continue;
      }
      kept.push_back(std::move(report));
    }
    reports = std::move(kept);
  }
  return true;
}

// The turns whose converted report is here already are not converted
// again: the map holds their planets, and a new run would only redraw the
// random numbers of the old converted reports. A game without its map here
// has lost those numbers: its turns are all converted anew.
void PassOverConverted(std::map<std::string, std::vector<FoundReport>>* games, bool quiet,
                       Workspace& workspace, Output& console) {
  for (auto& [game, reports] : *games) {
    if (!MapHoldsPlanetNumbers(workspace, MapFileNameOf(game))) continue;
    const std::vector<ConvertedReportFile> here = FindConvertedReports(workspace, game);
    std::erase_if(reports, [&](const FoundReport& report) {
      const std::optional<std::string> converted = ConvertedAs(here, report.header);
      if (converted && !quiet)
        SayLine(console, "Already converted: " + NameOf(report) + " (" + *converted + ")");
      return converted.has_value();
    });
  }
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
      GatherReports(files, quiet, force, workspace, console, &failed);

  // No target of the batch is one of its reports.
  std::vector<FileId> sources;
  for (const auto& [game, reports] : games)
    for (const FoundReport& report : reports)
      if (const std::optional<FileId> id = workspace.Identity(report.name)) sources.push_back(*id);

  if (!OneReportEachTurn(&games, quiet, console)) {
    console.Flush();
    return 1;
  }
  if (!force) PassOverConverted(&games, quiet, workspace, console);

  std::size_t total = 0;
  for (const auto& [game, reports] : games) total += reports.size();
  std::size_t done = 0;
  for (auto& [game, reports] : games) {
    for (std::size_t i = 0; i < reports.size(); ++i) {
      const FoundReport& report = reports[i];
      const std::string place = "[" + std::to_string(++done) + "/" + std::to_string(total) + "] ";
      SayLine(console, place + TurnOf(report) + ": " + NameOf(report));
      ReportRequest request;
      request.source_name = report.name;
      request.part = report.part;
      request.target_name = FolderTarget(report, workspace);
      request.quiet = quiet;
      request.force = force;
      request.batch_sources = sources;
      if (ConvertReport(request, workspace, console, input, options) == 0) continue;
      failed = true;
      std::string left;
      for (std::size_t j = i + 1; j < reports.size(); ++j)
        left += (left.empty() ? "" : ", ") + NameOf(reports[j]);
      SayLine(console, place + TurnOf(report) + ": " + NameOf(report) + " did not convert" +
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
