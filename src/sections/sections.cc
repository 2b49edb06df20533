/*
 * Runs one section from its declared read position.
 */
#include "sections/sections.h"

#include "sections/run.h"

namespace turnconv {

void RunSection(Run& run, const SectionStep& step) {
  // Any other start keeps the position the previous section left.
  if (step.starts == StartsAt::kFirstLine) run.source.Rewind();
  step.convert(run.Context());
}

}  // namespace turnconv
