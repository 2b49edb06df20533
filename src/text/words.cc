#include "text/words.h"

#include <algorithm>
#include <cstdint>

namespace turnconv {

bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

WordList SplitWords(std::string_view line) {
  WordList words;
  // Report lines are 255 characters at most; anything past 4 GB would not
  // have a word's place in 32 bits.
  const std::size_t length = std::min<std::size_t>(line.size(), UINT32_MAX);
  if (length == 0) return words;
  const char* const text = line.data();
  words.line_ = text;
  // Positions count from 0 here; "p < length - 1" is the last character.
  std::size_t p = 0;
  while (p + 1 < length && IsSeparator(text[p])) ++p;
  int k = 0;
  while (true) {
    const std::size_t start = p;
    ++p;
    while (p < length && !IsSeparator(text[p])) ++p;
    const std::size_t end = p;
    while (p + 1 < length && IsSeparator(text[p])) ++p;
    words.start_[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(start);
    words.length_[static_cast<std::size_t>(k)] =
        static_cast<std::uint8_t>(std::min(end - start, WordList::kWordLength));
    ++k;
    // The skip never passes the last character, so trailing separators
    // leave one last word made of that character.
    if (p >= length || k == WordList::kSlots) break;
  }
  words.count_ = k;
  return words;
}

std::string StripBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (!IsSeparator(c)) out.push_back(c);
  return out;
}

std::string StripControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (static_cast<unsigned char>(c) > 32) out.push_back(c);
  return out;
}

bool IsBlankText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) <= 32;
  });
}

}  // namespace turnconv
