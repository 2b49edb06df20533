// The section converters, in the order the driver runs them.
#ifndef TURNCONV_SECTIONS_SECTIONS_H_
#define TURNCONV_SECTIONS_SECTIONS_H_

namespace turnconv {

class Run;

void ReadRaceList(Run& run);                // report_header.cc
void ConvertReportHeader(Run& run);         // report_header.cc
void ConvertBroadcast(Run& run);            // broadcast.cc
void ConvertPlayerStatus(Run& run);         // player_status.cc
void ConvertShipTypes(Run& run);            // ship_types.cc
void ConvertBattles(Run& run);              // battles.cc
void ConvertBombings(Run& run);             // bombings.cc
void WriteTextMap(Run& run);                // text_map.cc
void ConvertIncomingGroups(Run& run);       // incoming_groups.cc
void ConvertPlanets(Run& run);              // planets.cc
void ConvertRoutingTable(Run& run);         // routing_table.cc
void ConvertShipsInProduction(Run& run);    // ships_in_production.cc
void ConvertYourGroups(Run& run);           // your_groups.cc
void ConvertOtherGroups(Run& run);          // other_groups.cc
void ConvertUnidentifiedGroups(Run& run);   // unidentified_groups.cc

/// Where a section starts reading the source report. The sections share one
/// read position: one that starts where the one before left finds nothing
/// that the report places earlier.
enum class StartsAt { kFirstLine, kWhereThePreviousLeft, kReadsNothing };
/// Where a section leaves the report for the next: rewound, after its table
/// (the first line when it found none), or where it found it.
enum class Leaves { kRewound, kAfterItsTable, kUnchanged };

struct SectionStep {
  const char* name;  // for the line that says where a run stopped
  void (*convert)(Run&);
  StartsAt starts;
  Leaves leaves;
};

/// The sections in the order a conversion runs them, and how each hands the
/// read position on: the one place that says who starts where.
inline constexpr SectionStep kSectionOrder[] = {
    {"race list", ReadRaceList, StartsAt::kFirstLine, Leaves::kAfterItsTable},
    {"report header", ConvertReportHeader, StartsAt::kReadsNothing, Leaves::kUnchanged},
    {"broadcast", ConvertBroadcast, StartsAt::kFirstLine, Leaves::kAfterItsTable},
    {"player status", ConvertPlayerStatus, StartsAt::kFirstLine, Leaves::kAfterItsTable},
    {"ship types", ConvertShipTypes, StartsAt::kWhereThePreviousLeft, Leaves::kRewound},
    {"battles", ConvertBattles, StartsAt::kFirstLine, Leaves::kRewound},
    {"bombings", ConvertBombings, StartsAt::kFirstLine, Leaves::kAfterItsTable},
    {"text map", WriteTextMap, StartsAt::kReadsNothing, Leaves::kUnchanged},
    {"incoming groups", ConvertIncomingGroups, StartsAt::kWhereThePreviousLeft, Leaves::kRewound},
    {"planets", ConvertPlanets, StartsAt::kFirstLine, Leaves::kAfterItsTable},
    {"routing table", ConvertRoutingTable, StartsAt::kWhereThePreviousLeft, Leaves::kRewound},
    {"ships in production", ConvertShipsInProduction, StartsAt::kFirstLine, Leaves::kRewound},
    {"your groups", ConvertYourGroups, StartsAt::kFirstLine, Leaves::kAfterItsTable},
    {"other groups", ConvertOtherGroups, StartsAt::kWhereThePreviousLeft, Leaves::kRewound},
    {"unidentified groups", ConvertUnidentifiedGroups, StartsAt::kFirstLine,
     Leaves::kAfterItsTable},
};

/// Puts the read position where `step` starts, then runs it.
void RunSection(Run& run, const SectionStep& step);  // sections.cc

}  // namespace turnconv

#endif  // TURNCONV_SECTIONS_SECTIONS_H_
