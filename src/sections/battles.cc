#include "driver/run.h"
#include "sections/sections.h"

namespace turnconv {

void ConvertBattles(Run&) {}

}  // namespace turnconv
