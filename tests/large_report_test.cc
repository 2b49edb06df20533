// A report with many thousands of group lines is converted on several
// threads; the result must not depend on how many there are.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "driver/convert.h"
#include "test_support.h"

namespace turnconv {
namespace {

// The example game's first turn with every row of its group tables (its
// own and the other races') repeated: some twenty thousand rows.
std::string LargeReport() {
  std::istringstream in(testing::DataFile("../../examples/turn1.rep"));
  std::string out, line;
  bool in_table = false;
  while (std::getline(in, line)) {
    const std::string bare = line.substr(0, line.find('\r'));
    if (bare.empty()) in_table = false;
    const int copies = in_table ? 600 : 1;
    for (int i = 0; i < copies; ++i) out += line + "\n";
    if (bare.rfind(" #  N", 0) == 0 || bare.rfind(" G    #", 0) == 0 || bare.rfind("#  N", 0) == 0)
      in_table = true;
  }
  return out;
}

struct Result {
  int status;
  std::string console;
  std::map<std::string, std::string> files;
};

Result Convert(const std::string& report, unsigned threads) {
  MemoryWorkspace workspace;
  workspace.files["turn.rep"] = report;
  StringOutput console;
  std::istringstream input("160\n");
  ConversionOptions options;
  options.random_seed = 11;
  options.conversion_threads = threads;
  Result r;
  r.status = RunConversion({"turn.rep", "out.rep"}, workspace, console, input, options);
  r.console = console.text();
  r.files = workspace.files;
  return r;
}

TEST(LargeReportTest, SameResultOnAnyNumberOfThreads) {
  const std::string report = LargeReport();
  ASSERT_GT(report.size(), std::size_t{1} << 20);
  const Result one = Convert(report, 1);
  ASSERT_EQ(one.status, 0) << one.console;
  ASSERT_GT(one.files.at("out.rep").size(), report.size());
  for (const unsigned threads : {3u, 8u, 0u}) {
    SCOPED_TRACE(threads);
    const Result many = Convert(report, threads);
    EXPECT_EQ(many.status, one.status);
    EXPECT_EQ(many.console, one.console);
    EXPECT_TRUE(many.files == one.files);
  }
}

}  // namespace
}  // namespace turnconv
