#include "driver/run.h"
#include "sections/sections.h"

namespace turnconv {

void ConvertBombings(Run&) {}

}  // namespace turnconv
