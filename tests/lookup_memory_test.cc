// What the catalogue and the source report remember between lookups, so
// that the sections can search a large report many times over: remembered
// answers must follow every change of the catalogue and every move of the
// read position.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "catalogue/catalogue.h"
#include "text/numbers.h"
#include "text/source_report.h"
#include "report_reading.h"

namespace turnconv {
namespace {

Real6 R(const char* text) { return TextToReal(text); }

TEST(LookupMemoryTest, NameCompletionFollowsTheCatalogue) {
  PlanetCatalogue c;
  c.StartSurvey(100);
  c.AppendPlanet(R("1"), R("1"), "Alpha");
  EXPECT_EQ(c.CompletePlanetName("pha"), "Alpha");
  EXPECT_EQ(c.CompletePlanetName("ta"), "ta");
  EXPECT_EQ(c.CompletePlanetName(""), "Alpha");

  // A later planet that also completes the text wins, a new name completes
  // what nothing did, and the empty text follows the last planet.
  c.AppendPlanet(R("2"), R("2"), "Alphard");
  EXPECT_EQ(c.CompletePlanetName("pha"), "Alphard");
  EXPECT_EQ(c.CompletePlanetName(""), "Alphard");
  c.SetName(2, "Beta");
  EXPECT_EQ(c.CompletePlanetName("pha"), "Alpha");
  EXPECT_EQ(c.CompletePlanetName("ta"), "Beta");
  EXPECT_EQ(c.CompletePlanetName(""), "Beta");

  // A planet found by position gets its name after the lookup.
  const int n = c.FindOrAddPlanet(R("3"), R("3"), R("0"), R("0"));
  EXPECT_EQ(c.CompletePlanetName(""), "");  // the new last planet has no name yet
  EXPECT_EQ(c.CompletePlanetName("ta"), "Beta");
  c.SetName(n, "Zeta");
  EXPECT_EQ(c.CompletePlanetName("ta"), "Zeta");

  // A catalogue loaded anew has no names until the report's tables give them.
  ASSERT_EQ(c.LoadMap(c.EncodeMap()), PlanetCatalogue::MapLoad::kLoaded);
  EXPECT_EQ(c.CompletePlanetName("ta"), "ta");
  c.StartSurvey(100);
  EXPECT_EQ(c.CompletePlanetName(""), "");
}

TEST(LookupMemoryTest, TailSearchesFollowTheReadPosition) {
  testing::Reading r(
      "Zorg Groups\r\nline\r\nQuarrl Groups\r\nZorg Groups\r\nZorg Groups \r\nend\r\n");
  std::string_view line;
  ASSERT_TRUE(r.SeekTail("Zorg Groups", false, &line));
  EXPECT_EQ(r.ReadLine(), "line");
  ASSERT_TRUE(r.SeekTail("Groups", false, &line));
  EXPECT_EQ(line, "Quarrl Groups");
  ASSERT_TRUE(r.SeekTail("Zorg Groups", false, &line));
  EXPECT_EQ(r.ReadLine(), "Zorg Groups ");  // a trailing blank is no heading
  EXPECT_FALSE(r.SeekTail("Zorg Groups", false, &line));
  EXPECT_EQ(r.ReadLine(), "Zorg Groups");  // the miss rewound
  // Read past a heading by hand: the search goes on after it.
  EXPECT_EQ(r.ReadLine(), "line");
  ASSERT_TRUE(r.SeekTail("Zorg Groups", false, &line));
  EXPECT_EQ(r.ReadLine(), "Zorg Groups ");
  ASSERT_TRUE(r.SeekTail("Zorg Groups", true, &line));
  EXPECT_EQ(r.ReadLine(), "line");
}

}  // namespace
}  // namespace turnconv
