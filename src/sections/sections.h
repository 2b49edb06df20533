// The section converters, in the order the driver runs them.
#ifndef TURNCONV_SECTIONS_SECTIONS_H_
#define TURNCONV_SECTIONS_SECTIONS_H_

namespace turnconv {

class Run;
struct SectionContext;

void ReadRaceList(const SectionContext& section);                 // report_header.cc
void ConvertReportHeader(const SectionContext& section);          // report_header.cc
void ConvertBroadcast(const SectionContext& section);             // broadcast.cc
void ConvertPlayerStatus(const SectionContext& section);          // player_status.cc
void ConvertShipTypes(const SectionContext& section);             // ship_types.cc
void ConvertBattles(const SectionContext& section);               // battles.cc
void ConvertBombings(const SectionContext& section);              // bombings.cc
void WriteTextMap(const SectionContext& section);                 // text_map.cc
void ConvertIncomingGroups(const SectionContext& section);        // incoming_groups.cc
void ConvertPlanets(const SectionContext& section);               // planets.cc
void ConvertRoutingTable(const SectionContext& section);          // routing_table.cc
void ConvertShipsInProduction(const SectionContext& section);     // ships_in_production.cc
void ConvertYourGroups(const SectionContext& section);            // your_groups.cc
void ConvertOtherGroups(const SectionContext& section);           // other_groups.cc
void ConvertUnidentifiedGroups(const SectionContext& section);    // unidentified_groups.cc

/// Where a section starts reading the source report. The sections share one
/// read position: one that starts where the one before left finds nothing
/// that the report places earlier.
enum class StartsAt { kFirstLine, kWhereThePreviousLeft, kReadsNothing };
/// Where a section leaves the report for the next: rewound, after its table
/// (the first line when it found none), or where it found it.
enum class Leaves { kRewound, kAfterItsTable, kUnchanged };

struct SectionStep {
  const char* name;  // the section as this table and its tests call it
  void (*convert)(const SectionContext&);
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
