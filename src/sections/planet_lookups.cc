/*
 * Turns the catalogue's answer 0, its sign for no planet or no room, into a fatal stop, so that
 * callers can use the number they get as a record's index without testing it.
 */
#include "sections/planet_lookups.h"

#include "base/stop.h"

namespace turnconv {

int PlanetNamed(const PlanetCatalogue& catalogue, std::string_view name) {
  const int n = catalogue.PlanetByName(name);
  if (n == 0) FatalStop(StopCode::kUnknownPlanet);
  return n;
}

int PlanetAt(PlanetCatalogue& catalogue, Real6 x, Real6 y, Real6 r, Real6 s) {
  const int n = catalogue.FindOrAddPlanet(x, y, r, s);
  if (n == 0) FatalStop(StopCode::kGameFull);
  return n;
}

int NewPlanet(PlanetCatalogue& catalogue, Real6 x, Real6 y, std::string_view name) {
  const int n = catalogue.AppendPlanet(x, y, name);
  if (n == 0) FatalStop(StopCode::kGameFull);
  return n;
}

}  // namespace turnconv
