// Group lines put together in place: the characters, the numbers and the
// cut at the end of the room must come out as appending them one by one to
// a string and cutting it at 255 characters.
#include "text/line_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "text/numbers.h"
#include "reference_text.h"

namespace turnconv {
namespace {

TEST(LineBufferTest, ShortCopiesMoveExactlyTheirCharacters) {
  const std::string source = "0123456789abcdefghijklmnopqrstuvwxyzABCDEF";
  for (std::size_t n = 0; n <= 32; ++n) {
    SCOPED_TRACE(n);
    std::string target(40, '#');
    CopyShort(target.data() + 3, source.data() + 5, n);
    EXPECT_EQ(target, std::string(3, '#') + source.substr(5, n) + std::string(37 - n, '#'));
  }
}

TEST(LineBufferTest, NumbersAreTheTargetReportsText) {
  // Quick texts, halfway hundredths and values past the quick route.
  for (const char* value : {"0", "4.5", "-0.004", "2.675", "0.125", "12345.678", "1e12", "1e30",
                            "-1.7e38", "549755813887.5"}) {
    SCOPED_TRACE(value);
    LineBuffer line;
    line.Put("x ");
    line.PutReal(TextToReal(value));
    EXPECT_EQ(line.text(), "x " + testing::ReferenceRealText(TextToReal(value), 1, 2));
  }
}

// What goes past the room is dropped, words and numbers alike; the line
// cut at 255 characters is the same.
TEST(LineBufferTest, ALongLineKeepsWhatTheCutKeeps) {
  for (std::size_t lead = 200; lead <= 256; lead += 7) {
    SCOPED_TRACE(lead);
    LineBuffer line;
    std::string expected;
    line.Put(std::string(lead, 'w'));
    expected += std::string(lead, 'w');
    for (int i = 0; i < 6; ++i) {
      line.Put(' ');
      line.PutReal(TextToReal("123456.75"));
      line.Put(" Dorsu-603");
      line.PutReal(Real6::FromHalfUnits(99));
      expected += " 123456.75 Dorsu-60349.50";
    }
    line.PutReal(TextToReal("1e30"));
    expected += testing::ReferenceRealText(TextToReal("1e30"), 1, 2);
    EXPECT_EQ(line.text(), expected.substr(0, LineBuffer::kRoom));
  }
}

}  // namespace
}  // namespace turnconv
