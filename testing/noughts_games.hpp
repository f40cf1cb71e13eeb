#pragma once

// Where a noughts run stands, seen from the scripted host's polls.

#include <cstdint>

#include "noughts/noughts.hpp"

namespace noughts_testing {

// The table build polls once per board code; the first poll of new_game follows it.
inline constexpr std::uint64_t build_polls = 19684;
inline constexpr std::uint64_t first_game_poll = build_polls + 1;

// A finished or abandoned game, learned and not yet reset by new_game: every ply entry is back
// at no_position while ply_count still counts its plies.
inline bool game_ended(const noughts::game_data& d) {
    return d.ply_count > 0 && d.ply_positions.raw(1) == noughts::no_position;
}

}  // namespace noughts_testing
