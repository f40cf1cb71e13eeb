#pragma once

#include "console/checked_array.hpp"
#include "console/console_string.hpp"

namespace sticks16 {

// The game's global data: created once, zero-filled, at the routine's start. Every number is a
// single; the arrays run over stick counts 0..20 (1..16 used) and slots 0..3 (1..3 used).
struct game_data {
    // The boxes: move_list(i, k) is the move in slot k of the box of stick count i (0 = empty).
    console::checked_array2<float, 21, 4> move_list;
    // Filled slots of each box, counting a move that is pending.
    console::checked_array<float, 21> move_count;
    // The move the computer took out of each box in the game under way (0 = none).
    console::checked_array<float, 21> pending_moves;
    float random_pick;
    float last_move_dropped;
    float scan_index;

    float sticks_left;
    float move_taken;
    float computer_wins;
    float player_wins;
    float enter_answer;  // 1: the opponent moves first

    float game_mode;  // 0 training, 1 play
    float training_request;
    float saved_computer_wins;
    float saved_player_wins;
    float poll_round;
    console::console_string* flushed_key;

    float map_visible;
    float map_row;
    float stick_index;
};

// The game routine; ends through end_program.
[[noreturn]] void sticks16_main();

// The data of the routine that runs (or ran last); nullptr before the first run.
const game_data* current_data();

}  // namespace sticks16
