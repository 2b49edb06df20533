#include "driver/run.h"
#include "sections/sections.h"

namespace turnconv {

void ConvertPlayerStatus(Run&) {}

}  // namespace turnconv
