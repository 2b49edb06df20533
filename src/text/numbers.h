// Report words to numbers and numbers back to the target report's forms.
#ifndef TURNCONV_TEXT_NUMBERS_H_
#define TURNCONV_TEXT_NUMBERS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "text/real6.h"

namespace turnconv {

/// Leading blanks, an optional sign, then decimal digits or "$" and hex
/// digits (at most 32 bits). Anything else, or a decimal value outside the
/// 32-bit range, gives 0.
std::int32_t TextToInt(std::string_view text);

/// The same grammar, telling a text that is wholly an integer (true, with
/// its value) from one that is not (false): a zero from no number.
bool ReadInt(std::string_view text, std::int32_t* value);

/// Plain decimal: "-" for negatives, no blanks, no leading zeros.
std::string IntToText(std::int32_t value);

/// IntToText, left-padded with `pad` to at least `width` characters.
std::string IntToTextPadded(std::int32_t value, int width, char pad);

/// Leading blanks, sign, digits with an optional point, an optional
/// exponent from -4998 to 4998. Anything else gives 0, and so does a value
/// outside the Real6 range. Never throws, which the page's build is told so
/// that its table rows call it straight.
Real6 TextToReal(std::string_view text) noexcept;

/// a to the power 1/n, as exp(ln(a) * (1/n)). 0 when a is not positive.
Real6 RealRoot(Real6 a, Real6 n);

/// RealRoot without the quick route for cube roots: the reference it is
/// checked against.
Real6 RealRootStepByStep(Real6 a, Real6 n);

}  // namespace turnconv

#endif  // TURNCONV_TEXT_NUMBERS_H_
