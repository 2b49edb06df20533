#include "text/words.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace turnconv {

bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

namespace {

// Lines up to this long are cut by way of a bit mask of their separators;
// every report line is (they are cut at 255 characters).
constexpr std::size_t kMaskedLength = 256;

// Bit i of the mask (word i / 64, bit i % 64) is set when character i is a
// blank or a tab.
void MarkSeparators(const char* text, std::size_t length, std::uint64_t* mask) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i blanks = _mm_set1_epi8(' ');
  const __m128i tabs = _mm_set1_epi8('\t');
  const auto separators = [&](const char* at) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, blanks), _mm_cmpeq_epi8(chunk, tabs))));
  };
  const auto mark = [&](unsigned found, std::size_t at) {  // at: a multiple of 16
    mask[at >> 6] |= std::uint64_t{found} << (at & 63);
  };
  for (; i + 16 <= length; i += 16) mark(separators(text + i), i);
  if (i < length && length >= 16) {
    // The last 16 characters again, without those already marked: the
    // characters after the line may not exist.
    mark(separators(text + length - 16) >> (16 - (length - i)), i);
  } else if (i < length) {
    alignas(16) char rest[16] = {};  // zeros mark nothing
    std::memcpy(rest, text, length);
    mark(separators(rest), 0);
  }
  i = length;
#endif
  for (; i < length; ++i)
    if (IsSeparator(text[i])) mask[i >> 6] |= std::uint64_t{1} << (i & 63);
}

// Walks the set bits of a mask of up to 256 bits, lowest first.
class MarkWalk {
 public:
  MarkWalk(const std::uint64_t* mask, std::size_t words)
      : mask_(mask), words_(words), bits_(mask[0]) {}
  /// The next set bit's position, or `none` when no bit is left.
  std::size_t Next(std::size_t none) {
    while (bits_ == 0) {
      if (++word_ == words_) return none;
      bits_ = mask_[word_];
    }
    const auto at = word_ * 64 + static_cast<std::size_t>(std::countr_zero(bits_));
    bits_ &= bits_ - 1;
    return at;
  }

 private:
  const std::uint64_t* mask_;
  std::size_t words_;
  std::uint64_t bits_;
  std::size_t word_ = 0;
};

}  // namespace

WordList SplitWords(std::string_view line) {
  // Report lines are 255 characters at most; anything past 4 GB would not
  // have a word's place in 32 bits.
  const std::size_t length = std::min<std::size_t>(line.size(), UINT32_MAX);
  const char* const text = line.data();
  // One list, returned from every path, is built in place where the caller
  // keeps it: a copy would read its slots back just after they were
  // written byte by byte, and wait for those writes.
  WordList words(text);
  if (length == 0) return words;
  int k = 0;
  const auto add = [&](std::size_t start, std::size_t end) {
    words.start_[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(start);
    words.length_[static_cast<std::size_t>(k)] =
        static_cast<std::uint8_t>(std::min(end - start, WordList::kWordLength));
    ++k;
  };
  if (length <= 64) {
    // Most report lines fit one mask word: the same cut as below, with the
    // starts and ends taken straight from two registers.
    std::uint64_t separators[kMaskedLength / 64] = {};
    MarkSeparators(text, length, separators);
    const std::uint64_t valid =
        length == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << length) - 1;
    const std::uint64_t other = ~separators[0] & valid;
    std::uint64_t starts = other & ~(other << 1);
    // A last word that reaches the line's end has no end mark: the bit
    // past the line stands for it.
    std::uint64_t ends = (~other & (other << 1) & valid) | (length == 64 ? 0 : valid + 1);
    while (starts != 0 && k < WordList::kSlots) {
      const auto start = static_cast<std::size_t>(std::countr_zero(starts));
      const std::size_t end = ends == 0 ? length : static_cast<std::size_t>(std::countr_zero(ends));
      starts &= starts - 1;
      ends &= ends - 1;
      add(start, end);
    }
    if (k < WordList::kSlots && IsSeparator(text[length - 1])) add(length - 1, length);
    words.count_ = k;
    return words;
  }
  if (length <= kMaskedLength) {
    // Words from where the masks of separators and of other characters
    // change, a few steps per word instead of a test per character.
    std::uint64_t separators[kMaskedLength / 64] = {};
    MarkSeparators(text, length, separators);
    std::uint64_t starts[kMaskedLength / 64];
    std::uint64_t ends[kMaskedLength / 64];
    std::uint64_t before = 0;  // the last character of the previous 64 was a word's
    const std::size_t used = (length + 63) / 64;
    for (std::size_t w = 0; w < used; ++w) {
      const std::size_t from = w * 64;
      const std::uint64_t valid =
          length - from >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (length - from)) - 1;
      const std::uint64_t other = ~separators[w] & valid;
      const std::uint64_t shifted = (other << 1) | before;
      starts[w] = other & ~shifted;
      ends[w] = ~other & shifted & valid;
      before = other >> 63;
    }
    // Starts and ends alternate; a last word that reaches the line's end
    // has no end mark.
    MarkWalk start_walk(starts, used);
    MarkWalk end_walk(ends, used);
    while (k < WordList::kSlots) {
      const std::size_t start = start_walk.Next(length);
      if (start == length) break;
      add(start, end_walk.Next(length));
    }
    // Trailing separators leave one last word made of the last character.
    if (k < WordList::kSlots && IsSeparator(text[length - 1])) add(length - 1, length);
    words.count_ = k;
    return words;
  }
  // Positions count from 0 here; "p < length - 1" is the last character.
  std::size_t p = 0;
  while (p + 1 < length && IsSeparator(text[p])) ++p;
  while (true) {
    const std::size_t start = p;
    ++p;
    while (p < length && !IsSeparator(text[p])) ++p;
    const std::size_t end = p;
    while (p + 1 < length && IsSeparator(text[p])) ++p;
    add(start, end);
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

}  // namespace turnconv
