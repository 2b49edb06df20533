// The form of every real in the target report: two decimals.
#ifndef TURNCONV_TEXT_TWO_DECIMALS_H_
#define TURNCONV_TEXT_TWO_DECIMALS_H_

#include <cstddef>
#include <string>

#include "text/real6.h"

namespace turnconv {

/// Room for the longest two-decimal text: a sign, the 39 digits of the
/// largest Real6, the point and two decimals.
inline constexpr std::size_t kLongestTwoDecimalText = 48;

/// Writes x as the target report shows a real, at `out`, and gives the end
/// of the text: x rounded to 18 significant digits (ties to even), then
/// half up at the second decimal; "-" before a negative value (also when
/// it shows as 0.00), no blanks. `out` must have room for
/// kLongestTwoDecimalText characters.
char* TwoDecimalChars(Real6 x, char* out);

/// The same text as a string, and appended to `out`.
std::string TwoDecimalText(Real6 x);
void AppendTwoDecimalText(Real6 x, std::string* out);

}  // namespace turnconv

#endif  // TURNCONV_TEXT_TWO_DECIMALS_H_
