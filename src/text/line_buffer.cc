#include "text/line_buffer.h"

#include "text/fast_reals.h"
#include "text/numbers.h"

namespace turnconv {

static_assert(kLongestTwoDecimalText <= 32, "a number written whole fits the slack");

void LineBuffer::PutReal(Real6 x) {
  if (char* end = FastTwoDecimalChars(x, chars_ + used_)) {
    EndAt(end);
    return;
  }
  std::string text;
  AppendRealText(x, &text);
  Put(text);
}

void LineBuffer::PutHalfUnits(std::uint64_t halves) {
  EndAt(HalfUnitsChars(halves, chars_ + used_));
}

}  // namespace turnconv
