#include "driver/run.h"
#include "sections/sections.h"

namespace turnconv {

void ConvertShipTypes(Run&) {}

}  // namespace turnconv
