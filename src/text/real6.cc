/*
 * Settles what the inline rounding leaves over: zero and NaN become 0, infinities saturate, the
 * rest round normally.
 */
#include "text/real6.h"

namespace turnconv {

Real6 Real6::FromUnusualExtended(const Extended& value) {
  if (value.IsZero() || value.IsNaN()) return Real6();
  if (value.IsInfinite()) return Pack(value.IsNegative(), 255, kFractionMask);
  return RoundParts(value.Parts());
}

}  // namespace turnconv
