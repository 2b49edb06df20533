// What the page calls: the conversion core on one thread with files kept in
// memory. The page hands in the report and the maps it keeps, runs one
// conversion, and takes the console text, the files and the galaxy back.
// Texts cross as bytes (pointer and length); names of the galaxy as JSON
// whose strings hold one character per byte, its positions and distances
// as the doubles themselves.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "base/stop.h"
#include "catalogue/catalogue.h"
#include "catalogue/game_file_names.h"
#include "driver/convert.h"
#include "driver/report_file.h"
#include "driver/workspace.h"
#include "sections/galaxy_view.h"

namespace {

struct Session {
  turnconv::MemoryWorkspace workspace;
  std::string console;
  std::string galaxy;  // JSON
  // The galaxy's x and y of every planet, then the distance of every group.
  std::vector<double> galaxy_numbers;
  std::string header;  // JSON
  std::string what;  // what a file without a header is
  std::vector<std::string> names;  // files of the workspace, in order
};

Session& TheSession() {
  static Session session;
  return session;
}

// A byte string as a JSON string: every byte one character (U+0000 to
// U+00FF), so nothing of a crafted name is lost or reinterpreted.
void AppendJsonText(std::string_view text, std::string* out) {
  static const char* const kHex = "0123456789abcdef";
  *out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\' || c == '<' || c == '>' ||
        c == '&') {
      *out += "\\u00";
      *out += kHex[byte >> 4];
      *out += kHex[byte & 15];
    } else {
      *out += c;
    }
  }
  *out += '"';
}

const char* KindName(turnconv::PlanetKind kind) {
  switch (kind) {
    case turnconv::PlanetKind::kOwn: return "own";
    case turnconv::PlanetKind::kOtherRace: return "race";
    case turnconv::PlanetKind::kUninhabited: return "uninhabited";
    case turnconv::PlanetKind::kUnidentified: return "unidentified";
    case turnconv::PlanetKind::kNotShown: break;
  }
  return "unseen";
}

// The galaxy as JSON without its doubles, which go to `numbers`: a thousand
// planets and thousands of groups in space written as decimal text took
// longer than the rest of the JSON many times over, and the page would
// only read them back.
std::string GalaxyJson(const turnconv::GalaxyView& view, std::vector<double>* numbers) {
  numbers->clear();
  numbers->reserve(2 * view.planets.size() + view.groups.size());
  std::string out = "{\"game\":";
  AppendJsonText(view.game_name, &out);
  out += ",\"race\":";
  AppendJsonText(view.own_race_name, &out);
  out += ",\"turn\":" + std::to_string(view.turn_number);
  out += ",\"size\":" + std::to_string(view.space_size);
  out += ",\"stop\":" + std::to_string(view.stop_code);
  out += ",\"planets\":[";
  for (std::size_t i = 0; i < view.planets.size(); ++i) {
    const turnconv::ViewPlanet& p = view.planets[i];
    if (i > 0) out += ',';
    out += "{\"n\":" + std::to_string(p.number);
    numbers->push_back(p.x);
    numbers->push_back(p.y);
    out += ",\"name\":";
    AppendJsonText(p.name, &out);
    out += ",\"kind\":\"";
    out += KindName(p.kind);
    out += "\",\"owner\":";
    AppendJsonText(p.owner, &out);
    out += '}';
  }
  out += "],\"groups\":[";
  for (std::size_t i = 0; i < view.groups.size(); ++i) {
    const turnconv::ViewGroup& g = view.groups[i];
    if (i > 0) out += ',';
    out += "{\"group\":";
    AppendJsonText(g.group, &out);
    out += ",\"to\":";
    AppendJsonText(g.destination, &out);
    out += ",\"toNumber\":" + std::to_string(g.destination_number);
    numbers->push_back(g.distance);
    out += '}';
  }
  out += "]}";
  return out;
}

}  // namespace

extern "C" {

/// Forgets every file of the last conversion.
EMSCRIPTEN_KEEPALIVE void PageClearFiles() {
  Session& s = TheSession();
  s.workspace.files.clear();
  s.names.clear();
}

/// Puts a file into the workspace under a name of `name_size` bytes.
EMSCRIPTEN_KEEPALIVE void PagePutFile(const char* name, int name_size, const char* bytes,
                                      int size) {
  TheSession().workspace.files[std::string(name, static_cast<std::size_t>(name_size))] =
      std::string(bytes, static_cast<std::size_t>(size));
}

// A report header as a JSON object's fields (after its "{").
void AppendHeaderJson(const turnconv::ReportHeader& header, std::string* out) {
  *out += "\"found\":true,\"game\":";
  AppendJsonText(header.game_name, out);
  *out += ",\"race\":";
  AppendJsonText(header.own_race_name, out);
  *out += ",\"turn\":" + std::to_string(header.turn_number);
  // Empty when the race's first characters cannot name a file: the page
  // then asks for a target name before the galaxy size.
  *out += ",\"target\":";
  AppendJsonText(turnconv::DefaultTargetName(header), out);
}

/// The names of a game's files as the converter names them (game of
/// `game_size` bytes): JSON {"map":...,"backup":...,"lock":...}.
EMSCRIPTEN_KEEPALIVE const char* PageGameFileNames(const char* game, int game_size) {
  Session& s = TheSession();
  const std::string map = turnconv::MapFileNameOf(std::string_view(game, static_cast<std::size_t>(game_size)));
  s.header = "{\"map\":";
  AppendJsonText(map, &s.header);
  s.header += ",\"backup\":";
  AppendJsonText(turnconv::BackupNameOf(map), &s.header);
  s.header += ",\"lock\":";
  AppendJsonText(turnconv::LockNameOf(map), &s.header);
  s.header += "}";
  return s.header.c_str();
}

/// The reports a chosen file holds, as the command line reads it (a saved
/// mail message, a mailbox, two reports one after the other): a JSON list
/// of their headers, each with "part" (which of the file's reports, -1
/// where it holds one) and "label" (the command line's words for it); one
/// {"found":false} for a file that holds none the page can tell.
EMSCRIPTEN_KEEPALIVE const char* PageReadReports(const char* name, int name_size,
                                                 const char* bytes, int size) {
  Session& s = TheSession();
  turnconv::FileBytes file;
  file.bytes = std::string_view(bytes, static_cast<std::size_t>(size));
  const turnconv::FileReports found = turnconv::ReportsInFile(
      std::string(name, static_cast<std::size_t>(name_size)), file, false);
  s.header = "[";
  for (std::size_t k = 0; k < found.reports.size(); ++k) {
    turnconv::ReportHeader header;
    if (!turnconv::ReadReportHeader(found.reports[k].report.bytes, &header)) continue;
    if (s.header.size() > 1) s.header += ",";
    s.header += "{";
    AppendHeaderJson(header, &s.header);
    s.header += ",\"part\":" + std::to_string(found.reports.size() > 1 ? static_cast<int>(k) : -1);
    s.header += ",\"label\":";
    AppendJsonText(found.reports[k].label, &s.header);
    s.header += "}";
  }
  if (s.header.size() == 1) s.header += "{\"found\":false,\"part\":-1,\"label\":\"\"}";
  s.header += "]";
  return s.header.c_str();
}

/// What a file without a report header is, in the folder run's words
/// ("a map file", "a converted report of Nova9"), as bytes of `PageWhatSize`;
/// none for a file that is none of the game's kinds, of which the page lets
/// the conversion tell what it lacks.
EMSCRIPTEN_KEEPALIVE const char* PageWhatFileIs(const char* name, int name_size,
                                                const char* bytes, int size) {
  Session& s = TheSession();
  s.what = turnconv::WhatFileIs(std::string(name, static_cast<std::size_t>(name_size)),
                                std::string_view(bytes, static_cast<std::size_t>(size)));
  // (What an unnamed empty file is: the words for any file of no kind.)
  if (s.what == turnconv::WhatFileIs("", "")) s.what.clear();
  return s.what.data();
}
EMSCRIPTEN_KEEPALIVE int PageWhatSize() { return static_cast<int>(TheSession().what.size()); }

/// The galaxy size of map file bytes, or 0 when they are no map file, read
/// as a conversion reads the map: whole 24-byte records, the bytes after the
/// last one left out; the galaxy record first with a size from 1 to 32767;
/// at most 1000 planets (a larger file is not read at all).
EMSCRIPTEN_KEEPALIVE int PageMapGalaxySize(const char* bytes, int size) {
  const auto length = static_cast<std::size_t>(size);
  constexpr std::size_t kRecord = turnconv::PlanetCatalogue::kRecordSize;
  if (length < kRecord || length > turnconv::PlanetCatalogue::kLargestMapSize) return 0;
  turnconv::PlanetCatalogue catalogue;
  if (catalogue.LoadMap(std::string_view(bytes, length)) !=
      turnconv::PlanetCatalogue::MapLoad::kLoaded)
    return 0;
  return catalogue.SpaceSize() >= 1 ? catalogue.SpaceSize() : 0;
}

/// What the galaxy-size prompt makes of a reply: the size, 0 for the stop,
/// -1 when it would ask again.
EMSCRIPTEN_KEEPALIVE int PageGalaxySizeOfReply(const char* reply, int size) {
  return static_cast<int>(
      turnconv::GalaxySizeOfReply(std::string(reply, static_cast<std::size_t>(size))));
}

/// Converts the workspace's file `report` as `turnconv <report> [<target>]`
/// would (no target when `target_size` is 0; with --force when `force`;
/// the file's report `part` where it holds several, as --all takes it),
/// with `reply` as the console's input; gives the exit status. With an empty reply a report of a game
/// without a map runs up to the galaxy-size prompt and stops there (code
/// 0): every refusal made before the prompt is made by then.
EMSCRIPTEN_KEEPALIVE int PageConvert(const char* report, int report_size, const char* target,
                                     int target_size, const char* reply, int reply_size,
                                     int force, int part) {
  Session& s = TheSession();
  turnconv::StringOutput console;
  std::istringstream input(std::string(reply, static_cast<std::size_t>(reply_size)));
  turnconv::GalaxyView view;
  turnconv::ConversionOptions options;
  options.galaxy_view = &view;
  if (part >= 0) options.report_part = static_cast<std::size_t>(part);
  std::vector<std::string> args;
  if (force != 0) args.emplace_back("--force");
  // "--" before the names: a report or target whose name begins with '-'
  // is a name.
  args.emplace_back("--");
  args.emplace_back(report, static_cast<std::size_t>(report_size));
  if (target_size > 0) args.emplace_back(target, static_cast<std::size_t>(target_size));
  const int status = turnconv::RunConversion(args, s.workspace, console, input, options);
  s.console = console.text();
  s.galaxy = GalaxyJson(view, &s.galaxy_numbers);
  s.names.clear();
  for (const auto& [name, bytes] : s.workspace.files) s.names.push_back(name);
  return status;
}

/// The console text of the last conversion.
EMSCRIPTEN_KEEPALIVE const char* PageConsole() { return TheSession().console.data(); }
EMSCRIPTEN_KEEPALIVE int PageConsoleSize() {
  return static_cast<int>(TheSession().console.size());
}

/// The galaxy of the last conversion: JSON (ASCII only) of its size in
/// bytes, and its doubles: x and y of each planet in turn, then each
/// group's distance.
EMSCRIPTEN_KEEPALIVE const char* PageGalaxy() { return TheSession().galaxy.data(); }
EMSCRIPTEN_KEEPALIVE int PageGalaxySize() {
  return static_cast<int>(TheSession().galaxy.size());
}
EMSCRIPTEN_KEEPALIVE const double* PageGalaxyNumbers() {
  return TheSession().galaxy_numbers.data();
}

/// The workspace's files after the last conversion: how many, and each
/// one's name and bytes.
EMSCRIPTEN_KEEPALIVE int PageFileCount() { return static_cast<int>(TheSession().names.size()); }
EMSCRIPTEN_KEEPALIVE const char* PageFileName(int i) {
  return TheSession().names[static_cast<std::size_t>(i)].data();
}
EMSCRIPTEN_KEEPALIVE int PageFileNameSize(int i) {
  return static_cast<int>(TheSession().names[static_cast<std::size_t>(i)].size());
}
EMSCRIPTEN_KEEPALIVE const char* PageFileBytes(int i) {
  Session& s = TheSession();
  return s.workspace.files[s.names[static_cast<std::size_t>(i)]].data();
}
EMSCRIPTEN_KEEPALIVE int PageFileSize(int i) {
  Session& s = TheSession();
  return static_cast<int>(s.workspace.files[s.names[static_cast<std::size_t>(i)]].size());
}

}  // extern "C"
