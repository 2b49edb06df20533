#include "driver/run.h"
#include "sections/sections.h"

namespace turnconv {

void ConvertOtherGroups(Run&) {}

}  // namespace turnconv
