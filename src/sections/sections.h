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

}  // namespace turnconv

#endif  // TURNCONV_SECTIONS_SECTIONS_H_
