// Drive, shield and cargo columns of another race's group, rebuilt from
// what the source report shows of it (battles and other groups).
#ifndef TURNCONV_SECTIONS_GROUP_COLUMNS_H_
#define TURNCONV_SECTIONS_GROUP_COLUMNS_H_

#include <cstdint>
#include <span>
#include <string>

#include "sections/group_rows.h"
#include "text/line_buffer.h"
#include "text/real6.h"

namespace turnconv {

struct GroupColumns {
  Real6 drive;         // D = V / 20 * M
  Real6 shield;        // SH = S * cube root of M / 3.11
  Real6 cargo;         // Q, what the ship parts leave of M
  bool has_cargo;      // Q > 0
};

/// One part a ship's mass pays for: one unit, and for its guns half a unit
/// more for every gun past the first.
struct ShipPart {
  std::int32_t further_guns = 0;
};

/// PartsBalance step by step: every part taken away at 64 bits and the
/// balance stored.
Real6 StoredPartsBalance(Real6 mass, std::span<const ShipPart> parts);

/// What `parts` leave of `mass`, taken away one after the other with the
/// balance stored as a Real6 after every step, as the game's tables do:
/// the rule behind a group's cargo column and a rebuilt ship type's hold.
inline Real6 PartsBalance(Real6 mass, std::span<const ShipPart> parts) {
  // Most masses lie from 1 to 2^30 with parts of at most twice the mass.
  // Every step is then a whole multiple of the mass's last bit (2^-39 to
  // 2^-10) no larger than the mass: 40 bits hold it, so storing a step
  // changes nothing, and the parts (whole and half units below 2^33) are
  // summed and taken away at once, exactly, in a double. Reports hold a
  // group line by the ten thousand: this is inline.
  const double m = mass.ToDouble();
  double taken = 0.0;
  for (const ShipPart& part : parts) taken += 1.0 + 0.5 * static_cast<double>(part.further_guns);
  if (m >= 1.0 && m < 0x1p30 && taken <= 2.0 * m) return Real6::FromExactDouble(m - taken);
  return StoredPartsBalance(mass, parts);
}

/// The cargo columns: " 1.00 MAT " Q " " when Q > 0, else " 0 - 0 ".
void PutCargoColumns(const GroupColumns& columns, LineWriter* line);

/// Another race's group line as the battles and the other groups sections
/// both begin it: its number and type, drive, weapons, shield and cargo
/// columns rebuilt, and its ships (word 8). `line` is the line `row` was
/// read from.
void PutRebuiltGroup(const GroupRow& row, std::string_view line, LineWriter* out);

/// speed V, armament A (a whole number), shields S and mass M of one ship.
GroupColumns RebuildGroupColumns(Real6 speed, std::int32_t armament, Real6 shields, Real6 mass);

}  // namespace turnconv

#endif  // TURNCONV_SECTIONS_GROUP_COLUMNS_H_
