/*
 * Runs one section and lets its step entry decide both its starting line and the line passed back.
 */
#include "sections/sections.h"

#include "sections/run.h"

namespace turnconv {

std::size_t RunSection(Run& run, const SectionStep& step, std::size_t left) {
  const std::size_t start = step.starts == StartsAt::kFirstLine ? 0 : left;
  const std::size_t leaves = step.convert(run.Context(), start);
  switch (step.leaves) {
    case Leaves::kRewound:
      return 0;
    case Leaves::kUnchanged:
      return left;
    // Only here does the converter's own result count.
    case Leaves::kAfterItsTable:
      break;
  }
  return leaves;
}

}  // namespace turnconv
