// Battles: every battle block with its planet number, its group tables in
// the target layout and a one-shot battle protocol.
#include <string>
#include <string_view>

#include "sections/group_columns.h"
#include "sections/group_rows.h"
#include "sections/planet_lookups.h"
#include "sections/report_tables.h"
#include "sections/section_context.h"
#include "sections/sections.h"
#include "text/line_buffer.h"
#include "text/numbers.h"
#include "text/words.h"

namespace turnconv {
namespace {

/// What the protocol of a battle is made from. None of it is cleared when
/// a new battle begins, so a battle in which no group fires or loses ships
/// repeats the names of an earlier one.
struct BattleState {
  std::string table_owner;  // race of the group table being read
  std::string firing_race;  // the last group with guns and ships left
  std::string firing_type;
  std::string target_race;  // the last group that lost ships
  std::string target_type;
};

std::string GroupLine(const SectionContext& section, const BattleState& state, std::string_view line,
                      const WordList& words) {
  std::string out;
  if (state.table_owner == section.header.own_race_name) {
    // The player's own groups are shown with fixed columns.
    out.append(words[group_word::kNumber]);
    out += " ";
    out.append(words[group_word::kType]);
    out += " 1.00 1.00 1.00 1.00 - 0.00 ";
    out.append(words[group_word::kShips]);
  } else {
    LineBuffer rebuilt;
    PutRebuiltGroup(ReadGroupRow(line), line, &rebuilt);
    rebuilt.AppendTo(&out);
  }
  out += "  In_Battle";
  return out;
}

/// Writes the target lines of one block line and notes who fired and who
/// was hit.
void ConvertBlockLine(const SectionContext& section, BattleState& state, std::string_view line, const WordList& words) {
  if (words[1].empty()) section.target.WriteLine("");
  if (words[2] == "Groups") {
    state.table_owner = std::string(words[1]);
    if (state.table_owner == "Your") state.table_owner = section.header.own_race_name;
    section.target.WriteLine(line);
  }
  if (words[4] == "W") section.target.WriteLine(line);
  const std::int32_t ships = TextToInt(words[group_word::kNumber]);
  if (ships > 0) {
    section.target.WriteLine(GroupLine(section, state, line, words));
    const std::int32_t ships_left = TextToInt(words[group_word::kShips]);
    if (TextToReal(words[group_word::kArmament]).ToExtended() > 0 && ships_left > 0) {
      state.firing_race = state.table_owner;
      state.firing_type = std::string(words[group_word::kType]);
    } else if (ships_left < ships) {
      state.target_race = state.table_owner;
      state.target_type = std::string(words[group_word::kType]);
    }
  }
}

/// Whether the block goes on after this line. A line of one or two words
/// that is no table title ends it, and with it the whole section.
bool BlockGoesOn(const WordList& words) {
  if (words[2] == "at") return false;
  return !words[3].empty() || words[2] == "Groups" || words[1].empty();
}

}  // namespace

std::size_t ConvertBattles(const SectionContext& section, std::size_t start) {
  ReportReader report(section.source, start);
  section.progress.Say("Battles ");
  BattleState state;
  std::string_view line;
  bool next_battle = report.SeekKey("Battleat", &line);
  while (next_battle) {
    section.progress.Say(".");
    const WordList heading = SplitWords(line);
    const int planet = PlanetNamed(section.catalogue, heading[3]);
    section.target.WriteLine("\t\tBattle at (#" + IntToText(planet) + ") " + std::string(heading[3]));
    next_battle = false;
    // Past the end the report gives only empty lines, which would never end
    // the block: the end of the report ends it instead.
    while (!report.AtEndOfReport()) {
      line = report.ReadLine();
      const WordList words = SplitWords(line);
      ConvertBlockLine(section, state, line, words);
      if (words[2] == "at") next_battle = true;
      if (!BlockGoesOn(words)) break;
    }
    section.target.WriteLine("\t\tBattle Protocol");
    section.target.WriteLine("");
    section.target.WriteLine(state.firing_race + " " + state.firing_type + " fires on " + state.target_race +
                  " " + state.target_type + " : Destroyed");
    section.target.WriteLine("");
  }
  section.progress.SayLine();
  report.Rewind();
  return report.Position();
}

}  // namespace turnconv
