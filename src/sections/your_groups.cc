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

#include "sections/report_tables.h"
#include "sections/section_context.h"
#include "sections/sections.h"
#include "text/line_buffer.h"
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

  void Convert(std::size_t row, std::string_view line, LineWriter* out) const override {
    const WordList words = SplitWords(line);
    for (int k = 1; k <= 9; ++k) {
      out->Put(words[k]);
      out->Put(' ');
    }
    out->Put(names_->Complete(words[10]));
    out->Put(' ');
    // A distance left to fly means the group is in space; anything that
    // reads as 0 (no word, "-", 0.00) means it is in orbit.
    if (!TextToReal(words[11]).IsZero()) {
      out->Put('#');
      out->Put(IntToText(origins_[row]));
      out->Put(' ');
      out->Put(words[11]);
      out->Put(" 0 0 - In_Space");
    } else {
      out->Put("- - 0 0 - In_Orbit");
    }
  }

 private:
  std::shared_ptr<const NameCompleter> names_;
  std::vector<int> origins_;
};

// The rows ahead, read without moving on: the groups in space and where
// they fly.
void TellGroupsInSpace(const SectionContext& section, const ReportReader& report,
                       GalaxyView& view) {
  const std::size_t first = report.Position();
  const std::shared_ptr<const NameCompleter> names = section.catalogue.Completer();
  // Counted once: counting walks the whole table, and a compiler that
  // cannot see that the loop changes no line counts again at every row.
  const std::size_t rows = report.RowsAhead();
  for (std::size_t row = 0; row < rows; ++row) {
    const WordList words = SplitWords(section.source.LineAt(first + row));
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

std::size_t ConvertYourGroups(const SectionContext& section, std::size_t start) {
  ReportReader report(section.source, start);
  std::string_view line;
  // From the first line, where the hand-over puts the report (see
  // kSectionOrder).
  if (!report.SeekKey("YourGroups", &line)) return report.Position();
  section.progress.Say("Your groups ");
  if (!report.SeekKey(kOwnGroupTable.key, &line)) StopWithoutColumns(kOwnGroupTable);
  section.target.WriteLine("\t\tYour Groups");
  section.target.WriteLine("");
  section.target.WriteLine("G  #  T \t    D  W  S  C\tT\tQ  D\t\t    F\t\t\t    R\t   P\t  M  L");

  const std::uint64_t seed =
      section.random_seed ? *section.random_seed
                      : static_cast<std::uint64_t>(
                            std::chrono::system_clock::now().time_since_epoch().count());
  std::mt19937_64 engine(seed);
  const int planets = section.catalogue.PlanetCount();
  std::uniform_int_distribution<int> draw(1, planets > 0 ? planets : 1);
  // One draw for every row, in spite of most groups being in orbit.
  std::vector<int> origins(report.RowsAhead());
  for (int& origin : origins) origin = draw(engine);

  if (section.galaxy_view != nullptr) TellGroupsInSpace(section, report, *section.galaxy_view);
  ConvertRows(section, report, YourGroupRows(section.catalogue.Completer(), std::move(origins)), '.');
  section.target.WriteLine("");
  section.progress.SayLine();
  return report.Position();
}

}  // namespace turnconv
