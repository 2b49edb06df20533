// The state of one conversion, shared by the driver and every section.
#ifndef TURNCONV_SECTIONS_RUN_H_
#define TURNCONV_SECTIONS_RUN_H_

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "sections/galaxy_view.h"
#include "base/output.h"
#include "base/stop.h"
#include "sections/group_rows.h"
#include "text/source_report.h"

namespace turnconv {

/// Appends the target line made from one source line to `out`, without a
/// line end. It depends on the source line alone: no catalogue, no stop,
/// no console.
using LineConverter = void (*)(std::string_view source_line, std::string* out);

/// Makes the target lines of a table's rows, as LineConverter does, where
/// a row's line may also depend on what was settled for the table before
/// its rows are converted.
class RowConverter {
 public:
  virtual ~RowConverter() = default;
  /// `row` counts the table's rows from 0.
  virtual void Convert(std::size_t row, std::string_view source_line, std::string* out) const = 0;
};

/// One conversion: the source report with its read position, the target
/// report, the console, the catalogue and the values the sections share.
/// Where the catalogue is kept between runs: the game's map file, which the
/// driver owns.
class MapStore {
 public:
  virtual ~MapStore() = default;
  /// Replaces the map file with `bytes`, the whole catalogue.
  virtual void SaveMap(std::string_view bytes) = 0;
};

class Run {
 public:
  Run(SourceReport report, Output& console, std::istream& input)
      : source(std::move(report)), console_(console), input_(input) {}

  SourceReport source;
  PlanetCatalogue catalogue;

  std::string own_race_name;
  std::string game_name;
  std::int16_t turn_number = 0;

  /// Race names of the intelligence table (entries 1 to RaceCount - 2 are
  /// races; the closing empty entry follows). race_list[0] is entry 1.
  std::vector<std::string> race_list;
  std::int16_t race_count = 1;
  std::int16_t half_size = 0;

  /// Fixed seed for the in-space planet draw; the clock when unset.
  std::optional<std::uint64_t> random_seed;

  /// Other races' group lines as the ship types section read them, for
  /// the other groups section.
  GroupRows group_rows;

  /// Where the sections tell a front end what they saw; none when null.
  GalaxyView* galaxy_view = nullptr;

  /// Progress on the console, without a line end; nothing when quiet.
  void Say(std::string_view text) {
    if (!quiet_) console_.Write(text);
  }
  /// Progress and a line end; nothing when quiet.
  void SayLine(std::string_view text = {});
  /// Console text that is shown even when quiet: a question to the player.
  void Prompt(std::string_view text) { console_.Write(text); }
  /// Leaves the progress out of the console (-q).
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  /// Target lines longer than this are cut.
  static constexpr std::size_t kLineLength = 255;

  /// A target report line: cut at 255 characters, then CR LF.
  void WriteLine(std::string_view line);
  /// The rows of a table from the read position on, each converted into
  /// a target line by a converter that needs nothing but the row, with one
  /// `progress` mark on the console per row: the first row even when it is
  /// empty, then every row up to the first empty line, which is read too.
  /// The lines are written before it returns.
  void ConvertRows(LineConverter convert, char progress);
  /// The same with a converter that may know the table; gives the number
  /// of rows (SourceReport::RowsAhead tells it beforehand).
  std::size_t ConvertRows(const RowConverter& convert, char progress);

  /// One line of console input, without its line end; false at the end of
  /// the input. Flushes the console first, so a prompt is seen.
  bool ReadConsoleLine(std::string* line);

  std::string MapFileName() const { return game_name + ".map"; }
  /// Rewrites the map file with the whole catalogue; nothing before a
  /// store is set.
  void SaveMap();
  /// Where the map is saved; it must outlive the Run.
  void SetMapStore(MapStore* store) { map_store_ = store; }

  /// The target report; it must outlive the Run.
  void SetTarget(Output* target) { target_ = target; }

 private:
  /// Writes the converted rows gathered so far.
  void WriteRows();

  Output& console_;
  std::istream& input_;
  Output* target_ = nullptr;
  MapStore* map_store_ = nullptr;
  bool quiet_ = false;
  std::string line_buffer_;
  std::string rows_text_;  // converted rows not yet written
};

/// The first-run survey and the later-run merge of the report's planet
/// tables. The driver saves the map once the target report exists.
void SurveyPlanets(Run& run);
void LoadPlanets(Run& run, std::string_view map_bytes);
/// A reply to the galaxy-size prompt: the size (1 to 32767), 0 for the
/// stop, or -1 when the prompt asks again.
long GalaxySizeOfReply(const std::string& reply);

}  // namespace turnconv

#endif  // TURNCONV_SECTIONS_RUN_H_
