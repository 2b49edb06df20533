// Building and merging the catalogue from the report's planet tables.
#include <string>

#include "base/stop.h"
#include "sections/planet_lookups.h"
#include "sections/report_tables.h"
#include "sections/run.h"
#include "text/numbers.h"
#include "text/words.h"

namespace turnconv {

namespace {

// Walks every table whose heading's word 2 is "Worlds", from line `from`
// on, and hands each planet line's words to `planet`.
template <typename PlanetLine>
void ScanPlanetTables(const SourceReport& report, std::size_t from, PlanetLine planet) {
  ReportReader source(report, from);
  while (true) {
    // A heading.
    bool own = false;
    while (true) {
      // Only a line that holds the word can be a heading; the lines before
      // it are passed over unread.
      if (source.AtEndOfReport() || !source.SkipToText("Worlds")) return;
      const std::string_view text = source.ReadLine();
      const WordList heading = SplitWords(text);
      if (heading[2] == "Worlds") {
        own = heading[1] == "Your";
        break;
      }
    }
    // Its lines, up to the first empty line after a planet line.
    bool any_planet = false;
    while (true) {
      if (source.AtEndOfReport()) return;
      const std::string_view raw = source.ReadLine();
      if (raw.empty()) {
        if (any_planet) break;
        continue;
      }
      std::string blanked;
      std::string_view line = raw;
      if (own) {
        blanked.assign(raw);
        for (std::size_t i = 0; i < kOwnPlanetTable.mark_width && i < blanked.size(); ++i)
          blanked[i] = ' ';
        line = blanked;
      }
      const WordList words = SplitWords(line);
      if (!IsPlanetLine(words)) continue;
      any_planet = true;
      planet(words);
    }
  }
}

// A reply to the galaxy-size prompt, read as every integer of a report is
// ("300", "$12C"), once its line end and any blanks after it are gone.
// Gives false for anything else.
bool ParseGalaxySize(std::string_view reply, std::int32_t* value) {
  while (!reply.empty() && (reply.back() == ' ' || reply.back() == '\r'))
    reply.remove_suffix(1);
  return ReadInt(reply, value);
}

}  // namespace

long GalaxySizeOfReply(const std::string& reply) {
  std::int32_t size = 0;
  if (!ParseGalaxySize(reply, &size)) return -1;
  if (size == 0 || (size >= 1 && size <= 32767)) return size;
  return -1;
}

void SurveyPlanets(Run& run) {
  run.progress.SayLine("Getting planet positions");
  std::int32_t size = 0;
  while (true) {
    run.Prompt("Please specify galaxy size (if you aren't sure type 0 now):");
    std::string reply;
    if (!run.ReadConsoleLine(&reply)) FatalStop(StopCode::kGalaxySizeUnknown);
    size = static_cast<std::int32_t>(GalaxySizeOfReply(reply));
    if (size == 0) FatalStop(StopCode::kGalaxySizeUnknown);
    if (size > 0) break;
    run.Prompt("Type the galaxy size as a whole number from 1 to 32767, or 0 if you are not "
               "sure.\r\n");
  }
  run.catalogue.StartSurvey(static_cast<std::int16_t>(size));
  ScanPlanetTables(run.source, run.header.next_line, [&run](const WordList& w) {
    NewPlanet(run.catalogue, TextToReal(w[2]), TextToReal(w[3]), w[1]);
  });
}

void LoadPlanets(Run& run, std::string_view map_bytes) {
  // A map with more planets than a game can have is left as it is.
  if (run.catalogue.LoadMap(map_bytes) == PlanetCatalogue::MapLoad::kTooManyPlanets)
    FatalStop(StopCode::kMapTooLarge);
  ScanPlanetTables(run.source, run.header.next_line, [&run](const WordList& w) {
    const int n = PlanetAt(run.catalogue, TextToReal(w[2]), TextToReal(w[3]),
                                                TextToReal(w[4]), TextToReal(w[5]));
    run.catalogue.SetName(n, w[1]);
  });
}

}  // namespace turnconv
