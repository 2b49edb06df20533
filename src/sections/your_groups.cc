// Your groups: the player's own groups, each marked as in orbit or in
// space. The source report does not say where a group in space comes from,
// so its F column gets a planet number drawn at random.
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "sections/run.h"
#include "base/stop.h"
#include "sections/sections.h"
#include "text/numbers.h"
#include "text/words.h"

namespace turnconv {
namespace {

/// The rows of the table: each row's planet number for a group in space is
/// drawn, in row order, before the rows are converted.
class YourGroupRows : public RowConverter {
 public:
  YourGroupRows(std::shared_ptr<const NameCompleter> names, std::vector<int> origins)
      : names_(std::move(names)), origins_(std::move(origins)) {}

  void Convert(std::size_t row, std::string_view line, std::string* out) const override {
    const WordList words = SplitWords(line);
    for (int k = 1; k <= 9; ++k) {
      *out += words[k];
      *out += ' ';
    }
    *out += names_->Complete(words[10]);
    *out += ' ';
    // A distance left to fly means the group is in space; anything that
    // reads as 0 (no word, "-", 0.00) means it is in orbit.
    if (!TextToReal(words[11]).IsZero()) {
      *out += '#';
      *out += IntToText(origins_[row]);
      *out += ' ';
      *out += words[11];
      *out += " 0 0 - In_Space";
    } else {
      *out += "- - 0 0 - In_Orbit";
    }
  }

 private:
  std::shared_ptr<const NameCompleter> names_;
  std::vector<int> origins_;
};

// The rows ahead, read without moving on: the groups in space and where
// they fly.
void TellGroupsInSpace(const Run& run, GalaxyView& view) {
  const std::size_t first = run.source.Position();
  const std::shared_ptr<const NameCompleter> names = run.catalogue.Completer();
  // Counted once: counting walks the whole table, and a compiler that
  // cannot see that the loop changes no line counts again at every row.
  const std::size_t rows = run.source.RowsAhead();
  for (std::size_t row = 0; row < rows; ++row) {
    const WordList words = SplitWords(run.source.LineAt(first + row));
    const Real6 distance = TextToReal(words[11]);
    if (distance.IsZero()) continue;
    ViewGroup group;
    group.group = std::string(words[1]);
    group.destination = std::string(names->Complete(words[10]));
    group.destination_number = names->Find(words[10]);
    group.distance = distance.ToDouble();
    view.groups.push_back(std::move(group));
  }
}

}  // namespace

void ConvertYourGroups(Run& run) {
  std::string_view line;
  // The search starts at the top: the production table rewound the report.
  if (!run.source.SeekKey("YourGroups", &line)) return;
  run.Say("Your groups ");
  if (!run.source.SeekKey("G#TDWS", &line)) FatalStop(108);
  run.WriteLine("\t\tYour Groups");
  run.WriteLine("");
  run.WriteLine("G  #  T \t    D  W  S  C\tT\tQ  D\t\t    F\t\t\t    R\t   P\t  M  L");

  const std::uint64_t seed =
      run.random_seed ? *run.random_seed
                      : static_cast<std::uint64_t>(
                            std::chrono::system_clock::now().time_since_epoch().count());
  std::mt19937_64 engine(seed);
  const int planets = run.catalogue.PlanetCount();
  std::uniform_int_distribution<int> draw(1, planets > 0 ? planets : 1);
  // One draw for every row, in spite of most groups being in orbit.
  std::vector<int> origins(run.source.RowsAhead());
  for (int& origin : origins) origin = draw(engine);

  if (run.galaxy_view != nullptr) TellGroupsInSpace(run, *run.galaxy_view);
  run.ConvertRows(YourGroupRows(run.catalogue.Completer(), std::move(origins)), '.');
  run.WriteLine("");
  run.SayLine();
}

}  // namespace turnconv
