#pragma once

#include <cstdint>

#include "console/checked_array.hpp"

namespace noughts {

// One entry per board code 0..19682, plus 19683 (built as 511, never used).
inline constexpr std::uint32_t board_codes = 19684;

inline constexpr float first_move_mask = 400;  // cells 1, 2 and 5
inline constexpr float no_position = 512;      // the code of a board no game reaches
inline constexpr float quit_number = 99;
inline constexpr float training_number = 55;  // at the X prompt: back to training

// The game data, created zero-filled at the routine's start and kept for the run. Board codes
// are base-3 with cell 1 the most significant digit (0 empty, 1 X, 2 O); a move mask has cell k
// at bit 2^(9-k).
struct game_data {
    console::checked_array<std::int16_t, board_codes> allowed_moves;
    console::checked_array<std::int16_t, board_codes> taken_move_bits;
    console::checked_array<std::int16_t, board_codes> winning_moves;
    console::checked_array<float, 10> ply_positions;
    console::checked_array<float, 11> cell_owners;
    console::checked_string_array<11> cell_texts;
    console::checked_array<float, 10> cell_flags;

    float build_code;
    float work_value;
    float bit_value;
    float empty_mask;
    float cell;
    float candidate_count;
    float pick;
    float pick_counter;
    float chosen_cell;
    float x_fallback;
    float o_fallback;
    float board_code;
    float ply_count;
    float game_mode;  // 0 training_mode, 1 play_mode
    float answer;
    float win_flag;
    float x_wins;
    float o_wins;
    float repeat_counter;
    float x_penalty_done;
    float o_penalty_done;
};

// The data of the routine that runs or ran last (for tests); null before the first start.
game_data* current_data();

// The game routine; ends through end_program.
[[noreturn]] void noughts_main();

}  // namespace noughts
