// The line the sections hand on, as their order says: each leaves the
// example report where the table of sections says, and two sections run in
// the other order convert another report.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sections/run.h"
#include "sections/sections.h"
#include "section_run.h"
#include "test_support.h"

namespace turnconv {
namespace {

using testing::DataFile;
using testing::RunInMemory;

using testing::Example;

// The example game's second turn, set up as a conversion has it before its
// sections: the map of the first turn merged, the report rewound.
struct SecondTurn : testing::SectionRun {
  SecondTurn() : SectionRun(Example("turn2.rep")) {
    auto first = RunInMemory({{"turn1.rep", Example("turn1.rep")}}, {"turn1.rep"}, "160\n");
    run.header.own_race_name = "Velthari";
    run.header.game_name = "Kestrel4";
    run.header.turn_number = 24;
    run.random_seed = 7;
    LoadPlanets(run, first.File("Kestrel4.map"));
  }
};

TEST(HandoverTest, EachSectionLeavesTheReportAsTheOrderSays) {
  // RunSection hands on what the table says; each section, run from the
  // start the table gives it, leaves the report there by itself too.
  SecondTurn turn;
  std::size_t left = 0;
  for (const SectionStep& step : kSectionOrder) {
    SCOPED_TRACE(step.name);
    const std::size_t start = step.starts == StartsAt::kFirstLine ? 0 : left;
    const std::size_t own = step.convert(turn.run.Context(), start);
    switch (step.leaves) {
      case Leaves::kRewound:
        EXPECT_EQ(own, 0u);
        break;
      case Leaves::kUnchanged:
        EXPECT_EQ(own, start);
        break;
      case Leaves::kAfterItsTable:
        // Every table is in the example report: none leaves it rewound.
        EXPECT_GT(own, 0u);
        break;
    }
    left = own;
  }
  // And the whole run gives the conversion's own target report.
  auto first = RunInMemory({{"turn1.rep", Example("turn1.rep")}}, {"turn1.rep"}, "160\n");
  auto whole = RunInMemory({{"turn2.rep", Example("turn2.rep")},
                            {"Kestrel4.map", first.File("Kestrel4.map")}},
                           {"turn2.rep"});
  EXPECT_TRUE(turn.target.text() == whole.File("Velth024.rep"));
}

// Other races' groups are looked for on from the end of the player's own:
// run before them, from the first line, the search finds the group tables
// of the battles, and the section converts those instead.
TEST(HandoverTest, OtherGroupsBeforeYourGroupsConvertTheBattlesGroups) {
  std::vector<SectionStep> swapped(std::begin(kSectionOrder), std::end(kSectionOrder));
  const auto find = [&](const char* name) {
    for (std::size_t i = 0; i < swapped.size(); ++i)
      if (std::string(swapped[i].name) == name) return i;
    return swapped.size();
  };
  std::swap(swapped[find("your groups")], swapped[find("other groups")]);
  SecondTurn in_order;
  std::size_t left = 0;
  for (const SectionStep& step : kSectionOrder) left = RunSection(in_order.run, step, left);
  SecondTurn out_of_order;
  left = 0;
  for (const SectionStep& step : swapped) left = RunSection(out_of_order.run, step, left);
  const std::string expected = in_order.target.text();
  const std::string got = out_of_order.target.text();
  EXPECT_NE(got, expected);
  // The battle at Zorel's Quarrl Dreadmaw, which no group table after the
  // player's own lists, turns up among the other races' groups.
  const auto other_groups = [](const std::string& text) {
    return testing::TextBetween(text, "\t\tQuarrl Groups", "\t\tUnidentified Groups");
  };
  ASSERT_NE(other_groups(expected), "(missing)");
  EXPECT_EQ(other_groups(expected).find("Dreadmaw"), std::string::npos) << other_groups(expected);
  EXPECT_NE(other_groups(got).find("Dreadmaw"), std::string::npos) << other_groups(got);
}

}  // namespace
}  // namespace turnconv
