// A target line put together in place: the group lines of a large report
// are made by the hundred thousand, and appending each word and number to
// a string on its own costs more than making the line. A table's rows are
// put together straight in the target's buffer, without a copy.
#ifndef TURNCONV_TEXT_LINE_BUFFER_H_
#define TURNCONV_TEXT_LINE_BUFFER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "text/real6.h"
#include "text/two_decimals.h"

namespace turnconv {

/// Copies `n` characters, at most 32, with a few moves of fixed size that
/// overlap, reading and writing those `n` characters only: a word is a few
/// characters long, and the general copy costs more to call than to do.
inline void CopyShort(char* to, const char* from, std::size_t n) {
  if (n >= 16) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

/// Puts the characters of one target line together in room it is given.
/// A target line is cut at 255 characters; whatever would go past the room
/// here is dropped, as the cut would drop it, so only lines that are cut
/// are made here.
class LineWriter {
 public:
  static constexpr std::size_t kRoom = 256;
  // The slack past the room takes a number or a fixed text written whole.
  static constexpr std::size_t kSlack = 48;
  static_assert(kLongestTwoDecimalText <= kSlack, "a number written whole fits the slack");
  /// The characters the room of a line takes, with its slack.
  static constexpr std::size_t kSize = kRoom + kSlack;

  /// A line put together at `room`, which holds kSize characters and
  /// outlives the writer; what the slack holds past the line is not kept.
  explicit LineWriter(char* room) : chars_(room) {}
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  void Put(std::string_view text) {
    const std::size_t n = text.size() < kRoom - used_ ? text.size() : kRoom - used_;
    if (n <= 32)
      CopyShort(chars_ + used_, text.data(), n);
    else
      std::memcpy(chars_ + used_, text.data(), n);
    used_ += n;
  }
  /// A text written in the program: one move of its fixed size.
  template <std::size_t N>
  void Put(const char (&text)[N]) {
    static_assert(N - 1 <= kSlack, "a fixed text fits the slack");
    std::memcpy(chars_ + used_, text, N - 1);
    EndAt(chars_ + used_ + (N - 1));
  }
  void Put(char c) {
    chars_[used_] = c;
    if (used_ < kRoom) ++used_;
  }
  /// A real in its two-decimal text (TwoDecimalChars).
  void PutReal(Real6 x) { EndAt(TwoDecimalChars(x, chars_ + used_)); }

  std::string_view text() const { return std::string_view(chars_, used_); }
  std::size_t size() const { return used_; }
  void AppendTo(std::string* out) const { out->append(chars_, used_); }

 private:
  /// Sets the end after text written in the slack, dropping what is past
  /// the room.
  void EndAt(const char* end) {
    const auto used = static_cast<std::size_t>(end - chars_);
    used_ = used < kRoom ? used : kRoom;
  }

  char* chars_;
  std::size_t used_ = 0;
};

/// A LineWriter with room of its own, for a line made apart from a table.
class LineBuffer : public LineWriter {
 public:
  LineBuffer() : LineWriter(room_) {}

 private:
  char room_[kSize];
};

}  // namespace turnconv

#endif  // TURNCONV_TEXT_LINE_BUFFER_H_
