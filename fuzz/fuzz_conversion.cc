#include "fuzz/fuzz_conversion.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "driver/convert.h"
#include "driver/report_file.h"
#include "base/output.h"
#include "driver/workspace.h"
#include "text/source_report.h"
#include "text/words.h"

namespace turnconv {

namespace {

constexpr const char* kSourceName = "in.rep";
constexpr std::size_t kMaxMapBytes =
    (PlanetCatalogue::kMaxPlanets + 1) * PlanetCatalogue::kRecordSize;

[[noreturn]] void Fail(const std::string& what, const std::string& detail) {
  std::fprintf(stderr, "conversion check failed: %s\n%s\n", what.c_str(), detail.c_str());
  std::fflush(stderr);
  std::abort();
}

// The game name as the driver will find it, so that a fuzzed map file can
// be put where the run looks for it. Empty when the report has no header.
std::string GameNameOf(const std::string& report) {
  // As the run reads it: out of the mail, or as the game wrote it.
  FileBytes file;
  file.bytes = report;
  const FileReports found = ReportsInFile(kSourceName, file, false);
  ReportHeader header;
  if (found.reports.empty() || !ReadReportHeader(found.reports[0].report.bytes, &header))
    return std::string();
  return header.game_name;
}

bool PlainFileName(const std::string& name) {
  return !name.empty() && IsPlainFileName(name, name + ".map");
}

// Every written report is whole lines of at most 255 characters, each
// ended by CR LF.
void CheckReportLines(const std::string& name, const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) Fail("report " + name + " ends inside a line", text.substr(start));
    const std::string_view line(text.data() + start, end - start);
    if (line.size() > SourceReport::kLineLength)
      Fail("report " + name + " has a line over 255 characters", std::string(line));
    if (line.find_first_of("\r\n") != std::string_view::npos)
      Fail("report " + name + " has a stray line end", std::string(line));
    start = end + 2;
  }
}

// What a run may do to the map file: keep the galaxy record, keep every
// planet's number and position, only append planets. A map file that was
// refused (too many planets) stays as it was.
void CheckMapKept(const std::string& before, const std::string* after) {
  const std::size_t record = PlanetCatalogue::kRecordSize;
  const std::size_t whole = before.size() / record * record;
  if (whole == 0) return;  // no catalogue: the run started the game anew
  if (after == nullptr) Fail("the map file vanished", {});
  if (whole > kMaxMapBytes) {
    if (*after != before) Fail("a refused map file was changed", {});
    return;
  }
  if (after->size() < whole) Fail("the map file lost planets", {});
  if (after->compare(0, record, before, 0, record) != 0)
    Fail("the galaxy record changed", {});
  for (std::size_t at = record; at < whole; at += record)
    if (after->compare(at, 12, before, at, 12) != 0)
      Fail("planet " + std::to_string(at / record) + " moved", {});
}

struct Outcome {
  int status = 0;
  std::string console;
};

Outcome Convert(MemoryWorkspace& workspace, const std::vector<std::string>& args,
                const std::string& reply) {
  StringOutput console;
  std::istringstream input(reply);
  ConversionOptions options;
  options.random_seed = 1;
  Outcome out;
  out.status = RunConversion(args, workspace, console, input, options);
  out.console = console.text();
  return out;
}

void CheckRun(const Outcome& run, MemoryWorkspace& workspace, const std::string& map_name,
              const std::string* map_before) {
  if (run.status != 0 && run.status != 1)
    Fail("exit status " + std::to_string(run.status), run.console);
  if (run.console.size() < 2 || run.console.compare(run.console.size() - 2, 2, "\r\n") != 0)
    Fail("the console does not end with a line end", run.console);
  if (run.status == 0 && run.console.find("All done, result in ") == std::string::npos)
    Fail("a run ended well without saying so", run.console);
  for (const auto& [name, bytes] : workspace.files) {
    if (name == kSourceName) continue;
    if (!PlainFileName(name)) Fail("a file outside the working directory: " + name, run.console);
    if (name == map_name + ".bak") {
      // One step back: the map as this run found it, never anything else.
      if (map_before == nullptr || bytes != *map_before)
        Fail("the backup is not the map file the run found", run.console);
      continue;
    }
    if (name == map_name) {
      if (bytes.size() % PlanetCatalogue::kRecordSize != 0 &&
          (map_before == nullptr || bytes != *map_before))
        Fail("the map file holds a partial record", run.console);
      if ((bytes.empty() || bytes.size() > kMaxMapBytes) &&
          (map_before == nullptr || bytes != *map_before))
        Fail("the map file was written with a wrong size", run.console);
      continue;
    }
    CheckReportLines(name, bytes);
  }
  if (map_before != nullptr) {
    auto it = workspace.files.find(map_name);
    CheckMapKept(*map_before, it == workspace.files.end() ? nullptr : &it->second);
  }
}

}  // namespace

void FuzzConversion(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t reply_end = input.find('\n');
  const std::string reply =
      reply_end == std::string::npos ? input : input.substr(0, reply_end + 1);
  std::string report = reply_end == std::string::npos ? std::string() : input.substr(reply_end + 1);
  std::string map;
  const std::size_t marker = report.find(kFuzzMapMarker);
  const bool later_run = marker != std::string::npos;
  if (later_run) {
    map = report.substr(marker + kFuzzMapMarker.size());
    report.resize(marker);
  }

  const std::string game = GameNameOf(report);
  const std::string map_name = game + ".map";
  MemoryWorkspace workspace;
  workspace.files[kSourceName] = report;

  if (later_run) {
    if (!PlainFileName(game)) return;  // refused before any map is read
    workspace.files[map_name] = map;
    const Outcome run = Convert(workspace, {kSourceName}, reply);
    CheckRun(run, workspace, map_name, &map);
    return;
  }

  // The game's first run, then the next turn's run on the map it wrote.
  const Outcome first = Convert(workspace, {kSourceName}, reply);
  CheckRun(first, workspace, map_name, nullptr);
  auto written = workspace.files.find(map_name);
  if (written == workspace.files.end() || !PlainFileName(game)) return;
  const std::string first_map = written->second;
  const Outcome second = Convert(workspace, {kSourceName, "out.rep"}, reply);
  CheckRun(second, workspace, map_name, &first_map);
}

}  // namespace turnconv
