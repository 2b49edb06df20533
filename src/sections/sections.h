// The section converters, in the order the driver runs them.
#ifndef TURNCONV_SECTIONS_SECTIONS_H_
#define TURNCONV_SECTIONS_SECTIONS_H_

#include <cstddef>

namespace turnconv {

class Run;
struct SectionContext;

std::size_t ReadRaceList(const SectionContext& section, std::size_t start);  // report_header.cc
std::size_t ConvertReportHeader(const SectionContext& section, std::size_t start);  // report_header.cc
std::size_t ConvertBroadcast(const SectionContext& section, std::size_t start);  // broadcast.cc
std::size_t ConvertPlayerStatus(const SectionContext& section, std::size_t start);  // player_status.cc
std::size_t ConvertShipTypes(const SectionContext& section, std::size_t start);  // ship_types.cc
std::size_t ConvertBattles(const SectionContext& section, std::size_t start);  // battles.cc
std::size_t ConvertBombings(const SectionContext& section, std::size_t start);  // bombings.cc
std::size_t WriteTextMap(const SectionContext& section, std::size_t start);  // text_map.cc
std::size_t ConvertIncomingGroups(const SectionContext& section, std::size_t start);  // incoming_groups.cc
std::size_t ConvertPlanets(const SectionContext& section, std::size_t start);  // planets.cc
std::size_t ConvertRoutingTable(const SectionContext& section, std::size_t start);  // routing_table.cc
std::size_t ConvertShipsInProduction(const SectionContext& section, std::size_t start);  // ships_in_production.cc
std::size_t ConvertYourGroups(const SectionContext& section, std::size_t start);  // your_groups.cc
std::size_t ConvertOtherGroups(const SectionContext& section, std::size_t start);  // other_groups.cc
std::size_t ConvertUnidentifiedGroups(const SectionContext& section, std::size_t start);  // unidentified_groups.cc

/// Each section is given the line it starts reading at and gives back the
/// line where it left the report. Where a section starts: one that starts
/// where the one before left finds nothing that the report places earlier.
enum class StartsAt { kFirstLine, kWhereThePreviousLeft, kReadsNothing };
/// Where a section leaves the report for the next: rewound, after its table
/// (the first line when it found none), or where it found it.
enum class Leaves { kRewound, kAfterItsTable, kUnchanged };

struct SectionStep {
  const char* name;  // the section as this table and its tests call it
  std::size_t (*convert)(const SectionContext&, std::size_t start);
  StartsAt starts;
  Leaves leaves;
};

/// The sections in the order a conversion runs them, and how each hands the
/// report on: the one place that says who starts where, applied by
/// RunSection.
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

/// Runs `step` from where its entry says it starts, given that the section
/// before left the report at line `left`; gives the line where this one
/// leaves it, as its entry says.
std::size_t RunSection(Run& run, const SectionStep& step, std::size_t left);  // sections.cc

}  // namespace turnconv

#endif  // TURNCONV_SECTIONS_SECTIONS_H_
