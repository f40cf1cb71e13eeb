#pragma once

#include "console/runtime/statement.hpp"
#include "console/values/checked_array.hpp"
#include "console/values/console_string.hpp"

namespace sticks16 {

// The game's global data: created once at the routine's start, zero-filled with the string empty.
// Every number is a single; the arrays run over stick counts 0..20 (1..16 used) and slots 0..3
// (1..3 used).
struct game_data {
    // The boxes: move_list(i, k) is the move in slot k of the box of stick count i (0 = empty).
    console::checked_array2<float, 21, 4> move_list;
    // Filled slots of each box, counting a move that is pending.
    console::checked_array<float, 21> move_count;
    // The move the computer took out of each box in the game under way (0 = none).
    console::checked_array<float, 21> pending_moves;
    float random_pick;        // the slot drawn; also the training opponent's move
    float last_move_dropped;  // 1 once the end-of-game update has dropped the lost move
    float scan_index;         // the counter over slots and over stick counts

    float sticks_left;
    float move_taken;
    float computer_wins;  // the score of the mode in force
    float player_wins;
    float enter_answer;  // 1: the opponent moves first

    float game_mode;            // 0 training, 1 play
    float training_request;     // 1 from 66 at the move prompt until player_turn acts on it
    float saved_computer_wins;  // the score of the other mode
    float saved_player_wins;
    float poll_round;  // the counter of the key waits and of the keyboard flush
    console::console_string* flushed_key = console::string_new(0, 0);

    float map_visible;  // 1 while the learning map is to be shown
    float map_row;
    float stick_index;
};

// The data of the routine that runs (or ran last); nullptr before the first run.
inline console::routine_data<game_data> current_data;

// The game routine; ends through end_program.
[[noreturn]] void sticks16_main();

}  // namespace sticks16
