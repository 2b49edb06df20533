#include "text/words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace turnconv {
namespace {

std::vector<std::string> All(const WordList& w) {
  std::vector<std::string> out;
  for (int k = 1; k <= WordList::kSlots; ++k) out.emplace_back(w[k]);
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

TEST(SplitWordsTest, EdgeCases) {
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
  EXPECT_EQ(w[18], "");
  EXPECT_EQ(w[0], "");
}

TEST(FiltersTest, StripBlanksAndControls) {
  EXPECT_EQ(StripBlanks(" Player\tStatus  x"), "PlayerStatusx");
  EXPECT_EQ(StripControls(" \t\r"), "");
  EXPECT_EQ(StripControls("Player \x01Status\xff"), "PlayerStatus\xff");
  EXPECT_TRUE(IsBlankText(" \t\r\x01"));
  EXPECT_FALSE(IsBlankText(" a"));
}

}  // namespace
}  // namespace turnconv
