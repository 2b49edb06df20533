#include "text/line_buffer.h"

#include "text/fast_reals.h"
#include "text/numbers.h"

namespace turnconv {

void LineBuffer::PutReal(Real6 x) {
  static_assert(kLongestTwoDecimalText <= kSlack, "a number written whole fits the slack");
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
