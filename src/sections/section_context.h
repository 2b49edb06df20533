// What a section converter is given: the report to read, the catalogue,
// the header's values, where it writes and the little two sections hand
// each other. Nothing here saves the map or asks the player: that is the
// run's, before and after the sections.
#ifndef TURNCONV_SECTIONS_SECTION_CONTEXT_H_
#define TURNCONV_SECTIONS_SECTION_CONTEXT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/output.h"
#include "catalogue/catalogue.h"
#include "sections/galaxy_view.h"
#include "sections/group_rows.h"
#include "text/line_buffer.h"
#include "text/source_report.h"

namespace turnconv {

/// The values taken from a report's header line.
struct ReportHeader {
  std::string game_name;
  std::string own_race_name;
  std::int16_t turn_number = 0;
  /// The line after the header line: the first-run survey and a later
  /// run's merge read the planet tables from there on.
  std::size_t next_line = 0;
};

/// The races of the intelligence table, as the race list section reads
/// them: names[0] is entry 1, and the table's closing empty line adds an
/// empty last name. `count` is the number of entries plus one, as the
/// target's header counts players.
struct RaceList {
  std::vector<std::string> names;
  std::int16_t count = 1;
};

/// Half the galaxy size, whole: the sections move positions from the
/// galaxy's middle to its corner by it.
inline std::int16_t HalfGalaxy(const PlanetCatalogue& catalogue) {
  return static_cast<std::int16_t>(catalogue.SpaceSize() / 2);
}

/// Progress on the console, without a line end; nothing when quiet.
class Progress {
 public:
  explicit Progress(Output& console) : console_(console) {}
  void Say(std::string_view text) {
    if (!quiet_) console_.Write(text);
  }
  /// Progress and a line end.
  void SayLine(std::string_view text = {}) {
    if (!quiet_) turnconv::SayLine(console_, text);
  }
  /// Leaves the progress out of the console (-q).
  void SetQuiet(bool quiet) { quiet_ = quiet; }

 private:
  Output& console_;
  bool quiet_ = false;
};

/// Makes the target lines of a table's rows, where a row's line may also
/// depend on what was settled for the table before its rows are converted.
class RowConverter {
 public:
  virtual ~RowConverter() = default;
  /// Puts the target line of row `row` (counting from 0) into `line`,
  /// without a line end. It depends on the source line and on what was
  /// settled for the table: it reads no catalogue, stops nothing and says
  /// nothing on the console.
  virtual void Convert(std::size_t row, std::string_view source_line, LineWriter* line) const = 0;
};

/// The target report: every line cut at 255 characters and ended CR LF.
/// Writes nothing before a target is set.
class TargetWriter {
 public:
  /// Target lines longer than this are cut.
  static constexpr std::size_t kLineLength = 255;

  /// The target; it must outlive the writer.
  void SetTarget(Output* target) { target_ = target; }
  void WriteLine(std::string_view line);
  /// The rows of a table from the read position of `report` on, each made
  /// a target line by `convert`: the first row even when it is empty, then
  /// every row up to the first empty line, which is read too. The lines are
  /// written before it returns; gives the number of rows
  /// (SourceReport::RowsAhead tells it beforehand).
  std::size_t ConvertRows(ReportReader& report, const RowConverter& convert);

 private:
  /// Writes the converted rows gathered so far.
  void WriteRows();

  Output* target_ = nullptr;
  std::string line_buffer_;
  // Converted rows not yet written, each put together in place: room for
  // one write and one more line, made once and used by every table.
  std::vector<char> rows_;
  std::size_t rows_used_ = 0;
};

/// A section's view of the run. Its members are references: a section
/// reads the report and writes the target through them, and only the
/// race list and the group rows carry anything on to a later section. The
/// report is read through a ReportReader of the section's own, from the
/// line the driver gives it.
struct SectionContext {
  const SourceReport& source;
  PlanetCatalogue& catalogue;  // planets' S and R values are updated
  const ReportHeader& header;
  RaceList& races;             // filled by the race list section
  TargetWriter& target;
  Progress& progress;
  GroupRows& group_rows;       // ship types read them, other groups convert them
  GalaxyView* galaxy_view;     // what a front end draws; none when null
  std::optional<std::uint64_t> random_seed;  // the in-space draw; the clock when unset
};

/// A table's rows from the read position of `report` on, converted as
/// TargetWriter::ConvertRows does, with one `progress` mark on the console
/// per row.
std::size_t ConvertRows(const SectionContext& section, ReportReader& report,
                        const RowConverter& convert, char progress);

}  // namespace turnconv

#endif  // TURNCONV_SECTIONS_SECTION_CONTEXT_H_
