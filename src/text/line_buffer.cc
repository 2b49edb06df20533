/*
 * Writes a real's text straight at the buffer's end, then moves that end, cutting at the room.
 */
#include "text/line_buffer.h"

#include "text/two_decimals.h"

namespace turnconv {

void LineBuffer::PutReal(Real6 x) {
  static_assert(kLongestTwoDecimalText <= kSlack, "a number written whole fits the slack");
  EndAt(TwoDecimalChars(x, chars_ + used_));
}

}  // namespace turnconv
