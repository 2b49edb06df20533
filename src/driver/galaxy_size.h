// Mending a game's map file whose galaxy size was typed wrong, keeping
// every planet number.
#ifndef TURNCONV_DRIVER_GALAXY_SIZE_H_
#define TURNCONV_DRIVER_GALAXY_SIZE_H_

#include <string>

#include "base/output.h"
#include "driver/convert.h"
#include "driver/workspace.h"

namespace turnconv {

/// `turnconv --galaxy-size <size> <gamename>.map`: sets the galaxy size in
/// the map's first record and keeps every other byte of the map, which is
/// replaced as a conversion replaces it (under the game's lock, the old map
/// kept as the backup). Refuses a size that is no whole number from 1 to
/// 32767 and a file that is no map. Says the old size and the new unless
/// `quiet`; gives the exit status.
int SetGalaxySize(const std::string& size_text, const std::string& map_name, bool quiet,
                  Workspace& workspace, Output& console, const ConversionOptions& options);

}  // namespace turnconv

#endif  // TURNCONV_DRIVER_GALAXY_SIZE_H_
