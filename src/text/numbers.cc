#include "text/numbers.h"

#include <algorithm>
#include <array>
#include <vector>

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
    if (value == 2147483648ULL && !negative) return false;
    magnitude = static_cast<std::uint32_t>(value);
  }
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
  for (int e = exponent; e > 0; e >>= 1) {
    if (e & 1) result *= base;
    base *= base;
  }
  return result;
}

// Exact decimal digits of a Real6 value's magnitude: the digits before the
// point and all digits after it (a binary fraction always terminates).
struct Decimal {
  std::string integer;   // no leading zeros; empty for 0
  std::string fraction;  // no trailing zeros
};

__extension__ typedef unsigned __int128 Wide;

void AppendDigits(Wide value, std::string* out) {
  char buf[48];
  int n = 0;
  while (value > 0) {
    buf[n++] = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  }
  while (n > 0) out->push_back(buf[--n]);
}

Decimal ExactDecimal(const Real6& x) {
  Decimal d;
  if (x.IsZero()) return d;
  const std::uint64_t sig = x.Significand();
  const int p = x.Exponent() - 129 - 39;  // value = sig * 2^p
  if (p >= 0) {
    AppendDigits(Wide{sig} << p, &d.integer);  // at most 127 bits
    return d;
  }
  const int k = -p;
  if (k <= 120) {
    const Wide mask = (Wide{1} << k) - 1;
    AppendDigits(Wide{sig} >> k, &d.integer);
    Wide rest = Wide{sig} & mask;
    while (rest != 0) {
      rest *= 10;
      d.fraction.push_back(static_cast<char>('0' + static_cast<int>(rest >> k)));
      rest &= mask;
    }
    return d;
  }
  // Very small values: sig * 5^k / 10^k on a little-endian digit array.
  std::vector<int> digits;
  for (std::uint64_t s = sig; s > 0; s /= 10) digits.push_back(static_cast<int>(s % 10));
  for (int i = 0; i < k; ++i) {
    int carry = 0;
    for (int& digit : digits) {
      const int v = digit * 5 + carry;
      digit = v % 10;
      carry = v / 10;
    }
    while (carry > 0) {
      digits.push_back(carry % 10);
      carry /= 10;
    }
  }
  while (static_cast<int>(digits.size()) < k) digits.push_back(0);
  for (int i = k - 1; i >= 0; --i) d.fraction.push_back(static_cast<char>('0' + digits[static_cast<std::size_t>(i)]));
  while (!d.fraction.empty() && d.fraction.back() == '0') d.fraction.pop_back();
  return d;
}

// Adds one unit at the last digit of a digit string; gives true when the
// carry runs out of the front.
bool IncrementDigits(std::string* digits) {
  for (std::size_t i = digits->size(); i-- > 0;) {
    if ((*digits)[i] == '9') {
      (*digits)[i] = '0';
    } else {
      ++(*digits)[i];
      return false;
    }
  }
  return true;
}

int DecimalDigits(std::uint64_t value) {
  int n = 1;
  while (n < 20 && value >= kPowersOfTen[n]) ++n;
  return n;
}

// RealToText with two decimals for every value below 10^18, in integer
// arithmetic on the stored bits: the same two roundings as the digit
// strings below (18 significant digits, ties to even; then half up at the
// second decimal), without building the strings. Writes the text to end
// at `end` and gives where it begins, or null for a value it does not
// cover. The buffer before `end` must hold 32 characters.
char* TwoDecimalText(const Real6& x, char* end) {
  char* p = end;
  std::uint64_t whole = 0;
  std::uint64_t cents = 0;
  if (!x.IsZero()) {
    const std::uint64_t sig = x.Significand();
    const int shift = x.Exponent() - 129 - 39;  // value = sig * 2^shift
    if (shift >= 0) {
      if (shift > 24) return nullptr;
      const Wide exact = Wide{sig} << shift;
      if (exact >= kPowersOfTen[18]) return nullptr;
      whole = static_cast<std::uint64_t>(exact);
    } else if (-shift < 50) {
      const int k = -shift;
      const std::uint64_t integer = sig >> k;
      // Decimals kept by the rounding to 18 significant digits.
      int kept = 0;
      if (integer > 0) {
        kept = 18 - DecimalDigits(integer);
      } else if (Wide{sig} * 1000 < (Wide{1} << k)) {
        kept = -1;  // below 0.001: 18 digits can round up to 0.001 at most
      } else {
        kept = Wide{sig} * 10 >= (Wide{1} << k) ? 18 : Wide{sig} * 100 >= (Wide{1} << k) ? 19 : 20;
      }
      if (kept >= 0) {
        const Wide scale = kept < 20 ? Wide{kPowersOfTen[kept]} : Wide{kPowersOfTen[19]} * 10;
        const Wide scaled = Wide{sig} * scale;
        Wide n = scaled >> k;
        const Wide rest = scaled & ((Wide{1} << k) - 1);
        const Wide half = Wide{1} << (k - 1);
        if (rest > half || (rest == half && (n & 1) != 0)) ++n;
        // 18 significant digits: n is below 10^18 + 1.
        const auto digits = static_cast<std::uint64_t>(n);
        const std::uint64_t unit = kPowersOfTen[kept - 2];
        std::uint64_t hundredths = digits / unit;
        if (digits % unit >= unit / 2) ++hundredths;
        whole = hundredths / 100;
        cents = hundredths % 100;
      }
    }
  }
  *--p = static_cast<char>('0' + cents % 10);
  *--p = static_cast<char>('0' + cents / 10);
  *--p = '.';
  do {
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole > 0);
  if (!x.IsZero() && x.IsNegative()) *--p = '-';
  return p;
}

// Appends the two-decimal text when TwoDecimalText covers the value.
bool AppendTwoDecimalText(const Real6& x, std::string* out) {
  char buffer[32];
  char* const end = buffer + sizeof buffer;
  char* const begin = TwoDecimalText(x, end);
  if (begin == nullptr) return false;
  out->append(begin, static_cast<std::size_t>(end - begin));
  return true;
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
    if (kept < 19) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[p] - '0');
      if (mantissa != 0) ++kept;
    } else {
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
    if (exponent10 >= 0) value *= PowerOfTen(exponent10);
    else value /= PowerOfTen(-exponent10);
  }
  // Beyond the largest Real6, (2 - 2^-39) * 2^126, gives 0.
  static constexpr Extended kLargestReal6 = Extended::Power2(127) - Extended::Power2(127 - 40);
  if (!(value <= kLargestReal6)) return Real6();
  if (negative) value = -value;
  return Real6::FromExtended(value);
}

bool IsPositiveReal(std::string_view text) {
  // Digits and at most one point, and short enough that no such value
  // leaves the Real6 range (1e-37 to 1e38 is well inside it): positive
  // exactly when some digit is not 0.
  if (!text.empty() && text.size() <= 37) {
    bool point = false;
    bool digit = false;
    bool nonzero = false;
    bool plain = true;
    for (const char c : text) {
      if (IsDigit(c)) {
        digit = true;
        nonzero = nonzero || c != '0';
      } else if (c == '.' && !point) {
        point = true;
      } else {
        plain = false;
        break;
      }
    }
    if (plain && digit) return nonzero;
  }
  const Real6 value = TextToReal(text);
  return !value.IsZero() && !value.IsNegative();
}

void AppendRealText(Real6 x, std::string* out) {
  if (FastTwoDecimalText(x, out)) return;
  if (!AppendTwoDecimalText(x, out)) out->append(RealToText(x, 1, 2));
}

std::string RealToText(Real6 x, int width, int decimals) {
  std::string fast;
  if (decimals == 2 && AppendTwoDecimalText(x, &fast)) {
    if (static_cast<int>(fast.size()) < width)
      fast.insert(0, static_cast<std::size_t>(width) - fast.size(), ' ');
    return fast;
  }
  const Decimal exact = ExactDecimal(x);
  // All digits with the point after `point` of them.
  std::string digits = exact.integer + exact.fraction;
  int point = static_cast<int>(exact.integer.size());
  // 18 significant digits, the 18th rounded to nearest (ties to even).
  const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size());
  const std::size_t cut = first + 18;
  if (cut < digits.size()) {
    const char next = digits[cut];
    const bool rest_nonzero =
        digits.find_first_not_of('0', cut + 1) != std::string::npos;
    const bool odd = (digits[cut - 1] - '0') % 2 == 1;
    const bool up = next > '5' || (next == '5' && (rest_nonzero || odd));
    digits.resize(cut);
    if (up && IncrementDigits(&digits)) {
      digits.insert(digits.begin(), '1');
      ++point;
    }
  }
  // Pad so that the point and `decimals` + 1 fraction digits exist.
  if (point < 1) {
    digits.insert(0, static_cast<std::size_t>(1 - point), '0');
    point = 1;
  }
  const std::size_t wanted = static_cast<std::size_t>(point + decimals + 1);
  if (digits.size() < wanted) digits.append(wanted - digits.size(), '0');
  const bool up = digits[static_cast<std::size_t>(point + decimals)] >= '5';
  digits.resize(static_cast<std::size_t>(point + decimals));
  if (up && IncrementDigits(&digits)) {
    digits.insert(digits.begin(), '1');
    ++point;
  }
  std::string integer = digits.substr(0, static_cast<std::size_t>(point));
  const std::size_t nonzero = integer.find_first_not_of('0');
  integer = nonzero == std::string::npos ? "0" : integer.substr(nonzero);
  std::string text = !x.IsZero() && x.IsNegative() ? "-" : "";
  text += integer;
  if (decimals > 0) {
    text += '.';
    text += digits.substr(static_cast<std::size_t>(point));
  }
  if (static_cast<int>(text.size()) < width)
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

Real6 RealRoot(Real6 a, Real6 n) {
  Real6 quick;
  if (FastRealRoot(a, n, &quick)) return quick;
  return RealRootStepByStep(a, n);
}

Real6 RealRootStepByStep(Real6 a, Real6 n) {
  const Extended base = a.ToExtended();
  if (!(base > 0)) return Real6();
  const Extended inverse = Extended(1) / n.ToExtended();
  return Real6::FromExtended(Exp(Ln(base) * inverse));
}

}  // namespace turnconv
