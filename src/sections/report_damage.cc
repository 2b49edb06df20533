#include "sections/report_damage.h"

namespace turnconv {

std::optional<ReportDamage> FindReportDamage(std::string_view) { return std::nullopt; }

}  // namespace turnconv
