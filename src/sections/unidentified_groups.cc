// Unidentified groups: the source report shows them only as "-" on its
// text map. Every such map cell is listed by the position of its centre,
// moved into the target's frame.
#include <array>
#include <string>
#include <string_view>

#include "base/stop.h"
#include "sections/report_tables.h"
#include "sections/section_context.h"
#include "sections/sections.h"
#include "text/numbers.h"
#include "text/real6.h"
#include "text/two_decimals.h"
#include "text/words.h"

namespace turnconv {
namespace {

constexpr int kMapRows = 45;

/// The corner words end in a comma ("100.00,").
std::string_view WithoutLastCharacter(std::string_view word) {
  return word.empty() ? word : word.substr(0, word.size() - 1);
}

/// The display column after a tab at `column`: the next of the stops
/// 1, 9, ..., 73; from column 65 on always 73.
int NextTabStop(int column) {
  static constexpr std::array<int, 10> kTabStops = {1, 9, 17, 25, 33, 41, 49, 57, 65, 73};
  std::size_t last = 0;
  for (std::size_t i = 0; i < 9; ++i)
    if (kTabStops[i] <= column) last = i;
  return kTabStops[last + 1];
}

/// The map's corners in source coordinates: top right (xa, ya), bottom
/// left (xb, yb).
struct MapGeometry {
  Extended xa, ya, xb, yb;
  Extended width, height;
};

MapGeometry ReadMapGeometry(ReportReader& report) {
  report.Rewind();
  std::string_view corner_above = report.ReadLine();
  std::string_view line = corner_above;
  do {
    corner_above = line;
    line = report.ReadLine();
  } while (!IsMapFrameLine(line) && !report.AtEndOfReport());
  if (report.AtEndOfReport()) FatalStop(StopCode::kNoTextMap);

  MapGeometry g;
  const WordList above = SplitWords(corner_above);
  g.xa = TextToReal(WithoutLastCharacter(above[3])).ToExtended();
  g.ya = TextToReal(above[4]).ToExtended();

  do {
    line = report.ReadLine();
  } while (!IsMapFrameLine(line) && !report.AtEndOfReport());
  const std::string_view corner_below = report.ReadLine();
  if (report.AtEndOfReport()) FatalStop(StopCode::kNoTextMap);

  const WordList below = SplitWords(corner_below);
  g.xb = TextToReal(WithoutLastCharacter(below[1])).ToExtended();
  g.yb = TextToReal(below[2]).ToExtended();
  g.width = Round6(g.xa - g.xb);
  g.height = Round6(g.ya - g.yb);
  return g;
}

/// Target x of the centre of map column `col`. Each step is kept as a
/// 6-byte real before the next one, as the game's own tables are computed.
Extended CellX(const MapGeometry& g, int col, int half_size) {
  Extended x = Round6(g.width / 72 * col - g.width / 72 / 2);
  x = Round6(x + g.xb);
  return Round6(x + half_size);
}

/// Target y of the centre of map row `row`; the target's y grows downwards.
Extended CellY(const MapGeometry& g, int row, int half_size) {
  Extended y = Round6(g.height / 45 * row - g.height / 45 / 2);
  y = Round6(g.ya - y);
  y = Round6(Extended() - y);
  return Round6(y + half_size);
}

}  // namespace

std::size_t ConvertUnidentifiedGroups(const SectionContext& section, std::size_t start) {
  ReportReader report(section.source, start);
  // The corners are needed before any row can be placed, and a report
  // without a complete map cannot be converted.
  const MapGeometry geometry = ReadMapGeometry(report);

  report.Rewind();
  while (!IsMapFrameLine(report.ReadLine()) && !report.AtEndOfReport()) {
  }
  bool heading_written = false;
  for (int row = 1; row <= kMapRows; ++row) {
    const std::string_view line = report.ReadLine();
    int col = 1;
    for (const char c : line) {
      if (c == '-') {
        if (!heading_written) {
          section.progress.Say("Unidentified Groups ");
          section.target.WriteLine("\t\tUnidentified Groups");
          section.target.WriteLine("");
          section.target.WriteLine("   X   Y");
          heading_written = true;
        }
        const Real6 x = Real6::FromExtended(CellX(geometry, col, HalfGalaxy(section.catalogue)));
        const Real6 y = Real6::FromExtended(CellY(geometry, row, HalfGalaxy(section.catalogue)));
        section.target.WriteLine(TwoDecimalText(x) + " " + TwoDecimalText(y));
        section.progress.Say(".");
      }
      col = c == '\t' ? NextTabStop(col) : col + 1;
    }
  }
  if (heading_written) section.progress.SayLine();
  return report.Position();
}

}  // namespace turnconv
