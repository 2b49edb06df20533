// The planet lists: every planet under its catalogue number, moved into
// the target's frame, with its S and R values kept in the catalogue.
#include <string>

#include "base/stop.h"
#include "sections/planet_lookups.h"
#include "sections/report_tables.h"
#include "sections/section_context.h"
#include "sections/sections.h"
#include "text/numbers.h"
#include "text/two_decimals.h"
#include "text/words.h"

namespace turnconv {

namespace {

constexpr const char* kInhabitedColumns = "  #  X   Y     N\t\t     S\t P   I   R  P   $  M  C  L";
constexpr const char* kOtherColumns = "  #  X   Y     N\t\t     S\t   R  $  M";

// A planet line's position and values, and the planet they give. Lines
// that the catalogue's scan passes over (column titles, lines without a
// position) are no planets here either, so that a stray line never puts a
// planet at the galaxy's centre into the map file.
struct PlanetValues {
  Real6 x, y, r, s;
  int number;
};

PlanetValues LookUpPlanet(const SectionContext& section, const WordList& w) {
  PlanetValues v{TextToReal(w[2]), TextToReal(w[3]), TextToReal(w[4]), TextToReal(w[5]), 0};
  v.number = PlanetAt(section.catalogue, v.x, v.y, v.r, v.s);
  return v;
}

// The source measures from the galaxy's middle with y growing upwards, the
// target from its corner with y growing downwards.
void AppendTargetPosition(const SectionContext& section, Real6 x, Real6 y, std::string* out) {
  const Extended half = HalfGalaxy(section.catalogue);
  AppendTwoDecimalText(Real6::FromExtended(x.ToExtended() + half), out);
  *out += ' ';
  AppendTwoDecimalText(Real6::FromExtended(half - y.ToExtended()), out);
}

// Appends the pieces of a target line, each a word or a real.
void Append(std::string*) {}
template <typename... Rest>
void Append(std::string* out, Real6 value, Rest... rest);
template <typename... Rest>
void Append(std::string* out, std::string_view piece, Rest... rest) {
  *out += piece;
  Append(out, rest...);
}
template <typename... Rest>
void Append(std::string* out, Real6 value, Rest... rest) {
  AppendTwoDecimalText(value, out);
  Append(out, rest...);
}

// A subsection's title, an empty line and its column titles.
void WriteTitle(const SectionContext& section, const std::string& title, const char* columns) {
  section.target.WriteLine("\t\t" + title);
  section.target.WriteLine("");
  section.target.WriteLine(columns);
}

// Your planets or a race's: the report's S and R values replace the
// catalogue's.
void ConvertInhabited(const SectionContext& section, ReportReader& report, std::string_view owner,
                      bool own) {
  WriteTitle(section, std::string(owner) + " Planets", kInhabitedColumns);
  std::string out;
  for (std::string_view raw = report.ReadLine(); !raw.empty();
       raw = report.ReadLine()) {
    std::string line(raw);
    // Your planet lines carry a mark in their first two columns.
    if (own)
      for (std::size_t k = 0; k < kOwnPlanetTable.mark_width && k < line.size(); ++k)
        line[k] = ' ';
    const WordList w = SplitWords(line);
    if (!IsPlanetLine(w)) continue;
    const auto [x, y, r, s, number] = LookUpPlanet(section, w);
    MapRecord& entry = section.catalogue.Record(number);
    entry.s = s;
    entry.r = r;
    if (section.galaxy_view != nullptr)
      section.galaxy_view->MarkPlanet(number, own ? PlanetKind::kOwn : PlanetKind::kOtherRace,
                                  own ? std::string_view() : owner);
    const Extended p = TextToReal(w[6]).ToExtended();
    const Extended i = TextToReal(w[7]).ToExtended();
    const Real6 l = Real6::FromExtended(i + (p - i) / 4);

    out.assign(IntToText(number));
    out += "  ";
    AppendTargetPosition(section, x, y, &out);
    Append(&out, " ", w[1], " ", s, " ", w[6], " ", w[7], " ", r, " ");
    if (!w[11].empty()) {
      Append(&out, w[11], " ", w[8], " ", w[9], " ", w[10], " ", l);
    } else {
      // A planet not seen this turn: word 8 is the turn it was last seen,
      // in brackets.
      const std::string_view seen = w[8].size() >= 2 ? w[8].substr(1, w[8].size() - 2) : "";
      Append(&out, "seen_on_", seen, " 0 0 0 ", l);
    }
    section.target.WriteLine(out);
    section.progress.Say(own ? "*" : "+");
  }
  section.target.WriteLine("");
}

// The lines of four or more words of the other-worlds table: an S or R
// value never drops below what the catalogue holds.
void ConvertUninhabited(const SectionContext& section, ReportReader& report) {
  bool titled = false;
  for (std::string_view raw = report.ReadLine(); !raw.empty();
       raw = report.ReadLine()) {
    const WordList w = SplitWords(raw);
    if (w.Count() < 4 || !IsPlanetLine(w)) continue;
    if (!titled) WriteTitle(section, "Uninhabited Planets", kOtherColumns);
    titled = true;
    const auto [x, y, r, s, number] = LookUpPlanet(section, w);
    MapRecord& entry = section.catalogue.Record(number);
    if (entry.s.ToExtended() < s.ToExtended()) entry.s = s;
    if (entry.r.ToExtended() < r.ToExtended()) entry.r = r;
    if (section.galaxy_view != nullptr) section.galaxy_view->MarkPlanet(number, PlanetKind::kUninhabited);
    std::string out = IntToText(number);
    out += "  ";
    AppendTargetPosition(section, x, y, &out);
    Append(&out, "  ", w[1], "  ", entry.s, "  ", entry.r, " 0 0");
    section.target.WriteLine(out);
    section.progress.Say("o");
  }
  if (titled) section.target.WriteLine("");
}

// The shorter lines of the other-worlds table: a position only, shown with
// the S and R values that earlier turns recorded.
void ConvertUnidentified(const SectionContext& section, ReportReader& report) {
  report.Rewind();
  std::string_view line;
  if (!report.SeekKey("OtherWorlds", &line)) return;
  bool titled = false;
  for (std::string_view raw = report.ReadLine(); !raw.empty();
       raw = report.ReadLine()) {
    const WordList w = SplitWords(raw);
    if (w.Count() >= 4 || !IsPlanetLine(w)) continue;
    if (!titled) WriteTitle(section, "Unidentyfied Planets", kOtherColumns);
    titled = true;
    const Real6 x = TextToReal(w[2]);
    const Real6 y = TextToReal(w[3]);
    const int number = PlanetAt(section.catalogue, x, y, Real6(), Real6());
    const MapRecord& entry = section.catalogue.Record(number);
    if (section.galaxy_view != nullptr) section.galaxy_view->MarkPlanet(number, PlanetKind::kUnidentified);
    std::string out = IntToText(number);
    out += "  ";
    AppendTargetPosition(section, x, y, &out);
    Append(&out, " ", w[1], " ", entry.s, " 0 0 ", entry.r, " 0 0 0 0 0 0");
    section.target.WriteLine(out);
    section.progress.Say(".");
  }
  if (titled) section.target.WriteLine("");
}

}  // namespace

std::size_t ConvertPlanets(const SectionContext& section, std::size_t start) {
  ReportReader report(section.source, start);
  section.progress.Say("Planets ");
  std::string_view heading;
  while (report.SeekTail("Worlds", false, &heading)) {
    const WordList w = SplitWords(heading);
    if (w[1] == "Your") {
      std::string_view columns;
      if (!report.SeekKey(kOwnPlanetTable.key, &columns)) StopWithoutColumns(kOwnPlanetTable);
      ConvertInhabited(section, report, w[1], true);
    } else if (w[1] == "Other") {
      ConvertUninhabited(section, report);
    } else {
      ConvertInhabited(section, report, w[1], false);
    }
  }
  ConvertUnidentified(section, report);
  section.progress.SayLine();
  return report.Position();
}

}  // namespace turnconv
