// How large a game can grow, which the map file, the catalogue and the
// stops that guard them all go by.
#ifndef TURNCONV_BASE_GAME_SIZE_H_
#define TURNCONV_BASE_GAME_SIZE_H_

namespace turnconv {

/// The most planets a game has; a map file with more is no game's.
inline constexpr int kMostPlanets = 1000;

}  // namespace turnconv

#endif  // TURNCONV_BASE_GAME_SIZE_H_
