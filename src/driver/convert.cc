#include "driver/convert.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "base/stop.h"
#include "catalogue/game_file_names.h"
#include "driver/command_line.h"
#include "driver/galaxy_size.h"
#include "driver/game_history.h"
#include "driver/report_file.h"
#include "driver/shared_folder.h"
#include "sections/report_damage.h"
#include "sections/report_tables.h"
#include "sections/run.h"
#include "sections/sections.h"
#include "sections/target_header.h"
#include "text/numbers.h"
#include "text/words.h"

namespace turnconv {

namespace {

constexpr const char* kBanner = "Rep-converter Nebrix Trevalor -> Nebrix KOVA";
constexpr const char* kVersionLine = "turnconv, report converter, Ver. 1.0";

void SayHelp(Output& console) {
  for (const char* line : {
           "USAGE turnconv.exe <rep.rep> [<outrep.rep>]",
           "      turnconv.exe [-q] [--force] [--] <rep.rep> [<outrep.rep>]",
           "      turnconv.exe [-q] [--force] --all <file>...",
           "      turnconv.exe [-q] --galaxy-size <size> <gamename>.map",
           "      turnconv.exe --help | --version",
           "",
           "Reads the Trevalor turn report <rep.rep> and writes the KOVA report of the",
           "same turn to <outrep.rep> (by default: the first 5 letters of your race,",
           "the turn number in 3 digits and .rep). Keeps the planet numbers of the game",
           "in <gamename>.map in the working directory; on a game's first run it asks",
           "for the galaxy size.",
           "",
           "  -q, --quiet  no banner, progress or closing lines: a run that succeeds",
           "               prints nothing; the galaxy-size prompt, stops and errors",
           "               are still shown",
           "  --all        converts every report among the files named (turnconv --all",
           "               *), game by game in turn order, each to its own name, and",
           "               passes over the other files and the turns converted here",
           "               already",
           "  --force      converts a report that looks damaged (folded, cut, quoted,",
           "               or a row its table does not allow) as it stands, a turn",
           "               after a later one, or (with --all) one converted already,",
           "               and replaces a target file that is not a converted report",
           "  --galaxy-size <size> <gamename>.map",
           "               sets the galaxy size of a game's map; every planet keeps",
           "               its number",
           "  -h, --help   this help",
           "  --version    the version",
           "  --           ends the options: a file name that begins with - goes",
           "               after it (a lone - is a file name anywhere)",
           "Options may stand before or after the names. Any other argument that",
           "begins with - is an unknown option; it, or a third name, gives the usage",
           "message and status 2.",
           "",
           "Exit status: 0 when the conversion ran to its end (or after --help or",
           "--version), 2 for a wrong command line, 1 for any other stop or an",
           "input/output failure (also when this help cannot be written)."})
    SayLine(console, line);
}

// A source or target report that is one of the game's own files would be
// overwritten by the run, or would be taken for a map; a map file or a
// target that is a FIFO or a device would keep the run waiting for ever.
void RefuseGameFiles(GameFiles& game, Workspace& workspace, const std::string& source_name,
                     const std::string& target_name) {
  if (auto what = game.Describe(source_name))
    throw Refusal("The source report " + source_name + " is " + *what +
                  "; give the report another name. Nothing was written.");
  if (auto what = game.Describe(target_name))
    throw Refusal("The target report " + target_name + " is " + *what +
                  "; give another target name. Nothing was written.");
  if (workspace.Kind(game.map()) == FileKind::kSpecial)
    throw Refusal("The map file " + game.map() +
                  " is no regular file but a FIFO, a device or a socket; a map file cannot be "
                  "kept there. Nothing was written.");
  if (workspace.Kind(target_name) == FileKind::kSpecial)
    throw Refusal("The target report " + target_name +
                  " is no regular file but a FIFO, a device or a socket; give the name of a "
                  "file. Nothing was written.");
}

// A damaged report would teach the map planets that are not there, so it
// is refused before anything is written; the player can fetch it again.
std::string DamageMessage(const std::string& source_name, const ReportDamage& damage) {
  std::string start = damage.line.substr(0, 40);
  for (char& c : start)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return "The report " + source_name + " looks damaged at line " +
         std::to_string(damage.line_number) + " (\"" + start +
         (damage.line.size() > 40 ? "...\"" : "\"") + "): " + damage.reason +
         ". Save the report again from the mail as a file, or ask the game for it again. "
         "Nothing was written; to convert it as it is, add --force.";
}

// No-break spaces that stand for the report's blanks were taken back where
// its reports were found; where blanks for them leave the report damaged
// still, the damage besides them is what the player is told.
void RefuseDamage(Run& run, const std::string& source_name) {
  std::optional<ReportDamage> damage = FindReportDamage(run.source, &run.group_rows);
  if (!damage) return;
  if (damage->no_break_spaces)
    if (auto besides = FindReportDamage(SourceReport(RepairNoBreakSpaces(run.source), nullptr)))
      damage = std::move(besides);
  throw Refusal(DamageMessage(source_name, *damage));
}

// A target file is replaced only when it is empty or a converted report of
// this game: anything else (a report still to convert, a map, a letter)
// would be lost.
std::optional<std::string> TargetRefusal(std::string_view start, const std::string& target_name,
                                         const std::string& game_name) {
  if (start.empty()) return std::nullopt;
  if (const std::optional<std::string> game = ConvertedReportGame(start)) {
    if (*game == game_name) return std::nullopt;
    return "The target report " + target_name + " is a converted report of another game, " +
           *game + "; give another target name, or add --force to replace it. Nothing was "
           "written.";
  }
  ReportHeader header;
  if (ReadReportHeader(start, &header))
    return "The target " + target_name + " is a report still to convert (game " +
           header.game_name + ", turn " + IntToText(header.turn_number) +
           "), not a converted one. To convert several reports, name them all after --all "
           "(turnconv --all *.rep). Nothing was written.";
  const std::optional<std::string> game_file = DescribeGameFileName(target_name);
  if (game_file == "a map file" || game_file == "the backup of a map file")
    return "The target " + target_name + " is a map file, not a converted report; give "
           "another target name. Nothing was written.";
  return "The target " + target_name + " is a file that is no converted report; give another "
         "target name, or add --force to replace it. Nothing was written.";
}

void RefuseTargetByName(Workspace& workspace, const std::string& target_name,
                        const std::string& game_name) {
  std::optional<std::string> start;
  try {
    start = workspace.ReadStart(target_name, kConvertedReportStart);
  } catch (const IoError&) {
    return;  // a file that cannot be read is left to the opening, which says why
  }
  if (!start) return;
  if (auto why = TargetRefusal(*start, target_name, game_name)) throw Refusal(*why);
}

// The target as opened: a link or a rename made since the names were
// compared must not turn it into one of the game's files.
void RefuseOpenedTarget(TargetFile& target, GameFiles& game, const std::string& target_name,
                        const std::string& game_name, bool force) {
  if (const auto what = game.DescribeFile(target.id()))
    throw Refusal("The target report " + target_name + " is " + *what +
                  "; give another target name. Nothing was written.");
  if (force) return;
  if (auto why = TargetRefusal(target.OldStart(kConvertedReportStart), target_name, game_name))
    throw Refusal(*why);
}

}  // namespace

void SayIoError(Output& console, const IoError& error) {
  SayLine(console, std::string("I/O error: ") + error.what() + ": " +
                       std::strerror(error.error_number()) + " (error " +
                       std::to_string(error.error_number()) + ")");
}

// The console written into the game's map, backup or lock (">> Nova9.map")
// would put the banner into the map as planets.
bool ConsoleIsAGameFile(GameFiles& game, Output& console, const ConversionOptions& options) {
  if (const auto what = game.DescribeFile(options.console_file)) {
    console.Discard();  // the banner too: not one byte goes into the game's file
    if (options.error_console != nullptr && !game.DescribeFile(options.error_file)) {
      SayLine(*options.error_console,
              "The console output goes to " + *what + "; send it elsewhere. Nothing was written.");
      options.error_console->Flush();
    }
    return true;
  }
  if (const auto what = game.DescribeFile(options.error_file)) {
    SayLine(console, "The error output goes to " + *what + "; send it elsewhere. Nothing was "
                     "written.");
    console.Flush();
    return true;
  }
  return false;
}

namespace {

// The first header line before the report's last line.
bool FindHeaderLine(const SourceReport& source, ReportHeader* header) {
  WordList words;
  std::size_t n = 0;
  for (;; ++n) {
    words = SplitWords(source.LineAt(n));
    if (n + 1 >= source.LineCount()) return false;
    if (IsHeaderLine(words)) break;
  }
  header->own_race_name = std::string(words[kHeaderRace]);
  header->game_name = std::string(words[kHeaderGame]);
  header->turn_number = static_cast<std::int16_t>(static_cast<std::uint16_t>(
      static_cast<std::uint32_t>(TextToInt(words[kHeaderTurn])) & 0xFFFF));
  header->next_line = n + 1;
  return true;
}

// Where a report without a header line went wrong: the line that comes
// nearest, or what the file is instead.
std::string WhyNoHeader(std::string_view report) {
  if (report.empty()) return "The file is empty.";
  SourceReport source(report, nullptr);
  for (std::size_t n = 0; n < source.LineCount(); ++n) {
    const WordList words = SplitWords(source.LineAt(n));
    const std::string line = "Line " + std::to_string(n + 1);
    if (IsHeaderLine(words))
      return "The header line is the report's last line (line " + std::to_string(n + 1) +
             "): the report is cut short.";
    if (words[1] == "Nebrix")
      return line + " begins with Nebrix, but its word 4 is \"" + std::string(words[4]) +
             "\", not \"Turn\": it is no report header.";
    if (words[4] == "Turn")
      return line + " has Turn as its word 4, but its word 1 is \"" + std::string(words[1]) +
             "\", not \"Nebrix\" (case matters).";
  }
  const std::string_view start = report.substr(0, 1024);
  if (std::count(start.begin(), start.end(), '\0') > static_cast<std::ptrdiff_t>(start.size() / 4))
    return "The file looks like UTF-16 without a byte-order mark: save it again as plain text.";
  std::string lower(start);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.find("<html") != std::string::npos || lower.find("<!doctype") != std::string::npos)
    return "The file is a web page (HTML), not the report: save the report itself.";
  return "No line begins with Nebrix and has Turn as its word 4: the file is not a Trevalor "
         "report.";
}

void FindHeader(Run& run, std::string_view report) {
  if (!FindHeaderLine(run.source, &run.header))
    throw StopRun{StopCode::kNoHeader, WhyNoHeader(report)};
}

// The hand-over: each section starts where kSectionOrder puts it.
void RunSections(Run& run) {
  std::size_t left = 0;
  for (const SectionStep& step : kSectionOrder) left = RunSection(run, step, left);
}

}  // namespace

std::string DefaultTargetName(const ReportHeader& header) {
  const std::string prefix = header.own_race_name.substr(0, 5);
  const std::string name = prefix + IntToTextPadded(header.turn_number, 3, '0') + ".rep";
  return IsPlainFileName(prefix, name) ? name : "";
}

bool ReadReportHeader(std::string_view report, ReportHeader* header) {
  SourceReport source(report, nullptr);
  return FindHeaderLine(source, header);
}

int RunConversion(const std::vector<std::string>& args, Workspace& workspace,
                  Output& console, std::istream& input,
                  const ConversionOptions& options) {
  const CommandLine command_line = ParseCommandLine(args);
  // Not one byte, the banner included, into a file of a game the run
  // reads: standard output sent after the map (">> Nova9.map").
  if (command_line.action == CommandLine::Action::kConvert &&
      (options.console_file || options.error_file) &&
      ConsoleGoesToAGameFile(command_line.all || command_line.names.empty()
                                 ? command_line.names
                                 : std::vector<std::string>{command_line.names[0]},
                             workspace, console, options))
    return 1;
  if (!command_line.quiet || command_line.action == CommandLine::Action::kHelp ||
      command_line.action == CommandLine::Action::kVersion) {
    SayLine(console, kBanner);
    SayLine(console, kVersionLine);
    // Out before any file is opened: a file that keeps the run waiting must
    // not keep the banner back too. A console that is a file waits until
    // the run knows it is none of the game's files.
    if (!options.console_file || (command_line.action != CommandLine::Action::kConvert &&
                                  command_line.action != CommandLine::Action::kSetGalaxySize))
      console.Flush();
  }
  switch (command_line.action) {
    case CommandLine::Action::kHelp:
      SayHelp(console);
      console.Flush();
      return 0;
    case CommandLine::Action::kVersion:
      console.Flush();
      return 0;
    case CommandLine::Action::kUsageError:
      SayLine(console, command_line.problem);
      for (const std::string& line : StopMessage(StopCode::kUsage)) SayLine(console, line);
      SayLine(console, StopExplanation(StopRun{StopCode::kUsage}, {}));
      console.Flush();
      return StopExitStatus(StopCode::kUsage);
    case CommandLine::Action::kSetGalaxySize:
      return SetGalaxySize(command_line.galaxy_size, command_line.names[0], command_line.quiet,
                           workspace, console, options);
    case CommandLine::Action::kConvert:
      break;
  }
  if (command_line.all)
    return ConvertFolder(command_line.names, command_line.quiet, command_line.force, workspace,
                         console, input, options);
  ReportRequest request;
  request.source_name = command_line.names.empty() ? "" : command_line.names[0];
  if (command_line.names.size() >= 2) request.target_name = command_line.names[1];
  request.quiet = command_line.quiet;
  request.force = command_line.force;
  request.part = options.report_part;
  return ConvertReport(request, workspace, console, input, options);
}

namespace {

// The source report as the game wrote it (repaired where an editor changed
// its form, taken out of the mail that brought it), or the stop or refusal
// that says why it cannot be read.
FileBytes ReadReport(const ReportRequest& request, Workspace& workspace, Output& console) {
  if (request.source_name.empty()) FatalStop(StopCode::kUsage);
  const std::string& name = request.source_name;
  std::optional<FileBytes> file;
  int error_number = ENOENT;
  try {
    file = workspace.MapFile(name);
  } catch (const IoError& error) {
    // Past the largest report a workspace reads (a pipe, /dev/zero) the run
    // ends on the input/output failure, in the workspace's words.
    if (error.error_number() == EFBIG) throw;
    error_number = error.error_number();
  }
  if (!file)
    throw StopRun{StopCode::kReportUnreadable,
                  error_number == EISDIR ? name + " is a folder, not a report."
                                         : name + ": " + std::strerror(error_number)};
  FileReports found = ReportsInFile(name, *file, request.force);
  if (!found.refusal.empty()) throw Refusal(found.refusal);
  if (found.reports.empty())
    throw StopRun{StopCode::kNoHeader, "The file " + name + " is " + found.what + "."};
  if (!request.part && found.reports.size() > 1) throw Refusal(SeveralReportsMessage(name, found));
  const std::size_t part = request.part.value_or(0);
  if (part >= found.reports.size())
    throw StopRun{StopCode::kNoHeader, "The file " + name + " no longer holds the report it held."};
  ReportInFile& report = found.reports[part];
  if (!request.quiet && !report.reading.empty())
    SayLine(console, "Reading " + name + " " + report.reading);
  return std::move(report.report);
}

// The target's name, given or made from the header; refused when a name
// from the report cannot name a file here, or when it is the source.
std::string NameTheTarget(const ReportRequest& request, const Run& run, Workspace& workspace) {
  if (!IsPlainFileName(run.header.game_name, run.MapFileName()))
    throw Refusal("The game name \"" + run.header.game_name +
                  "\" in the report header cannot name the map file: " + kFileNameRule +
                  ". Nothing was written.");
  std::string name = request.target_name;
  if (name.empty()) {
    name = DefaultTargetName(run.header);
    if (name.empty())
      throw Refusal("The race name \"" + run.header.own_race_name +
                    "\" in the report header cannot name the target report: " + kFileNameRule +
                    ". Give the target name as the second argument. Nothing was written.");
  }
  if (workspace.SameFile(request.source_name, name))
    throw Refusal("The target report " + name +
                  " is the source report itself; give another target name. Nothing was "
                  "written.");
  return name;
}

// The map's bytes; false when the game has no map here yet (or one with no
// whole record), which makes this the game's first run.
bool ReadTheMap(GameFiles& game, std::string* bytes) {
  std::optional<std::string> map;
  try {
    map = game.ReadMap();
  } catch (const IoError& error) {
    // More planets than a game can have: left as it is, unread.
    if (error.error_number() == EFBIG) FatalStop(StopCode::kMapTooLarge);
    throw IoError("cannot read the map file " + game.map(), error.error_number());
  }
  if (!map) return false;
  *bytes = std::move(*map);
  if (bytes->size() < PlanetCatalogue::kRecordSize) return false;
  // A map no converter wrote (zeroed, overwritten) would number the
  // turn's planets after false ones: left as it is.
  if (const std::optional<std::string> fault = PlanetCatalogue::GalaxySizeFault(*bytes))
    throw StopRun{StopCode::kMapTooLarge,
                  "The map file " + game.map() + " is damaged: its galaxy size (record 0) is " +
                      *fault + ", not a whole number from 1 to 32767, the only sizes a "
                      "converter writes; it was left as it is. Put its backup " + game.backup() +
                      " in its place where there is one, or remove the map to begin the "
                      "game's planet numbers anew."};
  return true;
}

// A batch converts every report it names before a target may replace one:
// a target that is a report of the batch is refused, --force or not.
void RefuseBatchSource(const ReportRequest& request, const std::optional<FileId>& target,
                       const std::string& name) {
  if (!target) return;
  for (const FileId& source : request.batch_sources)
    if (source == *target)
      throw Refusal("The target report " + name + " is one of the reports named to convert; "
                    "give them other names, or convert them in turn one by one. Nothing was "
                    "written.");
}

// The target is opened before the map is saved: a run that cannot make its
// target leaves the map and its backup as they were. The old target stays
// until the new one is placed over it.
std::unique_ptr<TargetFile> OpenTargetAndSaveMap(Run& run, GameFiles& game, Workspace& workspace,
                                                 const std::string& name,
                                                 const ReportRequest& request) {
  const bool force = request.force;
  std::unique_ptr<TargetFile> target =
      workspace.OpenTarget(name, force ? 0 : kConvertedReportStart, game.map());
  RefuseOpenedTarget(*target, game, name, run.header.game_name, force);
  RefuseBatchSource(request, target->id(), name);
  run.SaveMap();
  return target;
}

// The planets of the map this report did not show, and where the result is.
void SayTheEnd(Output& console, const Run& run, const std::string& target_name) {
  bool introduced = false;
  for (int n = 1; n <= run.catalogue.PlanetCount(); ++n) {
    if (run.catalogue.Seen(n)) continue;
    if (!introduced) SayLine(console, "Planets in the map that this report did not show:");
    introduced = true;
    SayLine(console, IntToText(n));
  }
  SayLine(console, "All done, result in " + target_name);
}

// Where a stop happened, for the line that says what went wrong.
StopPlace PlaceOf(const ReportRequest& request, Run* run) {
  StopPlace place;
  place.report = request.source_name;
  if (run == nullptr) return place;
  place.lines = run->source.LineCount();
  if (const auto found = run->source.LastFound()) place.after_line = *found + 1;
  if (!run->header.game_name.empty()) place.map = run->MapFileName();
  return place;
}

// Another conversion (another game of the same race) that put its report
// under this name while this one ran keeps it.
void PlaceTheTarget(TargetFile& target, const std::string& name, const std::string& game_name) {
  try {
    target.Place();
  } catch (const IoError& error) {
    if (error.error_number() != EEXIST) throw;
    throw Refusal("The target report " + name + " was written by another conversion while this "
                  "one ran, and stays as that one left it; this run's report was not kept. The "
                  "map file of " + game_name + " holds this turn's planets: convert the report "
                  "again with a target name of its own.");
  }
}

// What one conversion holds while it runs.
struct Conversion {
  std::unique_ptr<TargetClaim> claim;  // let go last, once the target is placed
  std::unique_ptr<GameFiles> game;  // outlives the run, which saves through it
  std::unique_ptr<Run> run;
  std::unique_ptr<TargetFile> target;
  std::string target_name;
  bool catalogue_ready = false;  // a saving stop has a catalogue to save
};

// The conversion from the report to the finish; its stops, refusals and
// failures are thrown.
int Convert(const ReportRequest& request, Workspace& workspace, Output& console,
            std::istream& input, const ConversionOptions& options, Conversion* c) {
  const bool quiet = request.quiet;
  const std::string& source_name = request.source_name;
  FileBytes report = ReadReport(request, workspace, console);
  c->run = std::make_unique<Run>(SourceReport(report.bytes, std::move(report.owner)), console,
                                 input);
  Run& run = *c->run;
  run.random_seed = options.random_seed;
  run.progress.SetQuiet(quiet);
  run.galaxy_view = options.galaxy_view;
  // Before the header is looked for: a report quoted by a mail reply has
  // no header line the converter knows, and must be told from one that
  // is no report at all.
  if (!request.force) RefuseDamage(run, source_name);
  FindHeader(run, run.source.Bytes());

  c->target_name = NameTheTarget(request, run, workspace);
  const std::string& target_name = c->target_name;
  RefuseUnsafeLinks(workspace, run.MapFileName(), "The map file " + run.MapFileName());
  RefuseUnsafeLinks(workspace, target_name, "The target report " + target_name);
  c->game = std::make_unique<GameFiles>(workspace, run.header.game_name, run.MapFileName());
  GameFiles& game = *c->game;
  RefuseGameFiles(game, workspace, source_name, target_name);
  if (ConsoleIsAGameFile(game, console, options)) return 1;
  console.Flush();
  // From the check of the target's name to its placement no other
  // conversion writes that name.
  c->claim = TargetClaim::Take(workspace, workspace.FollowLinks(target_name), console, quiet);
  RefuseBatchSource(request, workspace.Identity(target_name), target_name);
  if (!request.force) RefuseTargetByName(workspace, target_name, run.header.game_name);

  // Other conversions of the game wait from here until the run ends, so
  // that each reads the map the one before it wrote.
  game.Lock(console, quiet);
  std::string map_bytes;
  const bool map_read = ReadTheMap(game, &map_bytes);
  run.SetMapStore(&game);
  c->catalogue_ready = true;
  if (map_read) {
    LoadPlanets(run, map_bytes);
    RefuseTurnOutOfOrder(workspace, console, run.header, run.MapFileName(),
                         run.catalogue.PlanetCount() + 1 -
                             static_cast<int>(map_bytes.size() / PlanetCatalogue::kRecordSize),
                         request.force, quiet);
  } else {
    SayFirstRunHere(workspace, console, source_name, game, run.header, run.MapFileName());
    try {
      SurveyPlanets(run);
    } catch (StopRun& stop) {
      if (stop.code == StopCode::kGalaxySizeUnknown)
        stop.detail = GalaxySizeStopLine(workspace, source_name, game, run.MapFileName());
      throw;
    }
  }

  c->target = OpenTargetAndSaveMap(run, game, workspace, target_name, request);
  run.target.SetTarget(c->target.get());
  RunSections(run);

  // On the disk, and in place, before the run says it is done.
  c->target->Sync();
  PlaceTheTarget(*c->target, target_name, run.header.game_name);
  run.SaveMap();
  game.FinishRun();
  if (options.galaxy_view != nullptr) options.galaxy_view->TakeCatalogue(run);
  if (!quiet) SayTheEnd(console, run, target_name);
  console.Flush();
  return 0;
}

// A stopped run's target as far as it was written takes the name only
// where no report was there: a converted report of an earlier run is worth
// more than a part of this one.
void KeepWhatWasWritten(TargetFile& target, const std::string& name, Output& console) {
  if (!target.had_bytes()) {
    target.Place();
    return;
  }
  target.Drop();
  SayLine(console, "The target report " + name + " stays as it was before this run; what the "
                   "run wrote of it is gone.");
}

// A stop's texts and what went wrong; the target kept as far as it was
// written where that costs no other report, the catalogue saved where the
// stop's code says so.
int EndOnStop(const StopRun& stop, const ReportRequest& request, Output& console,
              const ConversionOptions& options, Conversion& c) {
  if (options.galaxy_view != nullptr) options.galaxy_view->stop_code = StopNumber(stop.code);
  try {
    for (const std::string& line : StopMessage(stop.code)) SayLine(console, line);
    const std::string explanation = StopExplanation(stop, PlaceOf(request, c.run.get()));
    if (!explanation.empty()) SayLine(console, explanation);
    if (c.target) KeepWhatWasWritten(*c.target, c.target_name, console);
    if (c.catalogue_ready && StopSavesMap(stop.code)) c.run->SaveMap();
    if (c.catalogue_ready && options.galaxy_view != nullptr)
      options.galaxy_view->TakeCatalogue(*c.run);
  } catch (const IoError& error) {
    SayIoError(console, error);
    console.Flush();
    return 1;
  }
  console.Flush();
  return StopExitStatus(stop.code);
}

}  // namespace

int ConvertReport(const ReportRequest& request, Workspace& workspace, Output& console,
                  std::istream& input, const ConversionOptions& options) {
  Conversion c;
  try {
    return Convert(request, workspace, console, input, options, &c);
  } catch (const StopRun& stop) {
    return EndOnStop(stop, request, console, options, c);
  } catch (const Refusal& refusal) {
    SayLine(console, refusal.message());
    console.Flush();
    return 1;
  } catch (const IoError& error) {
    SayIoError(console, error);
    console.Flush();
    return 1;
  } catch (const std::bad_alloc&) {
    // Nothing is saved: the map file keeps what was last written whole.
    c.run.reset();
    c.target.reset();
    SayLine(console, "Out of memory: the conversion stopped; the map file keeps what was last "
                     "written to it");
    console.Flush();
    return 1;
  }
}

}  // namespace turnconv
