#include "driver/target_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "driver/output.h"
#include "driver/stop.h"
#include "text/source_report.h"

namespace turnconv {
namespace {

// A row's target line names its row and repeats its source line; a row
// ending in "!" is made longer than a target line may be.
class EchoRows : public RowConverter {
 public:
  void Convert(std::size_t row, std::string_view line, std::string* out) const override {
    *out += std::to_string(row);
    *out += ':';
    *out += line;
    if (!line.empty() && line.back() == '!') out->append(300, '#');
  }
};

std::string Expected(std::size_t row, std::string_view line) {
  std::string out = std::to_string(row) + ":" + std::string(line);
  if (!line.empty() && line.back() == '!') out.append(300, '#');
  return out.substr(0, TargetQueue::kLineLength) + "\r\n";
}

// Several tables' worth of rows with finished lines between them, as a
// large report gives; the same bytes whatever the number of threads.
TEST(TargetQueueTest, LinesKeepTheirOrderOnAnyNumberOfThreads) {
  std::string text;
  for (int i = 0; i < 9000; ++i) text += "row " + std::to_string(i) + (i % 97 == 0 ? "!" : "") + "\r\n";
  const SourceReport report(text);
  std::string expected;
  const auto converter = std::make_shared<EchoRows>();
  const auto fill = [&](TargetQueue& queue, std::string* want) {
    std::size_t line = 0;
    for (const std::size_t rows : {1u, 2500u, 0u, 700u, 3000u, 2799u}) {
      queue.AddLine("heading " + std::to_string(line) + std::string(300, '-'));
      if (want) *want += ("heading " + std::to_string(line) + std::string(300, '-')).substr(0, 255) + "\r\n";
      queue.AddConverted(report, line, rows, converter);
      if (want)
        for (std::size_t r = 0; r < rows; ++r) *want += Expected(r, report.LineAt(line + r));
      line += rows;
    }
    // Rows past the end of the report are empty lines.
    queue.AddConverted(report, 9000, 2, converter);
    if (want) *want += Expected(0, "") + Expected(1, "");
  };
  for (const unsigned threads : {1u, 2u, 3u, 4u, 16u, 0u}) {
    SCOPED_TRACE(threads);
    StringOutput out;
    TargetQueue queue(threads);
    queue.SetOutput(&out);
    fill(queue, expected.empty() ? &expected : nullptr);
    EXPECT_FALSE(queue.empty());
    queue.Flush();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(out.text(), expected);
    // Held again after a flush, and written after what came before.
    queue.AddLine("after");
    queue.Flush();
    EXPECT_EQ(out.text(), expected + "after\r\n");
  }
}

// Fails once `limit` bytes have been written.
class FullDisk : public Output {
 public:
  explicit FullDisk(std::size_t limit) : limit_(limit) {}
  void Write(std::string_view bytes) override {
    if (written_ + bytes.size() > limit_) throw IoError("cannot write the target", 28);
    written_ += bytes.size();
  }

 private:
  std::size_t limit_;
  std::size_t written_ = 0;
};

class ThrowingRows : public RowConverter {
 public:
  void Convert(std::size_t row, std::string_view, std::string* out) const override {
    if (row == 5000) throw std::runtime_error("converter failed");
    *out += "x";
  }
};

TEST(TargetQueueTest, FailuresOnAnyThreadReachFlush) {
  const SourceReport report(std::string(20000, '\n'));
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    {
      FullDisk out(10000);
      TargetQueue queue(threads);
      queue.SetOutput(&out);
      // Without threads the write fails as the lines are added.
      EXPECT_THROW(
          {
            queue.AddConverted(report, 0, 20000, std::make_shared<EchoRows>());
            queue.Flush();
          },
          IoError);
      queue.Flush();  // nothing is left over
    }
    {
      StringOutput out;
      TargetQueue queue(threads);
      queue.SetOutput(&out);
      EXPECT_THROW(
          {
            queue.AddConverted(report, 0, 20000, std::make_shared<ThrowingRows>());
            queue.Flush();
          },
          std::runtime_error);
    }
  }
}

TEST(TargetQueueTest, DroppedWithoutFlushWhileThreadsRun) {
  const SourceReport report(std::string(50000, '\n'));
  StringOutput out;
  {
    TargetQueue queue(4);
    queue.SetOutput(&out);
    queue.AddConverted(report, 0, 50000, std::make_shared<EchoRows>());
  }  // must neither hang nor crash
  EXPECT_LE(out.text().size(), std::size_t{50000} * 12);
}

}  // namespace
}  // namespace turnconv
