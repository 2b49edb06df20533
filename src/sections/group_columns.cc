/*
 * Rebuilds a group's drive, shield and cargo from its speed, armament, shields and mass, and
 * writes them into an output line. PutRebuiltGroup passes the row's numbers to RebuildGroupColumns
 * and copies the other words unchanged from the source line. No state is kept between calls.
 */
#include "sections/group_columns.h"

#include "sections/report_tables.h"
#include "text/fast_reals.h"
#include "text/numbers.h"

namespace turnconv {

Real6 StoredPartsBalance(Real6 mass, std::span<const ShipPart> parts) {
  Extended rest = mass.ToExtended();
  // Each balance is rounded before the next part is taken, so the order of the parts can matter.
  for (const ShipPart& part : parts)
    rest = Round6((rest - 1) - Extended(part.further_guns) / 2);
  return Real6::FromExtended(rest);
}

GroupColumns RebuildGroupColumns(Real6 speed, std::int32_t armament, Real6 shields,
                                 Real6 mass) {
  GroupColumns c;
  // Far from every rounding boundary, double precision gives the same bits.
  const Real6 three = Real6::FromParts(false, 130, std::uint64_t{3} << 38);  // 3.0
  Real6 quick_root;
  // All three steps must succeed; otherwise both columns are computed anew below, replacing a
  // drive already stored.
  if (!(FastDriveValue(speed, mass, &c.drive) && FastRealRoot(mass, three, &quick_root) &&
        FastShieldValue(shields, quick_root, &c.shield))) {
    const Extended v = speed.ToExtended();
    const Extended s = shields.ToExtended();
    c.drive = Real6::FromExtended(v / 20 * mass.ToExtended());
    const Real6 root = RealRoot(mass, three);
    // 3.11 as the nearest extended value: 311 / 100 is one rounding.
    static constexpr Extended kShieldDivisor = Extended(311) / 100;
    c.shield = Real6::FromExtended(s * root.ToExtended() / kShieldDivisor);
  }
  // Drive, shields and guns, then the hold's own unit.
  ShipPart parts[4];
  std::size_t n = 0;
  if (speed.IsPositive()) parts[n++] = {};
  if (shields.IsPositive()) parts[n++] = {};
  // Three guns give two further guns, a part of 1 + 2 / 2 = 2 units. With drive, shields and hold
  // at one each, mass 10 leaves 5 for cargo.
  if (armament > 0) parts[n++] = {armament - 1};
  parts[n++] = {};
  c.cargo = PartsBalance(mass, std::span(parts, n));
  c.has_cargo = c.cargo.IsPositive();
  return c;
}

void PutCargoColumns(const GroupColumns& columns, LineWriter* line) {
  if (!columns.has_cargo) {
    line->Put(" 0 - 0 ");
    return;
  }
  line->Put(" 1.00 MAT ");
  line->PutReal(columns.cargo);
  line->Put(' ');
}

void PutRebuiltGroup(const GroupRow& row, std::string_view line, LineWriter* out) {
  const GroupColumns columns =
      RebuildGroupColumns(row.speed(), row.armament(), row.shields(), row.mass());
  out->Put(row.Word(line, group_word::kNumber));
  out->Put(' ');
  out->Put(row.Word(line, group_word::kType));
  out->Put(' ');
  out->PutReal(columns.drive);
  out->Put(' ');
  out->Put(row.Word(line, group_word::kWeapons));
  out->Put(' ');
  out->PutReal(columns.shield);
  // The cargo text brings its own blanks at both ends.
  PutCargoColumns(columns, out);
  out->Put(row.Word(line, group_word::kShips));
}

}  // namespace turnconv
