// The race list from the intelligence table, and the target report's
// opening lines.
#include <string>

#include "sections/run.h"
#include "sections/sections.h"
#include "sections/target_header.h"
#include "text/numbers.h"
#include "text/words.h"

namespace turnconv {

namespace {

constexpr std::size_t kRaceNameLength = 20;
constexpr const char* kReportFor = " Report for Nebrix KOVA ";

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

std::optional<std::string> ConvertedReportGame(std::string_view report) {
  // "\t<race> Report for Nebrix KOVA <game> Turn <turn> ...", as
  // ConvertReportHeader writes it.
  const std::string_view line = report.substr(0, report.find_first_of("\r\n"));
  if (line.empty() || line[0] != '\t') return std::nullopt;
  const std::size_t race_end = line.find(kReportFor);
  if (race_end == std::string_view::npos || race_end == 1) return std::nullopt;
  const WordList words = SplitWords(line.substr(race_end + std::string_view(kReportFor).size()));
  if (words[1].empty() || words[2] != "Turn") return std::nullopt;
  return std::string(words[1]);
}

void ConvertReportHeader(Run& run) {
  run.SayLine("Report's header");
  run.WriteLine("\t" + run.own_race_name + kReportFor + run.game_name +
                " Turn " + IntToText(run.turn_number) + " Dez comz adnaznachna");
  run.WriteLine("\t\tConverted from Nebrix Trevalor to Nebrix KOVA by turnconv");
  run.WriteLine("");
  run.WriteLine("\t\t\tSize: " + IntToText(run.catalogue.SpaceSize()) +
                "  Planets: " + IntToText(run.catalogue.PlanetCount()) +
                "  Players: " + IntToText(run.race_count));
  run.WriteLine("");
}

}  // namespace turnconv
