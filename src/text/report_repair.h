// Reports that an editor saved in another form than the game wrote them:
// with a byte-order mark, as UTF-16, or with every line end doubled by a
// second line-end conversion. Each form is undone exactly, so the report
// converts to the bytes the game's own file gives.
#ifndef TURNCONV_TEXT_REPORT_REPAIR_H_
#define TURNCONV_TEXT_REPORT_REPAIR_H_

#include <string>
#include <string_view>

namespace turnconv {

struct ReportRepair {
  enum class Outcome { kIntact, kRepaired, kRefused };
  Outcome outcome = Outcome::kIntact;
  /// For kRepaired: what was undone ("a byte-order mark", ...), joined by
  /// " and "; for kRefused: why the report cannot be read as it is.
  std::string what;
};

/// Looks at a report as read and, where it is in one of the forms above,
/// puts the game's own bytes into `repaired`. `repaired` is left alone for
/// an intact report and a refused one.
ReportRepair RepairReport(std::string_view report, std::string* repaired);

}  // namespace turnconv

#endif  // TURNCONV_TEXT_REPORT_REPAIR_H_
