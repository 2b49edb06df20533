#include "driver/run.h"
#include "sections/sections.h"

namespace turnconv {

void ConvertPlanets(Run&) {}

}  // namespace turnconv
