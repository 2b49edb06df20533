// Ship types: the player's own designs with their mass column, then the
// ship types of every other race, rebuilt from that race's group tables.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "sections/group_columns.h"
#include "sections/group_rows.h"
#include "sections/report_tables.h"
#include "sections/section_context.h"
#include "sections/sections.h"
#include "text/line_buffer.h"
#include "text/numbers.h"
#include "text/two_decimals.h"
#include "text/words.h"

namespace turnconv {
namespace {

/// M of an own design line: D + W + S + C, plus half a gun's weight for
/// every gun past the first.
Real6 DesignMass(const WordList& words) {
  const Extended drive = TextToReal(words[2]).ToExtended();
  const Extended guns = TextToInt(words[3]);
  const Extended weapons = TextToReal(words[4]).ToExtended();
  const Extended shields = TextToReal(words[5]).ToExtended();
  const Extended cargo = TextToReal(words[6]).ToExtended();
  const Extended parts = drive + weapons + shields + cargo;
  const Extended extra_guns = (weapons / 2) * (guns - 1);
  return Real6::FromExtended(parts + extra_guns);
}

/// Converts the design tables from the current position on.
void ConvertOwnDesigns(const SectionContext& section, ReportReader& report) {
  section.progress.Say("Your ship types ");
  std::string_view line;
  while (report.SeekTail("Ship Designs", false, &line)) {
    section.target.WriteLine("\t\tYour Ship Types");
    if (!report.SeekKey(kDesignTable.key, &line)) StopWithoutColumns(kDesignTable);
    section.target.WriteLine("");
    section.target.WriteLine(std::string(line) + " M");
    line = report.ReadLine();
    do {
      const WordList words = SplitWords(line);
      section.target.WriteLine(std::string(line) + " " + TwoDecimalText(DesignMass(words)));
      line = report.ReadLine();
      section.progress.Say(".");
    } while (!line.empty());
    section.target.WriteLine("");
  }
  section.progress.SayLine();
}

/// The columns N to C of a rebuilt ship type and the blank before M.
void PutPartColumns(const GroupRow& row, std::string_view source_line, bool has_drive,
                    bool has_guns, bool has_shields, bool has_cargo, LineWriter* line) {
  const auto part = [line](bool shown) {
    if (shown)
      line->Put(" 1.00");
    else
      line->Put(" 0");
  };
  line->Put(row.Word(source_line, group_word::kType));
  part(has_drive);
  line->Put(' ');
  line->Put(row.Word(source_line, group_word::kArmament));
  part(has_guns);
  part(has_shields);
  part(has_cargo);
  line->Put(' ');
}


/// The rows of one group table, read before they are converted.
class ShipTypeRows : public RowConverter {
 public:
  ShipTypeRows(const GroupRows& rows, std::size_t first_line) : rows_(rows), first_(first_line) {}
  void Convert(std::size_t row, std::string_view source_line, LineWriter* line) const override;

 private:
  const GroupRows& rows_;
  std::size_t first_;
};

/// The ship-type line rebuilt from one group line of another race: a part
/// shown in the group counts 1.00, and whatever mass the parts leave over
/// is taken for a cargo hold.
void PutShipType(const GroupRow& row, std::string_view source_line, LineWriter* line) {
  const Real6 mass_read = row.mass();
  const bool has_drive = row.speed().IsPositive();
  const std::int32_t guns = row.armament();
  const bool has_shields = row.shields().IsPositive();
  // Drive, guns and shields, in the order the hold's balance takes them.
  ShipPart parts[3];
  std::size_t n = 0;
  if (has_drive) parts[n++] = {};
  if (guns > 0) parts[n++] = {guns - 1};
  if (has_shields) parts[n++] = {};
  const bool has_cargo = PartsBalance(mass_read, std::span(parts, n)).IsPositive();
  // The type's mass is stored after every step as well, but it only ever
  // holds whole and half units below 2^31, which a Real6 holds exactly.
  const int whole = (has_drive ? 1 : 0) + (has_shields ? 1 : 0) + (has_cargo ? 1 : 0);
  const std::uint64_t gun_halves = guns > 0 ? static_cast<std::uint64_t>(guns) + 1 : 0;
  PutPartColumns(row, source_line, has_drive, guns > 0, has_shields, has_cargo, line);
  line->PutReal(Real6::FromHalfUnits(2 * static_cast<std::uint64_t>(whole) + gun_halves));
}

void ShipTypeRows::Convert(std::size_t row, std::string_view source_line,
                           LineWriter* line) const {
  PutShipType(rows_.At(first_ + row), source_line, line);
}

/// All group tables of one race, in report order, under one heading.
void ConvertRaceShipTypes(const SectionContext& section, ReportReader& report,
                          const std::string& race) {
  const std::string heading = race + " Groups";
  bool any_table = false;
  std::string_view line;
  while (report.SeekTail(heading, false, &line)) {
    if (!any_table) {
      section.target.WriteLine("\t\t" + race + " Ship Types");
      section.target.WriteLine("");
      section.target.WriteLine("N D A W S C M");
      section.progress.Say(race + " Ship Types ");
      any_table = true;
    }
    if (!report.SeekKey(kShipTypeGroupTable.key, &line)) StopWithoutColumns(kShipTypeGroupTable);
    // Kept for the other groups section, which converts the same lines.
    const std::size_t first = report.Position();
    section.group_rows.Read(section.source, first, report.RowsAhead());
    ConvertRows(section, report, ShipTypeRows(section.group_rows, first), '.');
  }
  if (any_table) {
    section.target.WriteLine("");
    section.progress.SayLine();
  }
}

}  // namespace

std::size_t ConvertShipTypes(const SectionContext& section, std::size_t start) {
  ReportReader report(section.source, start);
  ConvertOwnDesigns(section, report);
  // The closing empty entry of the race list names no race; as a heading
  // key it would take every line that ends in " Groups".
  for (const std::string& race : section.races.names)
    if (!race.empty()) ConvertRaceShipTypes(section, report, race);
  report.Rewind();
  return report.Position();
}

}  // namespace turnconv
