// Drive, shield and cargo columns of another race's group, rebuilt from
// what the source report shows of it (battles and other groups).
#ifndef TURNCONV_SECTIONS_GROUP_COLUMNS_H_
#define TURNCONV_SECTIONS_GROUP_COLUMNS_H_

#include <cstdint>
#include <string>

#include "sections/group_rows.h"
#include "text/extended.h"
#include "text/line_buffer.h"
#include "text/real6.h"

namespace turnconv {

struct GroupColumns {
  Real6 drive;         // D = V / 20 * M
  Real6 shield;        // SH = S * cube root of M / 3.11
  Real6 cargo;         // Q, what the ship parts leave of M
  bool has_cargo;      // Q > 0
};

/// What a ship's parts leave of its mass when `units` whole parts and, for
/// an armament above 0, one gun plus half a unit for every further gun are
/// taken away one after the other, each step stored as a Real6. Gives
/// false when the steps must be rounded one by one (only masses from 1 to
/// 2^30 whose balance stays above minus the mass are worked out here).
bool ExactPartsBalance(const Extended& mass, const Extended& units, std::int32_t armament,
                       Extended* balance);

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
