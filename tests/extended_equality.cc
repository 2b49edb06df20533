// The report arithmetic, checked operation by operation: against GNU MPFR
// at 64 bits, rounding to nearest (the exact reference), and, where the x87
// format is there, against the hardware as well. Stops at the first
// difference.
//
//   extended_equality [operations per kind] [seed]
//
// Operands are drawn so that ties, cancellations, exact results, values
// near the ends of the 6-byte real's range and values a few units apart
// all come up often.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

// After <cstdint>: MPFR declares its intmax_t functions only then.
#include <mpfr.h>

#include "text/extended.h"
#include "text/numbers.h"
#include "text/real6.h"
#include "x87_extended.h"

namespace turnconv {
namespace {

std::mt19937_64 g_random;

std::uint64_t Bits() { return g_random(); }
int Below(int n) { return static_cast<int>(g_random() % static_cast<std::uint64_t>(n)); }

/// A significand with its leading bit: often few bits, all ones or near a
/// power of two, so that sums and products land on ties and exact results.
std::uint64_t RandomSignificand() {
  constexpr std::uint64_t kLead = std::uint64_t{1} << 63;
  switch (Below(8)) {
    case 0: return kLead;
    case 1: return ~std::uint64_t{0} - static_cast<std::uint64_t>(Below(4));
    case 2: return kLead | static_cast<std::uint64_t>(Below(4));
    case 3: return kLead | (Bits() << Below(64));                   // few low bits
    case 4: return kLead | ((Bits() >> Below(64)) << Below(64));  // a run of bits
    case 5: return kLead | (std::uint64_t{1} << Below(63));
    default: return kLead | Bits();
  }
}

/// Mostly everyday magnitudes, then the 6-byte real's limits, then wide.
std::int32_t RandomExponent() {
  switch (Below(10)) {
    case 0: return 126 + Below(3);     // near the largest Real6
    case 1: return -131 + Below(5);    // near the smallest Real6
    case 2: return Below(16001) - 8000;
    case 3: return Below(3) - 1;
    default: return Below(141) - 70;
  }
}

ExtendedParts RandomParts() { return {Below(2) == 0, RandomExponent(), RandomSignificand()}; }

/// A second operand: often a few units from the first, or at a distance
/// that puts its bits just past the first one's last bit.
ExtendedParts Partner(const ExtendedParts& a) {
  ExtendedParts b = RandomParts();
  switch (Below(6)) {
    case 0: {  // a few units apart
      b = a;
      const auto step = static_cast<std::uint64_t>(Below(5));
      b.significand = Below(2) == 0 && b.significand <= ~step ? b.significand + step
                                                               : b.significand - step;
      b.significand |= std::uint64_t{1} << 63;
      if (Below(2) == 0) b.negative = !b.negative;
      break;
    }
    case 1:  // the bits just past a's last one
      b.exponent = a.exponent - 60 - Below(10);
      break;
    case 2:
      b.exponent = a.exponent + Below(5) - 2;
      break;
    default:
      break;
  }
  return b;
}

void ToMpfr(mpfr_t out, const Extended& x) {
  if (x.IsNaN()) {
    mpfr_set_nan(out);
  } else if (x.IsInfinite()) {
    mpfr_set_inf(out, x.IsNegative() ? -1 : 1);
  } else if (x.IsZero()) {
    mpfr_set_zero(out, x.IsNegative() ? -1 : 1);
  } else {
    const ExtendedParts p = x.Parts();
    mpfr_set_uj_2exp(out, p.significand, p.exponent - 63, MPFR_RNDN);
    if (p.negative) mpfr_neg(out, out, MPFR_RNDN);
  }
}

std::string Describe(const Extended& x) {
  if (x.IsNaN()) return "nan";
  if (x.IsInfinite()) return x.IsNegative() ? "-inf" : "+inf";
  if (x.IsZero()) return x.IsNegative() ? "-0" : "+0";
  const ExtendedParts p = x.Parts();
  char text[64];
  std::snprintf(text, sizeof text, "%s0x%016" PRIX64 "p%+d", p.negative ? "-" : "+", p.significand,
                p.exponent - 63);
  return text;
}

struct Checker {
  mpfr_t a, b, want, got;
  std::uint64_t operations = 0;
  std::uint64_t against_hardware = 0;
  std::uint64_t outside_hardware_range = 0;

  Checker() { mpfr_inits2(64, a, b, want, got, static_cast<mpfr_ptr>(nullptr)); }
  ~Checker() { mpfr_clears(a, b, want, got, static_cast<mpfr_ptr>(nullptr)); }

  [[noreturn]] void Fail(const char* what, const Extended& x, const Extended& y,
                         const std::string& result, const std::string& expected) {
    std::printf("DIFFERENCE after %" PRIu64 " operations: %s of %s and %s gives %s, expected %s\n",
                operations, what, Describe(x).c_str(), Describe(y).c_str(), result.c_str(),
                expected.c_str());
    std::exit(1);
  }

  /// The result against MPFR's, signed zeros included.
  void AgainstMpfr(const char* what, const Extended& x, const Extended& y,
                   const Extended& result) {
    ToMpfr(got, result);
    const bool same = mpfr_nan_p(want) ? mpfr_nan_p(got) != 0
                                       : mpfr_equal_p(want, got) && mpfr_signbit(want) == mpfr_signbit(got);
    if (!same) {
      char text[128];
      mpfr_snprintf(text, sizeof text, "%Ra", want);
      Fail(what, x, y, Describe(result), text);
    }
  }

#if defined(TURNCONV_HAVE_X87_EXTENDED)
  /// The result against the hardware's, where the hardware result is
  /// neither subnormal nor beyond its range.
  void AgainstHardware(const char* what, const Extended& x, const Extended& y,
                       const Extended& soft, const HardExtended& hard) {
    const Extended as_soft = ToExtended(hard);
    const bool soft_finite = !soft.IsNaN() && !soft.IsInfinite() && !soft.IsZero();
    // Subnormal, overflowed or underflowed in the hardware's narrower range.
    if ((!as_soft.IsNaN() && !as_soft.IsInfinite() && !as_soft.IsZero() &&
         as_soft.Parts().exponent <= -16383) ||
        (soft_finite && (hard.IsInfinite() || hard.IsZero()))) {
      ++outside_hardware_range;
      return;
    }
    ++against_hardware;
    bool same = false;
    if (soft.IsNaN() || as_soft.IsNaN()) {
      same = soft.IsNaN() && as_soft.IsNaN();
    } else if (!soft_finite) {
      same = soft.IsInfinite() == as_soft.IsInfinite() && soft.IsZero() == as_soft.IsZero() &&
             soft.IsNegative() == as_soft.IsNegative();
    } else {
      const ExtendedParts h = as_soft.Parts();
      const ExtendedParts s = soft.Parts();
      same = h.negative == s.negative && h.exponent == s.exponent && h.significand == s.significand;
    }
    if (!same) Fail(what, x, y, Describe(soft), Describe(as_soft) + " (hardware)");
  }
#endif

  void Binary(const ExtendedParts& pa, const ExtendedParts& pb) {
    const Extended x = Extended::FromParts(pa);
    const Extended y = Extended::FromParts(pb);
    ToMpfr(a, x);
    ToMpfr(b, y);
    struct Op {
      const char* name;
      int (*reference)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
    };
    static const Op kOps[] = {{"sum", mpfr_add}, {"difference", mpfr_sub},
                              {"product", mpfr_mul}, {"quotient", mpfr_div}};
    for (int k = 0; k < 4; ++k) {
      const Extended r = k == 0 ? x + y : k == 1 ? x - y : k == 2 ? x * y : x / y;
      kOps[k].reference(want, a, b, MPFR_RNDN);
      ++operations;
      AgainstMpfr(kOps[k].name, x, y, r);
#if defined(TURNCONV_HAVE_X87_EXTENDED)
      const HardExtended hx = HardExtended::FromParts(pa);
      const HardExtended hy = HardExtended::FromParts(pb);
      const HardExtended h = k == 0 ? hx + hy : k == 1 ? hx - hy : k == 2 ? hx * hy : hx / hy;
      AgainstHardware(kOps[k].name, x, y, r, h);
#endif
    }
    // Comparisons.
    const int c = mpfr_cmp(a, b);
    const bool soft_order[] = {x < y, x == y, x > y, x <= y, x >= y};
    const bool want_order[] = {c < 0, c == 0, c > 0, c <= 0, c >= 0};
    for (int k = 0; k < 5; ++k) {
      ++operations;
      if (soft_order[k] != want_order[k])
        Fail("comparison", x, y, soft_order[k] ? "true" : "false", want_order[k] ? "true" : "false");
    }
  }

  void Unary(const ExtendedParts& p) {
    Extended x = Extended::FromParts(p);
    // ln and exp where they are interesting: positive values for ln, and
    // exponents from -70 to 14 for exp.
    ExtendedParts q = p;
    if (q.exponent > 14) q.exponent = Below(85) - 70;
    const Extended e_arg = Extended::FromParts(q);
    ToMpfr(a, e_arg);
    mpfr_exp(want, a, MPFR_RNDN);
    ++operations;
    const Extended e = Exp(e_arg);
    AgainstMpfr("exp", e_arg, Extended(), e);
#if defined(TURNCONV_HAVE_X87_EXTENDED)
    AgainstHardware("exp", e_arg, Extended(), e, Exp(HardExtended::FromParts(q)));
#endif
    ExtendedParts positive = p;
    positive.negative = false;
    const Extended l_arg = Extended::FromParts(positive);
    ToMpfr(a, l_arg);
    mpfr_log(want, a, MPFR_RNDN);
    ++operations;
    const Extended l = Ln(l_arg);
    AgainstMpfr("ln", l_arg, Extended(), l);
#if defined(TURNCONV_HAVE_X87_EXTENDED)
    AgainstHardware("ln", l_arg, Extended(), l, Ln(HardExtended::FromParts(positive)));
#endif

    // Integers both ways.
    const auto n = static_cast<std::int64_t>(Bits() >> Below(64));
    const std::int64_t integer = Below(2) == 0 ? n : -n;
    mpfr_set_sj(want, integer, MPFR_RNDN);
    ++operations;
    AgainstMpfr("integer conversion", Extended(), Extended(), Extended(integer));
    ExtendedParts whole = p;
    whole.exponent = Below(70) - 4;
    x = Extended::FromParts(whole);
    ToMpfr(a, x);
    mpfr_trunc(want, a);
    ++operations;
    AgainstMpfr("truncation", x, Extended(), x.Trunc());
    if (whole.exponent < 63) {
      ++operations;
      const std::int64_t wanted = mpfr_get_sj(a, MPFR_RNDZ);
      if (x.ToInt64() != wanted)
        Fail("integer part", x, Extended(), std::to_string(x.ToInt64()), std::to_string(wanted));
    }
  }

  /// Rounding to a 6-byte real (ties away from zero) and back, for the
  /// report arithmetic's own type.
  void Stored(const ExtendedParts& p) {
    ExtendedParts q = p;
    if (Below(2) == 0) q.significand &= ~((std::uint64_t{1} << 23) - 1);  // ties
    if (Below(4) == 0) q.significand |= (std::uint64_t{1} << 24) - 1;     // carries
    const Extended x = Extended::FromParts(q);
    ToMpfr(a, x);
    // Ties away from zero: a value that 41 bits hold but 40 do not is a tie.
    mpfr_set_prec(want, 41);
    const bool tie = mpfr_set(want, a, MPFR_RNDN) == 0 && !mpfr_zero_p(want) &&
                     mpfr_min_prec(want) == 41;
    mpfr_set_prec(want, 40);
    mpfr_set(want, a, tie ? MPFR_RNDA : MPFR_RNDN);
    // The range: below 2^-128 gives 0; beyond the largest, the largest.
    mpfr_set_ui_2exp(b, 1, -128, MPFR_RNDN);
    if (mpfr_cmpabs(want, b) < 0) mpfr_set_zero(want, 1);
    mpfr_set_ui_2exp(b, 1, 127, MPFR_RNDN);
    if (mpfr_cmpabs(want, b) >= 0) {
      const bool negative = mpfr_signbit(want) != 0;
      mpfr_set_ui_2exp(want, (std::uint64_t{1} << 40) - 1, 127 - 40, MPFR_RNDN);
      if (negative) mpfr_neg(want, want, MPFR_RNDN);
    }
    mpfr_prec_round(want, 64, MPFR_RNDN);
    const Real6 stored = Real6::FromExtended(x);
    const Extended back = stored.ToExtended();
    ++operations;
    if (mpfr_zero_p(want)) {
      if (!stored.IsZero()) Fail("6-byte rounding", x, Extended(), Describe(back), "0");
      return;
    }
    AgainstMpfr("6-byte rounding", x, Extended(), back);
  }
};

#if defined(TURNCONV_HAVE_X87_EXTENDED)
/// How often the C library's logl and expl give another cube root than the
/// program's own, for masses as reports show them (for the record,
/// not a failure).
void CompareWithCLibrary(std::uint64_t count) {
  // Masses are positive, and so are their roots.
  const auto stored = [](const HardExtended& x) { return Real6::FromExtended(ToExtended(x)); };
  std::uint64_t differ64 = 0;
  std::uint64_t differ40 = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    const Real6 mass = TextToReal(std::to_string(1 + Below(99999)) + "." +
                                  std::to_string(Below(100) + 100).substr(1));
    const HardExtended inverse = HardExtended(1) / HardExtended(3);
    const HardExtended m = ToHardExtended(mass.ToExtended());
    const long double library = std::exp(std::log(m.Hardware()) * inverse.Hardware());
    const HardExtended own = Exp(Ln(m) * inverse);
    if (library != own.Hardware()) ++differ64;
    if (!(stored(HardExtended::FromHardware(library)) == stored(own))) ++differ40;
  }
  std::printf("cube roots of %" PRIu64 " masses: the C library's differ in %" PRIu64
              " at 64 bits, in %" PRIu64 " as 6-byte reals\n",
              count, differ64, differ40);
}
#endif

}  // namespace
}  // namespace turnconv

int main(int argc, char** argv) {
  using turnconv::Checker;
  const std::uint64_t rounds = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  turnconv::g_random.seed(seed);
  Checker checker;
  for (std::uint64_t i = 0; i < rounds; ++i) {
    const turnconv::ExtendedParts a = turnconv::RandomParts();
    checker.Binary(a, turnconv::Partner(a));
    checker.Unary(a);
    checker.Stored(a);
  }
  std::printf("%" PRIu64 " operations, 0 differences from MPFR; %" PRIu64
              " also against the x87 hardware (%" PRIu64 " beyond its range skipped)\n",
              checker.operations, checker.against_hardware, checker.outside_hardware_range);
#if defined(TURNCONV_HAVE_X87_EXTENDED)
  turnconv::CompareWithCLibrary(rounds / 10 + 1);
#endif
  return 0;
}
