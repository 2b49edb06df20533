#include "text/source_report.h"

#include <gtest/gtest.h>

#include <string>

namespace turnconv {
namespace {

TEST(ReadLineTest, LineEnds) {
  SourceReport r("one\r\ntwo\rthree\nfour\r\n\r\nafter\x1Ahidden\r\n");
  EXPECT_EQ(r.ReadLine(), "one");
  EXPECT_EQ(r.ReadLine(), "two");
  EXPECT_EQ(r.ReadLine(), "three");
  EXPECT_EQ(r.ReadLine(), "four");
  EXPECT_EQ(r.ReadLine(), "");
  EXPECT_FALSE(r.AtEndOfReport());
  EXPECT_EQ(r.ReadLine(), "after");
  EXPECT_TRUE(r.AtEndOfReport());
  EXPECT_EQ(r.ReadLine(), "");
  EXPECT_EQ(r.ReadLine(), "");
  r.Rewind();
  EXPECT_EQ(r.ReadLine(), "one");
}

TEST(ReadLineTest, LongLineIsCutAndItsRestSkipped) {
  SourceReport r(std::string(300, 'x') + "\r\nnext\r\n");
  EXPECT_EQ(r.ReadLine(), std::string(255, 'x'));
  EXPECT_EQ(r.ReadLine(), "next");
}

TEST(SeekKeyTest, MatchesWithoutBlanksAndCaseSensitive) {
  SourceReport r("player status\r\nPlayer Status\r\n P l a y\terStatus of the game\r\nend\r\n");
  std::string_view line;
  ASSERT_TRUE(r.SeekKey("PlayerStatus", &line));
  EXPECT_EQ(line, "Player Status");
  ASSERT_TRUE(r.SeekKey("PlayerStatus", &line));
  EXPECT_EQ(line, " P l a y\terStatus of the game");
  EXPECT_EQ(r.ReadLine(), "end");
}

TEST(SeekKeyTest, KeyOnLastLineIsNotFoundAndRewinds) {
  SourceReport r("first\r\nsecond\r\nPlayer Status\r\n");
  std::string_view line = "junk";
  r.ReadLine();
  EXPECT_FALSE(r.SeekKey("PlayerStatus", &line));
  EXPECT_EQ(line, "");
  EXPECT_EQ(r.ReadLine(), "first");
  // RewindSeekKey gives the last line read on a miss.
  EXPECT_FALSE(r.RewindSeekKey("Nothing", &line));
  EXPECT_EQ(line, "Player Status");
  EXPECT_EQ(r.ReadLine(), "first");
}

TEST(SeekKeyTest, EmptyKeyMatchesTheNextLine) {
  SourceReport r("a\r\nb\r\nc\r\n");
  std::string_view line;
  ASSERT_TRUE(r.SeekKey("", &line));
  EXPECT_EQ(line, "a");
}

TEST(SeekTailTest, MatchesLineEnds) {
  SourceReport r(
      "Your Worlds \r\nYour Worlds\r\nx\r\nOther Worlds\r\nlast\r\nZorg Worlds\r\n");
  std::string_view line;
  ASSERT_TRUE(r.SeekTail("Worlds", false, &line));
  EXPECT_EQ(line, "Your Worlds");
  ASSERT_TRUE(r.SeekTail("Worlds", false, &line));
  EXPECT_EQ(line, "Other Worlds");
  // Zorg Worlds stands on the last line: not found, rewound.
  EXPECT_FALSE(r.SeekTail("Worlds", false, &line));
  EXPECT_EQ(r.ReadLine(), "Your Worlds ");
  ASSERT_TRUE(r.SeekTail("Worlds", true, &line));
  EXPECT_EQ(line, "Your Worlds");
}

}  // namespace
}  // namespace turnconv
