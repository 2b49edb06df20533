// Cutting report lines into words, and the two character filters.
#ifndef TURNCONV_TEXT_WORDS_H_
#define TURNCONV_TEXT_WORDS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace turnconv {

/// The 17 words of a line, each at most 25 characters; a missing word is
/// the empty text. Words are views into the line: the list is good for as
/// long as the line's characters are.
class WordList {
 public:
  static constexpr int kSlots = 17;
  static constexpr std::size_t kWordLength = 25;

  WordList() : start_(), length_() {}

  /// Word k, numbered from 1 like the report columns. k outside 1..17
  /// gives the empty text.
  std::string_view operator[](int k) const {
    if (k < 1 || k > count_) return {};
    const auto i = static_cast<std::size_t>(k - 1);
    return std::string_view(line_ + start_[i], length_[i]);
  }
  /// How many slots hold a non-empty word.
  int Count() const { return count_; }

 private:
  friend WordList SplitWords(std::string_view line);
  // Every line of a report is cut into a list: a word is kept as its place
  // in the line, a few bytes, and SplitWords fills only the slots it
  // counts, as clearing all seventeen first costs as much as finding the
  // words.
  explicit WordList(const char* line) : line_(line) {}

  const char* line_ = nullptr;
  std::array<std::uint32_t, kSlots> start_;
  std::array<std::uint8_t, kSlots> length_;
  int count_ = 0;
};

/// Cuts a line at blanks and tabs. A line that ends in separators yields
/// one more word made of its last character; a line of separators only
/// yields that one word.
WordList SplitWords(std::string_view line);

bool IsSeparator(char c);

/// The text without its blanks and tabs.
std::string StripBlanks(std::string_view text);

/// The text without its characters of code 32 or less.
std::string StripControls(std::string_view text);

}  // namespace turnconv

#endif  // TURNCONV_TEXT_WORDS_H_
