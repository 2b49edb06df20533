// What a conversion learnt about the galaxy, for a front end that draws it.
// Filling it changes nothing that the conversion writes.
#ifndef TURNCONV_SECTIONS_GALAXY_VIEW_H_
#define TURNCONV_SECTIONS_GALAXY_VIEW_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace turnconv {

class Run;

/// How the report showed a planet; a later kind says more than an earlier.
enum class PlanetKind : std::uint8_t {
  kNotShown = 0,      ///< in the map file only
  kUnidentified = 1,  ///< a position only
  kUninhabited = 2,   ///< the other-worlds table with its values
  kOtherRace = 3,     ///< a race's table
  kOwn = 4,           ///< the player's own table
};

/// One catalogued planet: its position as the source report gives it
/// (from the galaxy's middle, y growing upwards).
struct ViewPlanet {
  int number = 0;
  double x = 0, y = 0;
  std::string name;
  PlanetKind kind = PlanetKind::kNotShown;
  std::string owner;  ///< the race of a race's table
};

/// One of the player's groups in space, on its way to a planet.
struct ViewGroup {
  std::string group;        ///< word 1 of its row, the group's number
  std::string destination;  ///< the completed planet name
  int destination_number = 0;  ///< 0 when no catalogued planet has that name
  double distance = 0;         ///< what is left to fly
};

/// Filled by a conversion that is given one (ConversionOptions).
struct GalaxyView {
  std::string game_name;
  std::string own_race_name;
  int turn_number = 0;
  int space_size = 0;  ///< 0 when the run stopped before the catalogue
  int stop_code = -1;  ///< the stop code when the run ended with one
  std::vector<ViewPlanet> planets;  ///< planets 1 to PlanetCount, in order
  std::vector<ViewGroup> groups;

  /// How the report shows planet n; kept when a table says less.
  void MarkPlanet(int n, PlanetKind kind, std::string_view owner = {});
  /// Takes the catalogue's planets and the header's values from the run.
  void TakeCatalogue(const Run& run);

 private:
  std::vector<PlanetKind> kinds_;
  std::vector<std::string> owners_;
};

}  // namespace turnconv

#endif  // TURNCONV_SECTIONS_GALAXY_VIEW_H_
