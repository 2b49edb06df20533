#include "sections/group_columns.h"

#include <cmath>
#include <limits>

#include "text/fast_reals.h"
#include "text/numbers.h"

namespace turnconv {

long double ExactPartsBalance(long double mass, long double units, std::int32_t armament) {
  // Every step is then a whole multiple of the mass's last bit (at most
  // 2^-10 for a mass below 2^30) no larger than the mass: 40 bits hold it,
  // so storing each step changes nothing and the steps are summed as they
  // are. Outside this the steps are rounded one by one.
  if (!(mass >= 1.0L && mass < 0x1p30L)) return std::numeric_limits<long double>::quiet_NaN();
  long double balance = mass - units;
  if (armament > 0) balance = (balance - 1.0L) - static_cast<long double>(armament - 1) * 0.5L;
  if (balance < -mass) return std::numeric_limits<long double>::quiet_NaN();
  return balance;
}

GroupColumns RebuildGroupColumns(Real6 speed, std::int32_t armament, Real6 shields,
                                 Real6 mass) {
  GroupColumns c;
  // Far from every rounding boundary, double precision gives the same bits.
  const Real6 three = Real6::FromParts(false, 130, std::uint64_t{3} << 38);
  Real6 quick_root;
  if (FastDriveValue(speed, mass, &c.drive) && FastRealRoot(mass, three, &quick_root) &&
      FastShieldValue(shields, quick_root, &c.shield) &&
      FastCargo(speed, armament, shields, mass, &c.cargo)) {
    c.has_cargo = !c.cargo.IsZero() && !c.cargo.IsNegative();
    return c;
  }
  const long double v = speed.Value();
  const long double s = shields.Value();
  const long double m = mass.Value();
  c.drive = Real6::FromLongDouble(v / 20.0L * m);
  const Real6 root = RealRoot(mass, Real6::FromLongDouble(3.0L));
  c.shield = Real6::FromLongDouble(s * root.Value() / 3.11L);
  // Each step of the cargo balance is stored, as the game's tables do.
  const long double units = (v > 0.0L ? 1.0L : 0.0L) + (s > 0.0L ? 1.0L : 0.0L) + 1.0L;
  long double q = ExactPartsBalance(m, units, armament);
  if (std::isnan(q)) {
    q = m;
    if (v > 0.0L) q = Round6(q - 1.0L);
    if (s > 0.0L) q = Round6(q - 1.0L);
    if (armament > 0)
      q = Round6(q - 1.0L - static_cast<long double>(armament - 1) / 2.0L);
    q = Round6(q - 1.0L);
  }
  c.cargo = Real6::FromLongDouble(q);
  c.has_cargo = q > 0.0L;
  return c;
}

void AppendCargoColumns(const GroupColumns& columns, std::string* out) {
  if (!columns.has_cargo) {
    *out += " 0 - 0 ";
    return;
  }
  *out += " 1.00 MAT ";
  AppendRealText(columns.cargo, out);
  *out += ' ';
}

}  // namespace turnconv
