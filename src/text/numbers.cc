/*
 * Converts between text and 32-bit integers or Real6 values. Both integer readers strip leading
 * blanks and share one strict parser, which writes its result only on success. The real reader
 * offers the text to a fast route first, then scans it into a decimal mantissa and exponent, tries
 * a second fast route on those, and falls back to Extended arithmetic. The cube-root shortcut
 * likewise hands over to the logarithm route when it declines. No state is kept between calls.
 */
#include "text/numbers.h"

#include <array>

#include "text/fast_reals.h"

namespace turnconv {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Steps after the leading blanks: sign, then decimal or "$" hex digits,
// reaching the end of the text. Gives false for anything else.
bool ParseSignedInteger(std::string_view text, std::int32_t* out) {
  std::size_t p = 0;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }
  std::uint32_t magnitude = 0;
  if (p < text.size() && text[p] == '$') {
    ++p;
    if (p == text.size()) return false;
    std::uint64_t pattern = 0;
    for (; p < text.size(); ++p) {
      const int digit = HexValue(text[p]);
      if (digit < 0) return false;
      pattern = (pattern << 4) | static_cast<std::uint64_t>(digit);
      // Testing after each digit keeps the 64-bit pattern from overflowing, however long the text
      // is. Leading zeros cost nothing, as the value is limited and not the digit count.
      if (pattern > 0xFFFFFFFFULL) return false;  // more than 32 bits
    }
    magnitude = static_cast<std::uint32_t>(pattern);
  } else {
    if (p == text.size()) return false;
    std::uint64_t value = 0;
    for (; p < text.size(); ++p) {
      if (!IsDigit(text[p])) return false;
      value = value * 10 + static_cast<std::uint64_t>(text[p] - '0');
      if (value > 2147483648ULL) return false;
    }
    // The magnitude 2^31 exists only as a negative number: "-2147483648" passes, "2147483648" does
    // not.
    if (value == 2147483648ULL && !negative) return false;
    magnitude = static_cast<std::uint32_t>(value);
  }
  // Unsigned negation wraps without overflow, so 2^31 maps to itself and becomes the lowest int32.
  // Hex digits are a bit pattern: "$FFFFFFFF" gives -1 and "-$FFFFFFFF" gives 1.
  if (negative) magnitude = 0u - magnitude;
  *out = static_cast<std::int32_t>(magnitude);
  return true;
}

std::string_view SkipBlanks(std::string_view text) {
  std::size_t p = 0;
  while (p < text.size() && text[p] == ' ') ++p;
  return text.substr(p);
}

// 10^exponent: exact up to 10^27 (a 63-bit odd part), then products of
// powers that are rounded one by one.
Extended PowerOfTen(int exponent) {
  static constexpr auto kSmall = [] {
    std::array<Extended, 28> powers{};
    Extended p = 1;
    for (Extended& power : powers) {
      power = p;
      p *= 10;
    }
    return powers;
  }();
  if (exponent >= 0 && exponent <= 27) return kSmall[static_cast<std::size_t>(exponent)];
  Extended result = 1;
  Extended base = 10;
  // Square and multiply: 28 is binary 11100, so the result is 10^4 * 10^8 * 10^16.
  for (int e = exponent; e > 0; e >>= 1) {
    if (e & 1) result *= base;
    base *= base;
  }
  return result;
}

}  // namespace

std::int32_t TextToInt(std::string_view text) {
  std::int32_t value = 0;
  return ReadInt(text, &value) ? value : 0;
}

bool ReadInt(std::string_view text, std::int32_t* value) {
  return ParseSignedInteger(SkipBlanks(text), value);
}

std::string IntToText(std::int32_t value) { return std::to_string(value); }

std::string IntToTextPadded(std::int32_t value, int width, char pad) {
  std::string text = IntToText(value);
  // The signed comparison lets a zero or negative width mean no padding. The pad goes before a
  // minus sign: -5 at width 4 with '0' gives "00-5".
  if (static_cast<int>(text.size()) < width)
    text.insert(0, static_cast<std::size_t>(width) - text.size(), pad);
  return text;
}

Real6 TextToReal(std::string_view text) noexcept {
  Real6 plain;
  if (FastTextToReal(text, &plain)) return plain;
  text = SkipBlanks(text);
  std::size_t p = 0;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }
  // Up to 19 significant digits are kept exactly; the point position
  // becomes a decimal exponent.
  std::uint64_t mantissa = 0;
  int kept = 0;
  int exponent10 = 0;
  bool read_any = false;
  for (; p < text.size() && IsDigit(text[p]); ++p) {
    read_any = true;
    // Nineteen digits stay below 10^19, which fits in 64 bits. Leading zeros are not counted, so
    // "0.00012" ends with mantissa 12, kept 2 and exponent10 -5.
    if (kept < 19) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[p] - '0');
      if (mantissa != 0) ++kept;
    } else {
      // A dropped digit before the point still scales the value by ten; one after the point
      // changes nothing.
      ++exponent10;
    }
  }
  if (p < text.size() && text[p] == '.') {
    read_any = true;
    for (++p; p < text.size() && IsDigit(text[p]); ++p) {
      if (kept < 19) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[p] - '0');
        if (mantissa != 0) ++kept;
        --exponent10;
      }
    }
  }
  if (!read_any) return Real6();
  if (p < text.size() && (text[p] == 'E' || text[p] == 'e')) {
    std::int32_t e = 0;
    if (!ParseSignedInteger(text.substr(p + 1), &e)) return Real6();
    if (e < -4998 || e > 4998) return Real6();
    exponent10 += e;
    p = text.size();
  }
  if (p != text.size()) return Real6();
  Real6 quick;
  if (FastDecimalToReal6(mantissa, exponent10, negative, &quick)) return quick;
  Extended value = mantissa;
  if (mantissa != 0) {
    // Dividing by a positive power keeps the divisor exact down to 10^-27, where a negative power
    // of ten would already be rounded.
    if (exponent10 >= 0) value *= PowerOfTen(exponent10);
    else value /= PowerOfTen(-exponent10);
  }
  // Beyond the largest Real6, (2 - 2^-39) * 2^126, gives 0.
  static constexpr Extended kLargestReal6 = Extended::Power2(127) - Extended::Power2(127 - 40);
  // FromExtended would saturate here, so the range is tested first. The negated form also turns a
  // NaN into 0.
  if (!(value <= kLargestReal6)) return Real6();
  if (negative) value = -value;
  return Real6::FromExtended(value);
}

Real6 RealRoot(Real6 a, Real6 n) {
  Real6 quick;
  if (FastRealRoot(a, n, &quick)) return quick;
  return RealRootStepByStep(a, n);
}

Real6 RealRootStepByStep(Real6 a, Real6 n) {
  const Extended base = a.ToExtended();
  // Ln needs a positive argument, so zero and negative bases leave here.
  if (!(base > 0)) return Real6();
  const Extended inverse = Extended(1) / n.ToExtended();
  return Real6::FromExtended(Exp(Ln(base) * inverse));
}

}  // namespace turnconv
