#pragma once

#include <cstdint>

#include "console/runtime/statement.hpp"
#include "console/values/checked_array.hpp"

namespace noughts {

// The board codes are 0..19682; the tables keep one entry more, for 19683 (built as 511, never
// used).
inline constexpr std::uint32_t last_board_code = 19683;
inline constexpr std::uint32_t board_codes = last_board_code + 1;

inline constexpr float first_move_mask = 400;  // cells 1, 2 and 5
inline constexpr float no_position = 512;      // the code of a board no game reaches
inline constexpr float quit_number = 99;
inline constexpr float training_number = 55;  // at the X prompt: back to training

// The game data, created zero-filled at the routine's start and kept for the run. Board codes
// are base-3 with cell 1 the most significant digit (0 empty, 1 X, 2 O); a move mask has cell k
// at bit 2^(9-k).
struct game_data {
    // Per board code: the cells the picks may still choose there, as a move mask.
    console::checked_array<std::int16_t, board_codes> allowed_moves;
    // Per board code: the bit of the cell taken there in the game under way (0 = none).
    console::checked_array<std::int16_t, board_codes> taken_move_bits;
    // Per board code: the cell with which O last won from there (0 = none).
    console::checked_array<std::int16_t, board_codes> winning_moves;
    // Per ply 1..9: the board code before its move; no_position for a ply not made.
    console::checked_array<float, 10> ply_positions;
    // Per cell 1..9: 0 empty, 1 X, 2 O; and the text drawn in it (" ", "X" or "O").
    console::checked_array<float, 11> cell_owners;
    console::checked_string_array<11> cell_texts;
    // Scratch of a pick: per cell its bit of the mask, or its digit of the code.
    console::checked_array<float, 10> cell_flags;

    // The table build.
    float build_code;
    float work_value;  // the mask or code being taken apart (the build and the picks)
    float bit_value;
    float empty_mask;

    // The picks.
    float cell;  // the counter over the cells; after a pick, the picked cell
    float candidate_count;
    float pick;          // 1..candidate_count, drawn
    float pick_counter;  // the candidates passed in the scan
    float chosen_cell;   // the cell of the move being made
    float x_fallback;    // 1 when the side's position had no allowed cell
    float o_fallback;

    // The game.
    float board_code;
    float ply_count;  // the moves made in the game under way, 0..9
    float game_mode;  // 0 training_mode, 1 play_mode
    float answer;     // the last number typed at the menu, the X prompt or the result pause
    float win_flag;   // 1 when a win check found a complete line
    float x_wins;
    float o_wins;
    float repeat_counter;  // the counter of the training score's prints
    float x_penalty_done;  // the flags of the walks over the loser's plies
    float o_penalty_done;
};

// The data of the routine that runs (or ran last); nullptr before the first run.
inline console::routine_data<game_data> current_data;

// The game routine; ends through end_program.
[[noreturn]] void noughts_main();

}  // namespace noughts
