// A group line read once for both sections gives what cutting it into
// words and reading each word gives.
#include "sections/group_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/numbers.h"
#include "text/words.h"

namespace turnconv {
namespace {

// The plain reading of a line is the reference.
void ExpectReadAsWords(const GroupRow& row, std::string_view line) {
  const WordList words = SplitWords(line);
  for (const int k : {1, 2, 4, 5, 7, 8}) EXPECT_EQ(row.Word(line, k), words[k]) << "word " << k;
  for (const int k : {0, 3, 6, 9, 17, 18}) EXPECT_EQ(row.Word(line, k), "") << "word " << k;
  EXPECT_EQ(row.speed().Key(), TextToReal(words[3]).Key());
  EXPECT_EQ(row.armament(), TextToInt(words[4]));
  EXPECT_EQ(row.shields().Key(), TextToReal(words[6]).Key());
  EXPECT_EQ(row.mass().Key(), TextToReal(words[7]).Key());
}

TEST(GroupRowsTest, ARowReadsAsItsWords) {
  const std::string long_word(40, 'x');
  const std::vector<std::string> lines = {
      "3 Fighter 40.00 2 5.00 3.00 10.00 Alpha",
      "  1\tScout   12.00  1   1.00 1.00    3.00   Beta  extra words here",
      "",
      " \t ",                                   // one word: the last character
      "7 Probe 0 0 0 0 1.00 Gamma   ",           // ends in separators
      "2 " + long_word + " x 1.5 w -2 -8 " + long_word,  // cut words, no numbers
      std::string(230, ' ') + "1 Late 1 2 3 4 5 Delta",  // near the line's end
      "1 2",
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE("[" + line + "]");
    ExpectReadAsWords(ReadGroupRow(line), line);
  }
}

TEST(GroupRowsTest, EachLineIsReadOnceWhicheverTableTakesIt) {
  const SourceReport report(
      "a\r\n1 A 1 1 1 1 9 P\r\n2 B 2 2 2 2 8 Q\r\n3 C 3 3 3 3 7 R\r\n\r\n");
  GroupRows rows;
  rows.Read(report, 1, 3);
  const GroupRow first = rows.At(2);
  // The same table once more, a table from a line further on, and the
  // empty first row past the report's end.
  rows.Read(report, 1, 3);
  rows.Read(report, 2, 3);
  rows.Read(report, report.LineCount(), 1);
  for (std::size_t n = 1; n <= report.LineCount(); ++n) {
    SCOPED_TRACE(n);
    ExpectReadAsWords(rows.At(n), report.LineAt(n));
  }
  EXPECT_EQ(rows.At(2).Word(report.LineAt(2), 8), first.Word(report.LineAt(2), 8));
}

// Tables that overlap or leave lines between them, over many lines: every
// line read gives its own row.
TEST(GroupRowsTest, OverlappingTablesOverManyLines) {
  std::string text = "head\r\n";
  for (int n = 1; n <= 200; ++n)
    text += std::to_string(n) + " T" + std::to_string(n) + " " + std::to_string(n % 7) + " " +
            std::to_string(n % 5) + " 1 " + std::to_string(n % 3) + " " + std::to_string(n) +
            ".5 P" + std::to_string(n) + "\r\n";
  const SourceReport report(text);
  GroupRows rows;
  rows.Read(report, 60, 70);
  rows.Read(report, 1, 70);
  rows.Read(report, 150, 60);  // past the report's end
  for (std::size_t n = 1; n <= 200; ++n) {
    SCOPED_TRACE(n);
    if (n >= 130 && n < 150) continue;
    ExpectReadAsWords(rows.At(n), report.LineAt(n));
  }
}

}  // namespace
}  // namespace turnconv
