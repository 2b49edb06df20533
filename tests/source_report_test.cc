#include "text/source_report.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>
#include "report_reading.h"

namespace turnconv {
namespace {

TEST(ReadLineTest, LineEnds) {
  testing::Reading r("one\r\ntwo\rthree\nfour\r\n\r\nafter\x1Ahidden\r\n");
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
  testing::Reading r(std::string(300, 'x') + "\r\nnext\r\n");
  EXPECT_EQ(r.ReadLine(), std::string(255, 'x'));
  EXPECT_EQ(r.ReadLine(), "next");
}

TEST(SeekKeyTest, MatchesWithoutBlanksAndCaseSensitive) {
  testing::Reading r("player status\r\nPlayer Status\r\n P l a y\terStatus of the game\r\nend\r\n");
  std::string_view line;
  ASSERT_TRUE(r.SeekKey("PlayerStatus", &line));
  EXPECT_EQ(line, "Player Status");
  ASSERT_TRUE(r.SeekKey("PlayerStatus", &line));
  EXPECT_EQ(line, " P l a y\terStatus of the game");
  EXPECT_EQ(r.ReadLine(), "end");
}

TEST(SeekKeyTest, KeyOnLastLineIsNotFoundAndRewinds) {
  testing::Reading r("first\r\nsecond\r\nPlayer Status\r\n");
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
  testing::Reading r("a\r\nb\r\nc\r\n");
  std::string_view line;
  ASSERT_TRUE(r.SeekKey("", &line));
  EXPECT_EQ(line, "a");
}

TEST(SeekTailTest, MatchesLineEnds) {
  testing::Reading r(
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


TEST(SkipToTextTest, FindsTheNextLineHoldingTheText) {
  const std::string long_line = std::string(252, 'x') + "Worlds";  // past the 255 kept
  testing::Reading r("a\r\n" + long_line + "\r\nthe Worlds here\r\nWor\r\nlds\r\nWorlds\r\n");
  ASSERT_TRUE(r.SkipToText("Worlds"));
  EXPECT_EQ(r.ReadLine(), "the Worlds here");
  // Not across a line end; the last line counts.
  ASSERT_TRUE(r.SkipToText("Worlds"));
  EXPECT_EQ(r.ReadLine(), "Worlds");
  EXPECT_FALSE(r.SkipToText("Worlds"));
  EXPECT_TRUE(r.AtEndOfReport());
  r.Rewind();
  EXPECT_FALSE(r.SkipToText("nowhere"));
  EXPECT_TRUE(r.AtEndOfReport());
}

TEST(RowsAheadTest, FirstRowEvenWhenEmptyThenUpToAnEmptyLine) {
  testing::Reading r("head\r\nr1\r\nr2\r\n\r\n\r\nlast\r\n");
  r.ReadLine();
  EXPECT_EQ(r.RowsAhead(), 2u);
  EXPECT_EQ(r.Position(), 1u);  // nothing read
  r.ReadLine();
  r.ReadLine();
  EXPECT_EQ(r.RowsAhead(), 1u);  // an empty first row, then an empty line
  r.ReadLine();
  r.ReadLine();
  EXPECT_EQ(r.RowsAhead(), 1u);  // the last line, then the end
  r.ReadLine();
  EXPECT_EQ(r.RowsAhead(), 1u);  // at the end: one empty row
  EXPECT_EQ(r.LineAt(1), "r1");
  EXPECT_EQ(r.LineAt(99), "");
}

// Line ends are found many characters at a time; every line of megabytes
// of text must come out as from a plain walk through it, whatever its line
// ends and wherever they fall in a block of characters.
TEST(ReadLineTest, LargeReportsGiveTheSameLines) {
  std::mt19937 random(9);
  const char* ends[] = {"\r\n", "\n", "\r", "\r\n\r\n", "\n\r"};
  std::string text;
  std::vector<std::string> expected;
  while (text.size() < (std::size_t{3} << 20)) {
    // Never empty: a CR at the end of one line end and an LF at the start
    // of the next would make one CR LF.
    std::string line(1 + random() % 120, 'a');
    for (char& c : line) c = static_cast<char>('a' + random() % 26);
    if (random() % 50 == 0) line.assign(300 + random() % 100, 'L');
    const std::string end = ends[random() % 5];
    text += line + end;
    expected.push_back(line.substr(0, 255));
    // The extra line ends make empty lines of their own.
    if (end == "\r\n\r\n" || end == "\n\r") expected.emplace_back();
  }
  testing::Reading r(text);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_FALSE(r.AtEndOfReport()) << "line " << i;
    ASSERT_EQ(r.ReadLine(), expected[i]) << "line " << i;
  }
  EXPECT_TRUE(r.AtEndOfReport());

  // A character 26 anywhere ends the report: what comes before it reads as
  // that text alone would.
  for (int n = 0; n < 40; ++n) {
    const std::size_t cut = n < 20 ? static_cast<std::size_t>(n) : random() % text.size();
    SourceReport whole(text.substr(0, cut) + "\x1A" "MARK" + text.substr(cut));
    SourceReport before(text.substr(0, cut));
    ASSERT_EQ(whole.LineCount(), before.LineCount()) << "cut at " << cut;
    for (std::size_t i = 0; i < before.LineCount(); ++i)
      ASSERT_EQ(whole.LineAt(i), before.LineAt(i)) << "cut at " << cut << ", line " << i;
    EXPECT_FALSE(whole.FindText("MARK", 0)) << "cut at " << cut;  // only after the 26
  }
}

// A line is plain when it holds blanks and printable ASCII alone, wherever
// the one other byte falls among the characters looked at together; the
// line end and what follows it do not count.
TEST(PlainLineTest, OneOtherByteAnywhereMakesALineOtherThanPlain) {
  for (const std::size_t length : {std::size_t{3}, std::size_t{12}, std::size_t{40}}) {
    for (const char other : {'\t', '\x01', '\x1F', '\x7F', '\x80', '\xA0', '\xFF'}) {
      for (std::size_t at = 0; at < length; ++at) {
        std::string line(length, '~');
        line[0] = ' ';
        line[at] = other;
        const SourceReport r(line + "\r\n" + std::string(length, ' ') + "\n\x7F");
        SCOPED_TRACE(::testing::Message() << length << " " << int(other) << " at " << at);
        EXPECT_FALSE(r.IsPlainLine(0));
        EXPECT_TRUE(r.IsPlainLine(1));
        EXPECT_FALSE(r.IsPlainLine(2));
      }
    }
  }
}

}  // namespace
}  // namespace turnconv
