#include "driver/run.h"
#include "sections/sections.h"

namespace turnconv {

void ConvertShipsInProduction(Run&) {}

}  // namespace turnconv
