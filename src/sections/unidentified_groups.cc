#include "driver/run.h"
#include "sections/sections.h"

namespace turnconv {

void ConvertUnidentifiedGroups(Run&) {}

}  // namespace turnconv
