#include "driver/run.h"
#include "sections/sections.h"

namespace turnconv {

void ConvertBroadcast(Run&) {}

}  // namespace turnconv
