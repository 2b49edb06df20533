#include "catalogue/catalogue.h"

#include <gtest/gtest.h>

#include <string>

#include "base/stop.h"
#include "sections/planet_lookups.h"
#include "text/numbers.h"

namespace turnconv {
namespace {

Real6 R(const char* text) { return TextToReal(text); }

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

TEST(MapFileTest, FortyEightByteExampleDecodes) {
  const std::string bytes = Bytes({0x87, 0, 0, 0, 0, 0x48}) + std::string(18, '\0') +
                            Bytes({0x84, 0, 0, 0, 0, 0x48, 0x82, 0, 0, 0, 0, 0xD0}) +
                            std::string(12, '\0');
  PlanetCatalogue c;
  ASSERT_EQ(c.LoadMap(bytes), PlanetCatalogue::MapLoad::kLoaded);
  EXPECT_EQ(c.SpaceSize(), 100);
  ASSERT_EQ(c.PlanetCount(), 1);
  EXPECT_EQ(c.Record(1).x, R("12.5"));
  EXPECT_EQ(c.Record(1).y, R("-3.25"));
  EXPECT_TRUE(c.Record(1).s.IsZero());
  EXPECT_EQ(c.EncodeMap(), bytes);
}

// Damaged and odd map files, each with what survives.
TEST(MapFileTest, DamagedFiles) {
  PlanetCatalogue c;
  EXPECT_EQ(c.LoadMap(""), PlanetCatalogue::MapLoad::kNoRecord);
  EXPECT_EQ(c.LoadMap(std::string(23, 'x')), PlanetCatalogue::MapLoad::kNoRecord);
  // Record 0 alone: a catalogue without planets.
  c.StartSurvey(200);
  const std::string galaxy = c.EncodeMap();
  ASSERT_EQ(c.LoadMap(galaxy), PlanetCatalogue::MapLoad::kLoaded);
  EXPECT_EQ(c.PlanetCount(), 0);
  EXPECT_EQ(c.SpaceSize(), 200);
  // A partial last record is ignored.
  ASSERT_EQ(c.LoadMap(galaxy + std::string(30, '\0')), PlanetCatalogue::MapLoad::kLoaded);
  EXPECT_EQ(c.PlanetCount(), 1);
  // Entry 0's other reals are written back as read, even meaningless ones.
  std::string odd = galaxy;
  odd[6] = 0;
  odd[7] = 0x55;
  odd[12] = static_cast<char>(0x90);
  ASSERT_EQ(c.LoadMap(odd), PlanetCatalogue::MapLoad::kLoaded);
  EXPECT_EQ(c.EncodeMap(), odd);
  // A huge galaxy size does not make a wild integer.
  c.StartSurvey(1);
  std::string huge = c.EncodeMap();
  huge[0] = static_cast<char>(0xF0);
  ASSERT_EQ(c.LoadMap(huge), PlanetCatalogue::MapLoad::kLoaded);
  EXPECT_EQ(c.SpaceSize(), 0);
}

TEST(MapFileTest, MoreThanThousandPlanetsAreRefusedAsTheyStand) {
  PlanetCatalogue c;
  c.StartSurvey(100);
  std::string bytes = c.EncodeMap();
  bytes += std::string(1001 * 24, '\0');
  EXPECT_EQ(c.LoadMap(bytes), PlanetCatalogue::MapLoad::kTooManyPlanets);
  EXPECT_EQ(c.PlanetCount(), 0);  // as it was
  bytes.resize(1001 * 24);
  EXPECT_EQ(c.LoadMap(bytes), PlanetCatalogue::MapLoad::kLoaded);
  EXPECT_EQ(c.PlanetCount(), 1000);
}

TEST(CatalogueTest, FindOrAddByExactPosition) {
  PlanetCatalogue c;
  c.StartSurvey(100);
  EXPECT_EQ(c.FindOrAddPlanet(R("10"), R("20"), R("1"), R("2")), 1);
  EXPECT_EQ(c.FindOrAddPlanet(R("30"), R("40"), R("0"), R("0")), 2);
  EXPECT_EQ(c.FindOrAddPlanet(R("10.0"), R("20"), R("5"), R("6")), 1);
  EXPECT_EQ(c.Record(1).s, R("2"));  // an existing entry keeps its values
  EXPECT_EQ(c.Record(1).r, R("1"));
  EXPECT_TRUE(c.Seen(1));
  // Two entries at one position: the higher number wins.
  c.AppendPlanet(R("30"), R("40"), "Twin");
  EXPECT_EQ(c.FindOrAddPlanet(R("30"), R("40"), R("0"), R("0")), 3);
  EXPECT_TRUE(c.Seen(3));
  // Every zero is the same position, whatever bytes it was read with.
  EXPECT_EQ(c.FindOrAddPlanet(Real6(), R("-0"), R("0"), R("0")), 4);
  EXPECT_EQ(c.FindOrAddPlanet(Real6::FromBytes({0, 1, 2, 3, 4, 0x85}), Real6(), R("0"), R("0")), 4);
}

TEST(CatalogueTest, AThousandPlanetsFillIt) {
  PlanetCatalogue c;
  c.StartSurvey(100);
  for (int i = 0; i < 1000; ++i) c.AppendPlanet(Real6::FromExtended(i), R("0"), "p");
  EXPECT_EQ(c.FindOrAddPlanet(R("-1"), R("0"), R("0"), R("0")), 0);
  EXPECT_EQ(c.AppendPlanet(R("-1"), R("0"), "q"), 0);
  EXPECT_EQ(c.FindOrAddPlanet(R("5"), R("0"), R("0"), R("0")), 6);  // a known one still
  EXPECT_EQ(c.PlanetCount(), 1000);
  // The sections stop the run there, and save the thousand.
  try {
    PlanetAt(c, R("-1"), R("0"), R("0"), R("0"));
    FAIL() << "no stop";
  } catch (const StopRun& stop) {
    EXPECT_EQ(stop.code, StopCode::kGameFull);
    EXPECT_TRUE(StopSavesMap(stop.code));
  }
}

TEST(CatalogueTest, NamesAndCompletion) {
  PlanetCatalogue c;
  c.StartSurvey(100);
  c.AppendPlanet(R("1"), R("1"), "Alpha");
  c.AppendPlanet(R("2"), R("2"), "Beta");
  c.AppendPlanet(R("3"), R("3"), "Alphabet");
  c.AppendPlanet(R("4"), R("4"), "ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_EQ(c.Name(4), "ABCDEFGHIJKLMNOPQRSTU");
  EXPECT_EQ(c.PlanetByName("Beta"), 2);
  EXPECT_EQ(c.PlanetByName("beta"), 0);
  EXPECT_EQ(c.PlanetByName("ABCDEFGHIJKLMNOPQRSTUVWXY"), 0);
  EXPECT_EQ(c.CompletePlanetName("ta"), "Beta");
  EXPECT_EQ(c.CompletePlanetName("pha"), "Alphabet");  // the last match
  EXPECT_EQ(c.CompletePlanetName("phab"), "Alphabet");
  EXPECT_EQ(c.CompletePlanetName("Alpha"), "Alpha");   // nothing continues it
  EXPECT_EQ(c.CompletePlanetName("zz"), "zz");
  EXPECT_EQ(c.CompletePlanetName(""), c.Name(4));      // empty matches all
  // A copy of the names for a table's rows stays as it was made.
  const auto names = c.Completer();
  c.SetName(2, "Zeta");
  EXPECT_EQ(names->Complete("ta"), "Beta");
  EXPECT_EQ(c.CompletePlanetName("ta"), "Zeta");
  EXPECT_EQ(c.Completer()->Complete("ta"), "Zeta");
  try {
    PlanetNamed(c, "Gamma");
    FAIL() << "no stop";
  } catch (const StopRun& stop) {
    EXPECT_EQ(stop.code, StopCode::kUnknownPlanet);
  }
}

}  // namespace
}  // namespace turnconv
