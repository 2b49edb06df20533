#include "driver/run.h"
#include "sections/sections.h"

namespace turnconv {

void ConvertRoutingTable(Run&) {}

}  // namespace turnconv
