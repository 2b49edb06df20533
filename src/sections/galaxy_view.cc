/*
 * Marks gathered by planet number wait in two parallel vectors until TakeCatalogue joins them to
 * the catalogue's names and positions; a mark made after that call reaches `planets` only through
 * another call.
 */
#include "sections/galaxy_view.h"

#include "sections/run.h"

namespace turnconv {

void GalaxyView::MarkPlanet(int n, PlanetKind kind, std::string_view owner) {
  const auto at = static_cast<std::size_t>(n);
  if (kinds_.size() <= at) {
    kinds_.resize(at + 1, PlanetKind::kNotShown);
    owners_.resize(at + 1);
  }
  // An equal kind passes, so its owner replaces the earlier one.
  if (kind < kinds_[at]) return;
  kinds_[at] = kind;
  owners_[at] = std::string(owner);
}

void GalaxyView::TakeCatalogue(const Run& run) {
  game_name = run.header.game_name;
  own_race_name = run.header.own_race_name;
  turn_number = run.header.turn_number;
  space_size = run.catalogue.SpaceSize();
  planets.clear();
  for (int n = 1; n <= run.catalogue.PlanetCount(); ++n) {
    ViewPlanet planet;
    planet.number = n;
    const MapRecord& record = run.catalogue.Record(n);
    planet.x = record.x.ToDouble();
    planet.y = record.y.ToDouble();
    planet.name = run.catalogue.Name(n);
    const auto at = static_cast<std::size_t>(n);
    // The vectors reach only to the highest number marked; planets beyond it stay kNotShown.
    if (at < kinds_.size()) {
      planet.kind = kinds_[at];
      planet.owner = owners_[at];
    }
    planets.push_back(std::move(planet));
  }
}

}  // namespace turnconv
