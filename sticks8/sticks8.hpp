#pragma once

#include "console/checked_array.hpp"

namespace sticks8 {

// The game's global data: created once, zero-filled, at the routine's start.
struct game_data {
    // Per stick count 1..8: the moves the computer may still make there, as a sum code
    // (3 = take 1 or 2, 1 = only take 1, 2 = only take 2, 0 = none left).
    console::checked_array<float, 11> move_options;
    // Per stick count: the move taken out of move_options in the current game (0 = none).
    console::checked_array<float, 11> pending_moves;
    float sticks_left;
    float move_taken;
    float random_move;
    float computer_wins;
    float player_wins;
    float enter_answer;
    float count_index;
    float last_move_dropped;
    float stick_index;
    float table_count;
};

// The game routine; ends through end_program.
[[noreturn]] void sticks8_main();

// The data of the routine that runs (or ran last); nullptr before the first run.
const game_data* current_data();

}  // namespace sticks8
