// The race list from the intelligence table, and the target report's
// opening lines.
#include <string>

#include "sections/report_tables.h"
#include "sections/section_context.h"
#include "sections/sections.h"
#include "sections/target_header.h"
#include "text/numbers.h"
#include "text/words.h"

namespace turnconv {

namespace {

constexpr std::size_t kRaceNameLength = 20;
constexpr const char* kReportFor = " Report for Nebrix KOVA ";

}  // namespace

std::size_t ReadRaceList(const SectionContext& section, std::size_t start) {
  ReportReader report(section.source, start);
  section.races.names.clear();
  section.races.count = 1;
  std::string_view line;
  if (report.SeekKey("IntelligenceInformation", &line)) {
    if (!report.SeekKey(kRaceTable.key, &line)) StopWithoutColumns(kRaceTable);
    // Every line up to and including the table's closing empty line adds an
    // entry; the first one is taken even when it is that empty line.
    do {
      ++section.races.count;
      line = report.ReadLine();
      section.races.names.emplace_back(SplitWords(line)[1].substr(0, kRaceNameLength));
    } while (!line.empty());
  }
  return report.Position();
}

std::optional<ConvertedReportHeader> ReadConvertedReportHeader(std::string_view report) {
  // "\t<race> Report for Nebrix KOVA <game> Turn <turn> ...", as
  // ConvertReportHeader writes it.
  const std::string_view line = report.substr(0, report.find_first_of("\r\n"));
  if (line.empty() || line[0] != '\t') return std::nullopt;
  const std::size_t race_end = line.find(kReportFor);
  if (race_end == std::string_view::npos || race_end == 1) return std::nullopt;
  const WordList words = SplitWords(line.substr(race_end + std::string_view(kReportFor).size()));
  if (words[1].empty() || words[2] != "Turn") return std::nullopt;
  ConvertedReportHeader header;
  header.race = std::string(line.substr(1, race_end - 1));
  header.game = std::string(words[1]);
  // The turn as the source's header gives it: the low 16 bits.
  header.turn = static_cast<std::int16_t>(
      static_cast<std::uint16_t>(static_cast<std::uint32_t>(TextToInt(words[3])) & 0xFFFF));
  return header;
}

std::optional<std::string> ConvertedReportGame(std::string_view report) {
  if (auto header = ReadConvertedReportHeader(report)) return std::move(header->game);
  return std::nullopt;
}

std::size_t ConvertReportHeader(const SectionContext& section, std::size_t start) {
  section.progress.SayLine("Report's header");
  section.target.WriteLine("\t" + section.header.own_race_name + kReportFor + section.header.game_name +
                " Turn " + IntToText(section.header.turn_number) + " Dez comz adnaznachna");
  section.target.WriteLine("\t\tConverted from Nebrix Trevalor to Nebrix KOVA by turnconv");
  section.target.WriteLine("");
  section.target.WriteLine("\t\t\tSize: " + IntToText(section.catalogue.SpaceSize()) +
                "  Planets: " + IntToText(section.catalogue.PlanetCount()) +
                "  Players: " + IntToText(section.races.count));
  section.target.WriteLine("");
  return start;
}

}  // namespace turnconv
