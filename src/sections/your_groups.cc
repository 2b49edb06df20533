#include "driver/run.h"
#include "sections/sections.h"

namespace turnconv {

void ConvertYourGroups(Run&) {}

}  // namespace turnconv
