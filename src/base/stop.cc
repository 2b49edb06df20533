#include "base/stop.h"

namespace turnconv {

std::vector<std::string> StopMessage(int code) {
  switch (code) {
    case 0:
      return {"Check your turn-0 report about it. If you still don't know,",
              "type some number, which is at least 2 times more than galaxy size.",
              "After that, somewhere in the game, when you are sure you know",
              "the exact size, delete file <gamename>.map"};
    case 1:
      return {"USAGE turnconv.exe <rep.rep> [<outrep.rep>]"};
    case 2:
      return {"File not found"};
    case 3:
      return {"Normal report header not found (word#1=Nebrix, #6=Report)"};
    case 4:
      return {"Ok"};
    case 201:
      return {"Map incorrect; try doing the same in a clean directory."};
    default:
      return {"Problem #" + std::to_string(code)};
  }
}

namespace {

// A section's column line that was not found, as the report writes it,
// and what the table holds.
struct MissingColumns {
  int code;
  const char* section;  // nullptr: any section
  const char* columns;
  const char* table;
};

constexpr MissingColumns kMissingColumns[] = {
    {42, nullptr, "O N P I $ M C P", "its bombings"},
    {72, nullptr, "N P C U", "its ships in production"},
    {99, nullptr, "Race D W S C R Turn", "its intelligence table"},
    {103, nullptr, "D W S C or Race D W S C R Turn", "its player status"},
    {104, nullptr, "N D A W S C", "your ship designs"},
    {106, nullptr, "O D R S M", "its incoming groups"},
    {107, "routing table", "N $ M C E", "its routing table"},
    {107, nullptr, "X Y R", "your planets"},
    {108, "your groups", "G # T D W S", "your groups"},
    {108, nullptr, "# N V A W S", "a race's groups"},
    {214, nullptr, "# N V A W", "a race's groups (read for its ship types)"},
};

std::string After(const StopPlace& place) {
  return place.after_line ? " after line " + std::to_string(*place.after_line) : "";
}

}  // namespace

std::string StopExplanation(const StopRun& stop, const StopPlace& place) {
  if (!stop.detail.empty()) return stop.detail;
  const std::string report = "The report " + place.report;
  switch (stop.code) {
    case 0:
      // The driver says what the folder holds; no map file was written.
      return place.map.empty() ? "" : "No map file was written.";
    case 1:
      return "Try 'turnconv --help'.";
    case 41:
      return report + " names a planet in the table" + After(place) +
             " that none of its planet tables lists: it may be cut short, or mixed with another "
             "turn's report.";
    case 100:
      return report + " has no complete text map (two lines of 72 '-' and a line after them) "
                      "up to its end at line " +
             std::to_string(place.lines) + ": it may be cut short.";
    case 103:
      if (!place.has_player_status)
        return report + " has no Player Status section: it may be cut short, or not a "
                        "Trevalor report.";
      break;
    case 201:
      return stop.allow_save
                 ? report + "'s planet tables would bring the game past 1000 planets; the "
                            "1000 planets so far are kept in " + place.map + "."
                 : "The map file " + place.map + " holds more than 1000 planets: it is "
                   "damaged or not this game's; it was left as it is.";
    default:
      break;
  }
  for (const MissingColumns& missing : kMissingColumns)
    if (missing.code == stop.code &&
        (missing.section == nullptr ||
         (stop.section != nullptr && std::string(stop.section) == missing.section)))
      return report + " has no column line (" + missing.columns + ") for " + missing.table +
             After(place) + ": it may be cut short.";
  return "";
}

bool StopSavesCatalogue(int code) { return code > 3; }

int StopExitStatus(int code) { return code == 1 ? 2 : 1; }

}  // namespace turnconv
