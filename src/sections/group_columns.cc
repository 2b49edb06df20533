#include "sections/group_columns.h"

#include <cmath>
#include <limits>

#include "text/fast_reals.h"
#include "text/numbers.h"

namespace turnconv {

bool ExactPartsBalance(const Extended& mass, const Extended& units, std::int32_t armament,
                       Extended* balance) {
  // Every step is then a whole multiple of the mass's last bit (at most
  // 2^-10 for a mass below 2^30) no larger than the mass: 40 bits hold it,
  // so storing each step changes nothing and the steps are summed as they
  // are. Outside this the steps are rounded one by one.
  static constexpr Extended kLimit = Extended::Power2(30);
  static constexpr Extended kHalf = Extended::Power2(-1);
  if (!(mass >= 1 && mass < kLimit)) return false;
  Extended rest = mass - units;
  if (armament > 0) rest = (rest - 1) - Extended(armament - 1) * kHalf;
  if (rest < -mass) return false;
  *balance = rest;
  return true;
}

GroupColumns RebuildGroupColumns(Real6 speed, std::int32_t armament, Real6 shields,
                                 Real6 mass) {
  GroupColumns c;
  // Far from every rounding boundary, double precision gives the same bits.
  const Real6 three = Real6::FromParts(false, 130, std::uint64_t{3} << 38);  // 3.0
  Real6 quick_root;
  if (FastDriveValue(speed, mass, &c.drive) && FastRealRoot(mass, three, &quick_root) &&
      FastShieldValue(shields, quick_root, &c.shield) &&
      FastCargo(speed, armament, shields, mass, &c.cargo)) {
    c.has_cargo = !c.cargo.IsZero() && !c.cargo.IsNegative();
    return c;
  }
  const Extended v = speed.ToExtended();
  const Extended s = shields.ToExtended();
  const Extended m = mass.ToExtended();
  c.drive = Real6::FromExtended(v / 20 * m);
  const Real6 root = RealRoot(mass, three);
  // 3.11 as the nearest extended value: 311 / 100 is one rounding.
  static constexpr Extended kShieldDivisor = Extended(311) / 100;
  c.shield = Real6::FromExtended(s * root.ToExtended() / kShieldDivisor);
  // Each step of the cargo balance is stored, as the game's tables do.
  const Extended units = Extended(v > 0 ? 1 : 0) + Extended(s > 0 ? 1 : 0) + 1;
  Extended q;
  if (!ExactPartsBalance(m, units, armament, &q)) {
    q = m;
    if (v > 0) q = Round6(q - 1);
    if (s > 0) q = Round6(q - 1);
    if (armament > 0) q = Round6(q - 1 - Extended(armament - 1) / 2);
    q = Round6(q - 1);
  }
  c.cargo = Real6::FromExtended(q);
  c.has_cargo = q > 0;
  return c;
}

void PutCargoColumns(const GroupColumns& columns, LineBuffer* line) {
  if (!columns.has_cargo) {
    line->Put(" 0 - 0 ");
    return;
  }
  line->Put(" 1.00 MAT ");
  line->PutReal(columns.cargo);
  line->Put(' ');
}

void PutRebuiltGroup(const GroupRow& row, std::string_view line, LineBuffer* out) {
  const GroupColumns columns =
      RebuildGroupColumns(row.speed, row.armament, row.shields, row.mass);
  out->Put(row.Word(line, 1));
  out->Put(' ');
  out->Put(row.Word(line, 2));
  out->Put(' ');
  out->PutReal(columns.drive);
  out->Put(' ');
  out->Put(row.Word(line, 5));
  out->Put(' ');
  out->PutReal(columns.shield);
  PutCargoColumns(columns, out);
  out->Put(row.Word(line, 8));
}

}  // namespace turnconv
