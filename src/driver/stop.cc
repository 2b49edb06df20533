/*
 * Three independent lookups on a stop code give its console lines, whether the catalogue is saved
 * and the exit status, so a new code has to be considered in each.
 */
#include "driver/stop.h"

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

// Saving starts at 4: code 3 keeps the map file as it is, 4 and 201 save.
bool StopSavesCatalogue(int code) { return code > 3; }

int StopExitStatus(int code) { return code == 1 ? 2 : 1; }

}  // namespace turnconv
