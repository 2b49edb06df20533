// Telling a converted report by its first line, so that a run replaces a
// target file only when it is one.
#ifndef TURNCONV_SECTIONS_TARGET_HEADER_H_
#define TURNCONV_SECTIONS_TARGET_HEADER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace turnconv {

/// How much of a file's start tells whether it is a converted report.
inline constexpr std::size_t kConvertedReportStart = 4096;

/// The game that the first line of `report` names when that line is the
/// header line of a converted report; nothing when it is none.
std::optional<std::string> ConvertedReportGame(std::string_view report);

/// What the header line of a converted report names: the race it was
/// written for, the game and the turn.
struct ConvertedReportHeader {
  std::string race;
  std::string game;
  std::int16_t turn = 0;
};

/// The header line of `report` when it is a converted report; nothing when
/// it is none.
std::optional<ConvertedReportHeader> ReadConvertedReportHeader(std::string_view report);

}  // namespace turnconv

#endif  // TURNCONV_SECTIONS_TARGET_HEADER_H_
