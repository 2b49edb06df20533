#include "sections/group_columns.h"

#include "text/numbers.h"

namespace turnconv {

GroupColumns RebuildGroupColumns(Real6 speed, std::int32_t armament, Real6 shields,
                                 Real6 mass) {
  GroupColumns c;
  const long double v = speed.Value();
  const long double s = shields.Value();
  const long double m = mass.Value();
  c.drive = Real6::FromLongDouble(v / 20.0L * m);
  const Real6 root = RealRoot(mass, Real6::FromLongDouble(3.0L));
  c.shield = Real6::FromLongDouble(s * root.Value() / 3.11L);
  // Each step of the cargo balance is stored, as the game's tables do.
  long double q = m;
  if (v > 0.0L) q = Round6(q - 1.0L);
  if (s > 0.0L) q = Round6(q - 1.0L);
  if (armament > 0)
    q = Round6(q - 1.0L - static_cast<long double>(armament - 1) / 2.0L);
  q = Round6(q - 1.0L);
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
