/*
 * Checks SplitWords in three ways: a table of hand-worked lines, a line with too many words, and
 * random lines compared with a slow reference splitter. Results are read through 1-based indexing
 * and Count(), and both must agree with the expected list. The last test covers the two character
 * filters.
 */
#include "text/words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace turnconv {
namespace {

// Reads all slots rather than stopping at Count(), so a stray word left past the count shows up as
// a mismatch.
std::vector<std::string> All(const WordList& w) {
  std::vector<std::string> out;
  for (int k = 1; k <= WordList::kSlots; ++k) out.emplace_back(w[k]);
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

TEST(SplitWordsTest, EdgeCases) {
  // Separators at the end of a line leave the last one as a word of its own, and a line of nothing
  // else gives that single word.
  const struct {
    std::string line;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"  Alpha  12.5\t-3 ", {"Alpha", "12.5", "-3", " "}},
      {"a\t", {"a", "\t"}},
      {"   ", {" "}},
      {" \t", {"\t"}},
      {"x", {"x"}},
      {"Zorg Groups", {"Zorg", "Groups"}},
      {"Zorg Groups ", {"Zorg", "Groups", " "}},
      {"Zorg   Groups\t\t ", {"Zorg", "Groups", " "}},
      {std::string(30, 'w') + " next", {std::string(25, 'w'), "next"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.line + "]");
    const WordList w = SplitWords(c.line);
    EXPECT_EQ(All(w), c.words);
    EXPECT_EQ(w.Count(), static_cast<int>(c.words.size()));
  }
}

TEST(SplitWordsTest, SeventeenWordsAtMost) {
  std::string line;
  for (int i = 1; i <= 20; ++i) line += "w" + std::to_string(i) + " ";
  const WordList w = SplitWords(line);
  EXPECT_EQ(w[17], "w17");
  EXPECT_EQ(w.Count(), 17);
  // Indexes on either side of the filled slots read as empty words.
  EXPECT_EQ(w[18], "");
  EXPECT_EQ(w[0], "");
}

// Lines are cut by way of bit masks, many characters at a time; they must
// give the words of a plain walk through the line, at every length up to
// and past the longest report line.
TEST(SplitWordsTest, MasksGiveTheWordsOfAPlainWalk) {
  // The rule itself, a character at a time.
  const auto walk = [](const std::string& line) {
    std::vector<std::string> out;
    std::size_t p = 0;
    const auto separator = [&](std::size_t i) { return line[i] == ' ' || line[i] == '\t'; };
    while (p + 1 < line.size() && separator(p)) ++p;
    while (!line.empty() && out.size() < WordList::kSlots) {
      // Takes its first character untested, because the skips stop at the last character even when
      // it is a separator. In "a\t" the skip after "a" stays at 1, so the tab becomes the second
      // word.
      const std::size_t start = p++;
      while (p < line.size() && !separator(p)) ++p;
      out.push_back(line.substr(start, std::min<std::size_t>(p - start, WordList::kWordLength)));
      while (p + 1 < line.size() && separator(p)) ++p;
      // Without this, a line ending in a word would gain an empty one.
      if (p >= line.size()) break;
    }
    return out;
  };
  std::mt19937 random(5);
  // NUL and '\r' count as word characters.
  const char alphabet[] = {' ', ' ', '\t', 'a', 'b', '7', '.', '\0', '\r'};
  for (int n = 0; n < 20000; ++n) {
    std::string line(random() % 300, ' ');
    // Long words now and then: beyond 25 characters they are cut.
    const std::size_t spread = random() % 3 == 0 ? 40 : sizeof alphabet;
    for (char& c : line) {
      // With a spread of 40, picks 9 to 39 all give 'w', so separators are rare and words grow
      // long.
      const std::size_t pick = random() % spread;
      c = pick < sizeof alphabet ? alphabet[pick] : 'w';
    }
    SCOPED_TRACE("[" + line + "]");
    const WordList w = SplitWords(line);
    const std::vector<std::string> expected = walk(line);
    // Must hold before the loop below, which indexes `expected` by w.Count().
    ASSERT_EQ(w.Count(), static_cast<int>(expected.size()));
    for (int k = 1; k <= w.Count(); ++k) ASSERT_EQ(w[k], expected[static_cast<std::size_t>(k - 1)]);
  }
}

TEST(FiltersTest, StripBlanksAndControls) {
  EXPECT_EQ(StripBlanks(" Player\tStatus  x"), "PlayerStatusx");
  EXPECT_EQ(StripControls(" \t\r"), "");
  // The space goes along with \x01, while \xff stays although it is negative where char is signed.
  EXPECT_EQ(StripControls("Player \x01Status\xff"), "PlayerStatus\xff");
}

}  // namespace
}  // namespace turnconv
