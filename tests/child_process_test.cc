// Starting the built turnconv from the tests: a child that cannot start
// says why, and arguments reach the child as they were given.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace turnconv {
namespace {

TEST(ChildProcessTest, AProgramThatCannotStartGivesTheSystemsReason) {
  testing::ScratchDir dir("child");
  const testing::internal::ChildFile in("stdin");
  const testing::internal::ChildFile out("stdout");
  { std::ofstream(in.path(), std::ios::binary) << ""; }
  std::string failure;
  const std::string missing = (dir.path() / "no-such-program.exe").string();
  const int status =
      testing::internal::StartAndWait(missing, dir.path(), {}, in.path(), out.path(), &failure);
  EXPECT_EQ(status, -1);
  // "file not found" is error 2 on both POSIX systems and Windows.
  EXPECT_NE(failure.find("no-such-program.exe"), std::string::npos) << failure;
  EXPECT_NE(failure.find(": error 2: "), std::string::npos) << failure;
}

TEST(ChildProcessTest, ArgumentsArriveUnchanged) {
  testing::ScratchDir dir("child");
  dir.Write("my turn.rep", testing::Lines({"Nebrix Trevalor Nova9 Turn 12 Report Zorgons"}) +
                               testing::StatusAndPlanetTables() + testing::EmptyTextMap() +
                               testing::Lines({"end"}));
  const auto result = testing::RunBinary(dir, {"my turn.rep", " the result .rep"}, "200\r\n");
  EXPECT_EQ(result.status, 0) << result.console;
  EXPECT_TRUE(dir.Exists(" the result .rep")) << result.console;
  // An empty second argument still counts: the default name.
  const auto empty = testing::RunBinary(dir, {"my turn.rep", ""});
  EXPECT_EQ(empty.status, 0) << empty.console;
  EXPECT_TRUE(dir.Exists("Zorgo012.rep")) << empty.console;
}

}  // namespace
}  // namespace turnconv
