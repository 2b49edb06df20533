/*
 * Overwrites the number at the very start of a map file with the encoding of a new galaxy size and
 * keeps the rest byte for byte. SetGalaxySize runs Mend and turns what it throws into a console
 * line and an exit status. Mend checks the arguments, then locks the game, reads and vets the map,
 * patches a copy and saves it through GameFiles. Every Refusal here is thrown before that save, so
 * its text can end with kNothingWritten.
 */
#include "driver/galaxy_size.h"

#include <cerrno>
#include <optional>

#include "base/stop.h"
#include "catalogue/game_file_names.h"
#include "catalogue/catalogue.h"
#include "driver/game_files.h"
#include "sections/run.h"
#include "sections/target_header.h"
#include "text/numbers.h"

namespace turnconv {

namespace {

constexpr const char* kNothingWritten = " Nothing was written.";

// The map's bytes, refused when they are no map file of a game.
std::string ReadMapToMend(GameFiles& game, const std::string& map_name) {
  std::optional<std::string> bytes;
  try {
    bytes = game.ReadMap();
  } catch (const IoError& error) {
    // ReadMap gives EFBIG for a file longer than the largest possible map, without returning its
    // bytes. Other read errors go on with the map's name added and their error number kept.
    if (error.error_number() == EFBIG)
      throw Refusal("The file " + map_name + " is larger than a map of " +
                    std::to_string(PlanetCatalogue::kMaxPlanets) +
                    " planets can be: it is damaged or no map file; it was left as it is." +
                    kNothingWritten);
    throw IoError("cannot read the map file " + map_name, error.error_number());
  }
  // Mend looked at the file before it held the lock, so the map can still be gone by now.
  if (!bytes) throw Refusal("There is no map file " + map_name + "." + kNothingWritten);
  ReportHeader header;
  // Tested before the map is loaded, so that a report is named as one instead of being refused for
  // its galaxy size.
  if (ConvertedReportGame(*bytes) || ReadReportHeader(*bytes, &header))
    throw Refusal("The file " + map_name + " is a report, not a map file." + kNothingWritten);
  PlanetCatalogue catalogue;
  if (catalogue.LoadMap(*bytes) != PlanetCatalogue::MapLoad::kLoaded ||
      catalogue.SpaceSize() < 1)
    throw Refusal("The file " + map_name + " is no map file: its first " +
                  std::to_string(PlanetCatalogue::kRecordSize) +
                  " bytes hold no galaxy size from 1 to 32767." + kNothingWritten);
  return std::move(*bytes);
}

void Mend(const std::string& size_text, const std::string& map_name, bool quiet,
          Workspace& workspace, Output& console, const ConversionOptions& options, int* status) {
  const long size = GalaxySizeOfReply(size_text);
  if (size < 1)
    throw Refusal("The galaxy size must be a whole number from 1 to 32767, not \"" + size_text +
                  "\"." + kNothingWritten);
  const std::optional<std::string> game_name = GameOfMapFileName(map_name);
  if (!game_name)
    throw Refusal("Give the game's map file, <gamename>.map, after the size: " + map_name +
                  " is none." + kNothingWritten);
  switch (workspace.Kind(map_name)) {
    case FileKind::kMissing:
      throw Refusal("There is no map file " + map_name + "." + kNothingWritten);
    case FileKind::kDirectory:
      throw Refusal(map_name + " is a folder, not a map file." + kNothingWritten);
    case FileKind::kSpecial:
      throw Refusal("The map file " + map_name +
                    " is no regular file but a FIFO, a device or a socket." + kNothingWritten);
    case FileKind::kRegular:
      break;
  }
  GameFiles game(workspace, *game_name, map_name);
  // Must come before Lock, which may already write a waiting line to the console.
  if (ConsoleIsAGameFile(game, console, options)) {
    *status = 1;
    return;
  }
  // Held until `game` goes out of scope, so no other run that takes the lock can change the map
  // between the read and the save. ReadMap also needs the lock file's note, which Lock fetches, to
  // decide whether the backup is kept.
  game.Lock(console, quiet);
  const std::string before = ReadMapToMend(game, map_name);
  PlanetCatalogue old_map;
  (void)old_map.LoadMap(before);
  // The galaxy record's first real, as a first run writes it for this size.
  PlanetCatalogue started;
  started.StartSurvey(static_cast<std::int16_t>(size));
  std::string after = before;
  const Real6::Bytes real = started.GalaxyRecord().x.bytes();
  // Going from size 100 to 200 replaces just these leading bytes: the length and the planet
  // records stay the same.
  for (std::size_t i = 0; i < real.size(); ++i) after[i] = static_cast<char>(real[i]);
  const std::string planets = std::to_string(old_map.PlanetCount());
  if (after == before) {
    if (!quiet)
      SayLine(console, "The galaxy size of " + map_name + " is " + std::to_string(size) +
                           " already; it was left as it is.");
    return;
  }
  game.SaveMap(after);
  if (!quiet)
    SayLine(console, "The galaxy size of " + map_name + " is now " + std::to_string(size) +
                         " (it was " + IntToText(old_map.SpaceSize()) + "); its " + planets +
                         " planets keep their numbers, and " + game.backup() +
                         " holds the map as it was.");
}

}  // namespace

int SetGalaxySize(const std::string& size_text, const std::string& map_name, bool quiet,
                  Workspace& workspace, Output& console, const ConversionOptions& options) {
  int status = 0;
  try {
    Mend(size_text, map_name, quiet, workspace, console, options, &status);
  } catch (const Refusal& refusal) {
    SayLine(console, refusal.message());
    status = 1;
  } catch (const IoError& error) {
    SayIoError(console, error);
    status = 1;
  }
  // Flushed apart from the work above: a failure here gives 1 even when the map has already been
  // replaced.
  try {
    console.Flush();
  } catch (const IoError&) {
    return 1;
  }
  return status;
}

}  // namespace turnconv
