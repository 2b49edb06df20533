#include "driver/run.h"
#include "sections/sections.h"

namespace turnconv {

void ConvertIncomingGroups(Run&) {}

}  // namespace turnconv
