// A table's rows converted and written in their place among the other
// target lines, on tables large and small.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "base/output.h"
#include "base/stop.h"
#include "sections/run.h"
#include "section_run.h"

namespace turnconv {
namespace {

// A row's target line names its row and repeats its source line; a row
// ending in "!" is made longer than a target line may be.
class EchoRows : public RowConverter {
 public:
  void Convert(std::size_t row, std::string_view line, LineWriter* out) const override {
    out->Put(std::to_string(row));
    out->Put(':');
    out->Put(line);
    if (!line.empty() && line.back() == '!') out->Put(std::string(300, '#'));
  }
};

std::string Expected(std::size_t row, std::string_view line) {
  std::string out = std::to_string(row) + ":" + std::string(line);
  if (!line.empty() && line.back() == '!') out.append(300, '#');
  return out.substr(0, TargetWriter::kLineLength) + "\r\n";
}

// Tables of `sizes` rows, each closed by an empty line but the last, which
// the end of the report closes; a size of 0 is a table whose one row is an
// empty line.
std::string Tables(const std::vector<std::size_t>& sizes) {
  std::string text;
  int n = 0;
  for (std::size_t t = 0; t < sizes.size(); ++t) {
    for (std::size_t r = 0; r < sizes[t]; ++r, ++n)
      text += "row " + std::to_string(n) + (n % 97 == 0 ? "!" : "") + "\r\n";
    if (sizes[t] == 0) text += "\r\n";
    if (t + 1 < sizes.size()) text += "\r\n";
  }
  return text;
}

TEST(ConvertRowsTest, RowsAreWrittenInPlaceCutAndInOrder) {
  // Tables far larger than one write, and the smallest ones.
  const std::vector<std::size_t> sizes = {1, 2500, 0, 700, 3000, 2799};
  testing::SectionRun s(Tables(sizes));
  std::string expected;
  std::size_t line = 0;
  for (const std::size_t size : sizes) {
    const std::string heading = "heading " + std::to_string(line) + std::string(300, '-');
    s.run.target.WriteLine(heading);
    expected += heading.substr(0, TargetWriter::kLineLength) + "\r\n";
    const std::size_t rows = ConvertRows(s.run.Context(), s.reader, EchoRows(), '.');
    // An empty first row is converted too.
    EXPECT_EQ(rows, size == 0 ? 1 : size);
    for (std::size_t r = 0; r < rows; ++r)
      expected += Expected(r, s.run.source.LineAt(line + r));
    line += rows + 1;  // the closing empty line is read as well
    EXPECT_EQ(s.reader.Position(), std::min(line, s.run.source.LineCount()));
  }
  // At the end of the report a table is its one empty first row.
  EXPECT_EQ(ConvertRows(s.run.Context(), s.reader, EchoRows(), '.'), 1u);
  expected += Expected(0, "");
  EXPECT_EQ(s.target.text(), expected);
  EXPECT_EQ(s.console.text(), std::string(1 + 2500 + 1 + 700 + 3000 + 2799 + 1, '.'));
}

TEST(ConvertRowsTest, WithoutATargetTheRowsAreOnlyRead) {
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet);
    StringOutput console;
    std::istringstream input;
    TestWorkspace workspace;
    turnconv::Run run(SourceReport(Tables({3, 2})), console, input);
    run.progress.SetQuiet(quiet);
    ReportReader reader(run.source, 0);
    EXPECT_EQ(ConvertRows(run.Context(), reader, EchoRows(), '+'), 3u);
    EXPECT_EQ(reader.ReadLine(), "row 3");
    EXPECT_EQ(console.text(), quiet ? "" : "+++");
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

TEST(ConvertRowsTest, AFailedWriteEndsTheTableBeforeItsProgress) {
  for (const std::size_t limit : {std::size_t{10}, std::size_t{100000}}) {
    SCOPED_TRACE(limit);
    testing::SectionRun s(Tables({20000}));
    FullDisk disk(limit);
    s.run.target.SetTarget(&disk);
    EXPECT_THROW(ConvertRows(s.run.Context(), s.reader, EchoRows(), '.'), IoError);
    EXPECT_EQ(s.console.text(), "");
  }
}

}  // namespace
}  // namespace turnconv
