// The race list from the intelligence table, and the target report's
// opening lines.
#include <string>

#include "driver/run.h"
#include "sections/sections.h"
#include "text/numbers.h"
#include "text/words.h"

namespace turnconv {

namespace {

constexpr std::size_t kRaceNameLength = 20;

}  // namespace

void ReadRaceList(Run& run) {
  run.race_list.clear();
  run.race_count = 1;
  std::string_view line;
  if (run.source.SeekKey("IntelligenceInformation", &line)) {
    if (!run.source.SeekKey("RaceDWSCRTurn", &line)) FatalStop(99);
    // Every line up to and including the table's closing empty line adds an
    // entry; the first one is taken even when it is that empty line.
    do {
      ++run.race_count;
      line = run.source.ReadLine();
      run.race_list.emplace_back(SplitWords(line)[1].substr(0, kRaceNameLength));
    } while (!line.empty());
  }
  run.half_size = static_cast<std::int16_t>(
      (Extended(run.catalogue.SpaceSize()) / 2).ToInt64());
}

void ConvertReportHeader(Run& run) {
  run.SayLine("Report's header");
  run.WriteLine("\t" + run.own_race_name + " Report for Nebrix KOVA " + run.game_name +
                " Turn " + IntToText(run.turn_number) + " Dez comz adnaznachna");
  run.WriteLine("\t\tConverted from Nebrix Trevalor to Nebrix KOVA by turnconv");
  run.WriteLine("");
  run.WriteLine("\t\t\tSize: " + IntToText(run.catalogue.SpaceSize()) +
                "  Planets: " + IntToText(run.catalogue.PlanetCount()) +
                "  Players: " + IntToText(run.race_count));
  run.WriteLine("");
}

}  // namespace turnconv
