// Reports saved by an editor in another form: repaired to the game's own
// bytes, or refused when a character cannot have come from the game.
#include <gtest/gtest.h>

#include <string>

#include "text/report_repair.h"
#include "test_support.h"

namespace turnconv {
namespace {

using testing::DataFile;
using testing::RunInMemory;

std::string Utf16(const std::string& bytes, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : bytes) {
    if (big_endian) out.push_back('\0');
    out.push_back(c);
    if (!big_endian) out.push_back('\0');
  }
  return out;
}

std::string DoubleLineEnds(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

TEST(ReportRepairTest, FormsAndWhatTheyGive) {
  const std::string plain = "Nebrix T G Turn 3 Report Me\r\n\r\nLine \xE9\r\n\x1A";
  struct Case {
    const char* name;
    std::string saved;
    ReportRepair::Outcome outcome;
    const char* what;
  } cases[] = {
      {"intact", plain, ReportRepair::Outcome::kIntact, ""},
      {"utf-8 mark", "\xEF\xBB\xBF" + plain, ReportRepair::Outcome::kRepaired,
       "a byte-order mark"},
      {"utf-16 little", Utf16(plain, false), ReportRepair::Outcome::kRepaired, "UTF-16"},
      {"utf-16 big", Utf16(plain, true), ReportRepair::Outcome::kRepaired, "UTF-16"},
      {"doubled", DoubleLineEnds(plain), ReportRepair::Outcome::kRepaired, "doubled line ends"},
      {"utf-16 doubled", Utf16(DoubleLineEnds(plain), false), ReportRepair::Outcome::kRepaired,
       "UTF-16 and doubled line ends"},
      // Only some line ends doubled: not one conversion too many, so left
      // as it is (the empty lines are the report's own business).
      {"some doubled", "a\r\r\nb\r\nc\r\r\n", ReportRepair::Outcome::kIntact, ""},
      {"lone cr", "a\rb\r\r\n", ReportRepair::Outcome::kIntact, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string repaired = "untouched";
    const ReportRepair repair = RepairReport(c.saved, &repaired);
    EXPECT_EQ(repair.outcome, c.outcome);
    EXPECT_EQ(repair.what, c.what);
    if (c.outcome == ReportRepair::Outcome::kRepaired)
      EXPECT_EQ(repaired, plain);
    else
      EXPECT_EQ(repaired, "untouched");
  }
}

TEST(ReportRepairTest, Utf16CharacterBeyondOneByteIsRefusedWithItsLine) {
  std::string saved = Utf16("Nebrix T G Turn 3 Report Me\r\nok\r\nx", false);
  saved[saved.size() - 1] = '\x01';  // U+0178 on the third line
  std::string repaired;
  const ReportRepair repair = RepairReport(saved, &repaired);
  EXPECT_EQ(repair.outcome, ReportRepair::Outcome::kRefused);
  EXPECT_NE(repair.what.find("line 3 "), std::string::npos) << repair.what;

  const auto result = RunInMemory({{"t.rep", saved}}, {"t.rep"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.console.find("The report t.rep cannot be read: it is saved as UTF-16"),
            std::string::npos)
      << result.console;
  EXPECT_EQ(result.workspace.files.size(), 1u);  // nothing written, not even the lock
  EXPECT_TRUE(result.workspace.calls.empty());
}

// Each repaired form of the example game's second turn, converted after the
// first turn, gives the plain report's target and map byte for byte.
TEST(ReportRepairTest, RepairedExampleTurnGivesThePlainBytes) {
  const std::string turn1 = DataFile("../../examples/turn1.rep");
  const std::string turn2 = DataFile("../../examples/turn2.rep");
  auto first = RunInMemory({{"turn1.rep", turn1}}, {"turn1.rep"}, "160\n");
  ASSERT_EQ(first.status, 0) << first.console;
  const std::string map = first.File("Kestrel4.map");
  auto plain = RunInMemory({{"Kestrel4.map", map}, {"turn2.rep", turn2}}, {"turn2.rep"});
  ASSERT_EQ(plain.status, 0) << plain.console;
  const std::pair<const char*, std::string> forms[] = {
      {"utf-8 mark", "\xEF\xBB\xBF" + turn2},
      {"utf-16 little", Utf16(turn2, false)},
      {"utf-16 big", Utf16(turn2, true)},
      {"doubled line ends", DoubleLineEnds(turn2)},
  };
  for (const auto& [name, saved] : forms) {
    SCOPED_TRACE(name);
    auto result = RunInMemory({{"Kestrel4.map", map}, {"turn2.rep", saved}}, {"turn2.rep"});
    EXPECT_EQ(result.status, 0) << result.console;
    EXPECT_NE(result.console.find("Reading turn2.rep as the game wrote it"), std::string::npos);
    EXPECT_TRUE(result.File("Velth024.rep") == plain.File("Velth024.rep"));
    EXPECT_TRUE(result.File("Kestrel4.map") == plain.File("Kestrel4.map"));
  }
}

}  // namespace
}  // namespace turnconv
