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
#include "driver/convert.h"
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

/// The header of a report as JSON ({"found":false} when it has none).
EMSCRIPTEN_KEEPALIVE const char* PageReadHeader(const char* bytes, int size) {
  Session& s = TheSession();
  turnconv::ReportHeader header;
  if (!turnconv::ReadReportHeader(std::string_view(bytes, static_cast<std::size_t>(size)),
                                  &header)) {
    s.header = "{\"found\":false}";
  } else {
    s.header = "{\"found\":true,\"game\":";
    AppendJsonText(header.game_name, &s.header);
    s.header += ",\"race\":";
    AppendJsonText(header.own_race_name, &s.header);
    s.header += ",\"turn\":" + std::to_string(header.turn_number);
    // Empty when the race's first characters cannot name a file: the page
    // then asks for a target name before the galaxy size.
    s.header += ",\"target\":";
    AppendJsonText(turnconv::DefaultTargetName(header), &s.header);
    s.header += "}";
  }
  return s.header.c_str();
}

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
/// would (no target when `target_size` is 0), with `reply` as the console's
/// input; gives the exit status. With an empty reply a report of a game
/// without a map runs up to the galaxy-size prompt and stops there (code
/// 0): every refusal made before the prompt is made by then.
EMSCRIPTEN_KEEPALIVE int PageConvert(const char* report, int report_size, const char* target,
                                     int target_size, const char* reply, int reply_size) {
  Session& s = TheSession();
  turnconv::StringOutput console;
  std::istringstream input(std::string(reply, static_cast<std::size_t>(reply_size)));
  turnconv::GalaxyView view;
  turnconv::ConversionOptions options;
  options.galaxy_view = &view;
  // "--" first: a report or target whose name begins with '-' is a name.
  std::vector<std::string> args{"--", std::string(report, static_cast<std::size_t>(report_size))};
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
