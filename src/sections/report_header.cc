#include "driver/run.h"
#include "sections/sections.h"

namespace turnconv {

void ReadRaceList(Run&) {}

void ConvertReportHeader(Run&) {}

}  // namespace turnconv
