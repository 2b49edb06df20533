// Bombings: the table of bombed planets, with planet numbers and the
// figures in the target's column order.
#include <string>
#include <string_view>

#include "sections/planet_lookups.h"
#include "sections/report_tables.h"
#include "sections/section_context.h"
#include "sections/sections.h"
#include "text/numbers.h"
#include "text/words.h"

namespace turnconv {
namespace {

/// Source columns O N P I $ M C P become W O # N P I P $ M C A; the source
/// has no W column, and A repeats I.
std::string BombingLine(int planet, const WordList& words) {
  std::string out = "Unidentyfied ";
  out += words[1];
  out += ' ';
  out += IntToText(planet);
  out += ' ';
  for (int k : {2, 3, 4, 8, 5, 6, 7, 4}) {
    out += words[k];
    out += " ";
  }
  out += "Wiped";
  return out;
}

}  // namespace

std::size_t ConvertBombings(const SectionContext& section, std::size_t start) {
  ReportReader report(section.source, start);
  std::string_view line;
  if (!report.SeekKey("Bombings", &line)) return report.Position();
  section.progress.Say("Bombings ");
  section.target.WriteLine("\t\tBombings");
  section.target.WriteLine("");
  if (!report.SeekKey(kBombingTable.key, &line)) StopWithoutColumns(kBombingTable);
  section.target.WriteLine("W O # N P I P $ M C A");
  line = report.ReadLine();
  // An empty line right after the column titles is an empty table: it names
  // no planet, and looking up the empty name would either stop the run or
  // pick some planet this report does not show.
  while (!line.empty()) {
    const WordList words = SplitWords(line);
    const int planet = PlanetNamed(section.catalogue, words[2]);
    section.target.WriteLine(BombingLine(planet, words));
    line = report.ReadLine();
    section.progress.Say(".");
  }
  section.target.WriteLine("");
  section.progress.SayLine();
  return report.Position();
}

}  // namespace turnconv
