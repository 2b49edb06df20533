// The state of one conversion, which the driver fills and the sections see
// through their context.
#ifndef TURNCONV_SECTIONS_RUN_H_
#define TURNCONV_SECTIONS_RUN_H_

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "base/output.h"
#include "catalogue/catalogue.h"
#include "catalogue/game_file_names.h"
#include "sections/galaxy_view.h"
#include "sections/group_rows.h"
#include "sections/section_context.h"
#include "text/source_report.h"

namespace turnconv {

/// Where the catalogue is kept between runs: the game's map file, which the
/// driver owns.
class MapStore {
 public:
  virtual ~MapStore() = default;
  /// Replaces the map file with `bytes`, the whole catalogue.
  virtual void SaveMap(std::string_view bytes) = 0;
};

/// One conversion: the source report with its read position, the target
/// report, the console, the catalogue and what the sections hand each
/// other. The driver fills it and saves the map; each section sees only
/// its SectionContext.
class Run {
 public:
  Run(SourceReport report, Output& console, std::istream& input)
      : source(std::move(report)), progress(console), console_(console), input_(input) {}

  SourceReport source;
  PlanetCatalogue catalogue;
  ReportHeader header;
  RaceList races;
  GroupRows group_rows;
  TargetWriter target;
  Progress progress;

  /// Fixed seed for the in-space planet draw; the clock when unset.
  std::optional<std::uint64_t> random_seed;
  /// Where the sections tell a front end what they saw; none when null.
  GalaxyView* galaxy_view = nullptr;

  /// What a section is given of this run.
  SectionContext Context() {
    return {source, catalogue, header,     races,       target,
            progress, group_rows, galaxy_view, random_seed};
  }

  /// Console text that is shown even when quiet: a question to the player.
  void Prompt(std::string_view text) { console_.Write(text); }
  /// One line of console input, without its line end; false at the end of
  /// the input. Flushes the console first, so a prompt is seen.
  bool ReadConsoleLine(std::string* line);

  std::string MapFileName() const { return MapFileNameOf(header.game_name); }
  /// Rewrites the map file with the whole catalogue; nothing before a
  /// store is set.
  void SaveMap();
  /// Where the map is saved; it must outlive the Run.
  void SetMapStore(MapStore* store) { map_store_ = store; }

 private:
  Output& console_;
  std::istream& input_;
  MapStore* map_store_ = nullptr;
};

/// The first-run survey and the later-run merge of the report's planet
/// tables after the header line (ReportHeader::next_line). The driver saves
/// the map once the target report exists.
void SurveyPlanets(Run& run);
void LoadPlanets(Run& run, std::string_view map_bytes);
/// A reply to the galaxy-size prompt: the size (1 to 32767), 0 for the
/// stop, or -1 when the prompt asks again.
long GalaxySizeOfReply(const std::string& reply);

}  // namespace turnconv

#endif  // TURNCONV_SECTIONS_RUN_H_
