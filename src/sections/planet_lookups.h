// The catalogue's lookups as the sections use them: a lookup that finds no
// planet, or a catalogue that is full, ends the run with its stop code.
#ifndef TURNCONV_SECTIONS_PLANET_LOOKUPS_H_
#define TURNCONV_SECTIONS_PLANET_LOOKUPS_H_

#include <string_view>

#include "catalogue/catalogue.h"

namespace turnconv {

/// The last planet named `name`; stop 41 when the report's planet tables
/// list none of that name.
int PlanetNamed(const PlanetCatalogue& catalogue, std::string_view name);
/// The last planet at (x, y), or a new one; stop 201 past 1000 planets.
int PlanetAt(PlanetCatalogue& catalogue, Real6 x, Real6 y, Real6 r, Real6 s);
/// A new planet of the first-run survey; stop 201 past 1000 planets.
int NewPlanet(PlanetCatalogue& catalogue, Real6 x, Real6 y, std::string_view name);

}  // namespace turnconv

#endif  // TURNCONV_SECTIONS_PLANET_LOOKUPS_H_
