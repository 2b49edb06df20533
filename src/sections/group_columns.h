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

/// What `parts` leave of `mass`, taken away one after the other with the
/// balance stored as a Real6 after every step, as the game's tables do:
/// the rule behind a group's cargo column and a rebuilt ship type's hold.
Real6 PartsBalance(Real6 mass, std::span<const ShipPart> parts);

/// The cargo columns: " 1.00 MAT " Q " " when Q > 0, else " 0 - 0 ".
void PutCargoColumns(const GroupColumns& columns, LineBuffer* line);

/// Another race's group line as the battles and the other groups sections
/// both begin it: its number and type, drive, weapons, shield and cargo
/// columns rebuilt, and its ships (word 8). `line` is the line `row` was
/// read from.
void PutRebuiltGroup(const GroupRow& row, std::string_view line, LineBuffer* out);

/// speed V, armament A (a whole number), shields S and mass M of one ship.
GroupColumns RebuildGroupColumns(Real6 speed, std::int32_t armament, Real6 shields, Real6 mass);

}  // namespace turnconv

#endif  // TURNCONV_SECTIONS_GROUP_COLUMNS_H_
