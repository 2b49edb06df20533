#include "text/words.h"

#include <algorithm>

namespace turnconv {

bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

WordList SplitWords(std::string_view line) {
  WordList words;
  const std::size_t length = line.size();
  if (length == 0) return words;
  const char* const text = line.data();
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
    words.words_[static_cast<std::size_t>(k)] =
        std::string_view(text + start, std::min(end - start, WordList::kWordLength));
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
