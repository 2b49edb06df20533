// Helpers for the tests of single section converters: one converter on an
// in-memory report, and a whole run of the built program on a fixture.
#ifndef TURNCONV_TESTS_SECTION_RUN_H_
#define TURNCONV_TESTS_SECTION_RUN_H_

#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>

#include "base/output.h"
#include "base/stop.h"
#include "driver/workspace.h"
#include "test_workspace.h"
#include "sections/run.h"
#include "test_support.h"

namespace turnconv::testing {

/// A Run on an in-memory source report, with its target and console kept
/// as text. The catalogue and the shared values are the test's to fill.
struct SectionRun {
  explicit SectionRun(std::string report)
      : run(SourceReport(std::move(report)), console, input) {
    run.target.SetTarget(&target);
  }
  /// With a galaxy of size 200 and a catalogue of named planets, numbered
  /// from 1 in the order given; the in-space planet draw has a fixed seed.
  SectionRun(std::string report, std::initializer_list<const char*> planets)
      : SectionRun(std::move(report)) {
    run.random_seed = 7;
    run.catalogue.StartSurvey(200);
    for (const char* name : planets) run.catalogue.AppendPlanet(Real6(), Real6(), name);
  }
  /// Runs one converter from the line `reader` is at, and moves `reader`
  /// to where the converter left the report; the stop code, or -1 when it
  /// ran to its end.
  int Convert(std::size_t (*convert)(const SectionContext&, std::size_t)) {
    int code = -1;
    try {
      reader = ReportReader(run.source, convert(run.Context(), reader.Position()));
    } catch (const StopRun& stop) {
      code = StopNumber(stop.code);
    }
    return code;
  }

  StringOutput console;
  StringOutput target;
  std::istringstream input;
  TestWorkspace workspace;
  Run run;
  /// Where the next converter starts: the first line, or where the last
  /// one left the report; a test may move it as a section before would.
  ReportReader reader{run.source, 0};
};

struct FixtureRun {
  int status = 0;
  std::string console;
  std::string target;
};

/// Runs the built program on tests/data/NAME as the first run of its game,
/// with a galaxy of size 200.
inline FixtureRun RunFixture(const std::string& name) {
  ScratchDir dir(name);
  dir.Write("in.rep", DataFile(name));
  const BinaryResult result = RunBinary(dir, {"in.rep", "out.rep"}, "200\n");
  return {result.status, result.console, dir.Read("out.rep")};
}

/// The text between the first `from` and the next `to` after it; the whole
/// rest when `to` is missing, and "(missing)" when `from` is.
inline std::string TextBetween(const std::string& text, std::string_view from,
                               std::string_view to) {
  const std::size_t start = text.find(from);
  if (start == std::string::npos) return "(missing)";
  const std::size_t begin = start + from.size();
  const std::size_t end = text.find(to, begin);
  return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

/// The closing row of the player status table, after which the ship types,
/// battles and bombings sections follow; the text map comes after them.
inline constexpr std::string_view kStatusTableEnd = "Unidentyfied  0 0 0 0 0 0 0 War 0\r\n\r\n";
inline constexpr std::string_view kTextMapStart = "\t\tMap around (";

}  // namespace turnconv::testing

#endif  // TURNCONV_TESTS_SECTION_RUN_H_
