#pragma once

#include "console/runtime/statement.hpp"
#include "console/values/checked_array.hpp"

namespace sticks8 {

// The game's global data: created once, zero-filled, at the routine's start.
struct game_data {
    // Per stick count 1..8: the moves the computer may still make there, as a sum code
    // (3 = take 1 or 2, 1 = only take 1, 2 = only take 2, 0 = none left).
    console::checked_array<float, 11> move_options;
    // Per stick count: the move taken out of move_options in the current game (0 = none).
    console::checked_array<float, 11> pending_moves;
    float sticks_left;        // 8 at each new game; the counter of the start-up fill
    float move_taken;         // the move being made; also the computer-move prompt's answer
    float random_move;        // 1 or 2, drawn before every computer move
    float computer_wins;      // the score
    float player_wins;        //
    float enter_answer;       // the answer at the start and game-over prompts
    float count_index;        // the counter over the stick counts of the end-of-game updates
    float last_move_dropped;  // 1 once the end-of-game update has dropped the lost move
    float stick_index;        // the counter of the sticks row
    float table_count;        // the counter over the rows of the learning table
};

// The data of the routine that runs (or ran last); nullptr before the first run.
inline console::routine_data<game_data> current_data;

// The game routine; ends through end_program.
[[noreturn]] void sticks8_main();

}  // namespace sticks8
