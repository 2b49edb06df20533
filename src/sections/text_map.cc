#include "driver/run.h"
#include "sections/sections.h"

namespace turnconv {

void WriteTextMap(Run&) {}

}  // namespace turnconv
