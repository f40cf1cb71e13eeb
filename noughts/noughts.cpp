#include "noughts/noughts.hpp"

#include <cmath>
#include <string_view>

#include "console/runtime/statement.hpp"
#include "console/screen/text_screen.hpp"
#include "console/values/numeric.hpp"

namespace noughts {
namespace {

// The routine is written in the statement kit and the console operations.
using namespace console;

constexpr std::string_view quit_key = "p";
constexpr std::string_view play_key = "i";

// The stages of the loop of games, reached by jumps.
enum class stage { new_game, x_turn, o_turn, abandon_game };

// Return points of the sub-routine calls, one per call site.
enum return_point : std::uint32_t {
    after_x_fallback = 1,
    after_x_prompt_board,
    after_x_board,
    after_x_win_check,
    after_draw_learning,
    after_o_fallback,
    after_o_board,
    after_o_win_check,
    after_training_score,
};

// The single-line box characters of code page 437 that draw the board.
enum box_character : std::int32_t {
    horizontal = 196,
    vertical = 179,
    top_left = 218,
    top_tee = 194,
    top_right = 191,
    left_tee = 195,
    cross = 197,
    right_tee = 180,
    bottom_left = 192,
    bottom_tee = 193,
    bottom_right = 217,
};

// A test of several conditions that evaluates every one of them, so that a read that fails
// fails the test.
template <class... Tests>
bool all_hold(Tests... tests) {
    return (tests && ...);
}

// Taking a code or a mask apart from cell 9 up: the digit of the current cell, then the rest.
float rest_of(float value, int base) {
    return int_single(single(value / static_cast<extended>(base)));
}
extended digit_of(float value, int base) {
    return value - extended{rest_of(value, base)} * base;
}

extended bit_of(float cell) {
    return power(2, 9 - extended{cell});
}
extended digit_weight(float cell) {
    return power(3, 9 - extended{cell});
}

// ---- the board and the texts ----

void border_row(box_character left, box_character middle, box_character right, std::uint32_t line) {
    auto bar = [] { return item(chr(horizontal)); };
    print_line row;
    row << item(chr(left)) << bar() << bar() << bar() << item(chr(middle)) << bar() << bar()
        << bar() << item(chr(middle)) << bar() << bar() << bar() << item(chr(right));
    row.finish(line_end::new_line);
    statement_check(line);
}

void cell_row(extended first, std::uint32_t line) {
    const game_data& d = *current_data();
    auto upright = [] { return item(chr(vertical)); };
    print_line row;
    row << upright() << item(" ") << item(d.cell_texts(first)) << item(" ") << upright()
        << item(" ") << item(d.cell_texts(first + 1)) << item(" ") << upright() << item(" ")
        << item(d.cell_texts(first + 2)) << item(" ") << upright();
    row.finish(line_end::new_line);
    statement_check(line);
}

void draw_board() {
    border_row(top_left, top_tee, top_right, 400);
    cell_row(1, 401);
    border_row(left_tee, cross, right_tee, 402);
    cell_row(4, 403);
    border_row(left_tee, cross, right_tee, 404);
    cell_row(7, 405);
    border_row(bottom_left, bottom_tee, bottom_right, 406);
    print_new_line(407);
}

// ---- the move table ----

void build_move_table() {
    game_data& d = *current_data();
    for_next(d.build_code, {0, last_board_code}, [&] {
        if (polled_key_is(quit_key, 11))
            end_program();
        move_to(1, 60, 12);
        print({item(d.build_code)}, 12);
        assign(d.work_value, d.build_code, 13);
        assign(d.bit_value, 1, 13);
        assign(d.empty_mask, 0, 13);
        for_next(d.cell, {9, 1, -1}, [&] {
            if (condition(digit_of(d.work_value, 3) == 0, 14))
                assign(d.empty_mask, extended{d.empty_mask} + d.bit_value, 14);
            assign(d.work_value, rest_of(d.work_value, 3), 15);
            assign(d.bit_value, extended{d.bit_value} + d.bit_value, 15);
        });
        assign(d.allowed_moves, d.build_code, d.empty_mask, 16);
    });
    clear_screen(17);
    assign(d.allowed_moves, 0, first_move_mask, 18);
}

// Fills cell_flags with the digits of work_value in the given base, from cell 9 up, and counts
// the cells whose flag marks a candidate.
void take_apart(int base, float candidate, std::uint32_t line) {
    game_data& d = *current_data();
    assign(d.candidate_count, 0, line);
    for_next(d.cell, {9, 1, -1}, [&] {
        assign(d.cell_flags, d.cell, digit_of(d.work_value, base), line + 1);
        if (condition(d.cell_flags(d.cell) == candidate, line + 2))
            assign(d.candidate_count, extended{d.candidate_count} + 1, line + 2);
        assign(d.work_value, rest_of(d.work_value, base), line + 3);
    });
}

// Draws pick (1..candidate_count) and scans from cell 9 down to that candidate.
void draw_and_scan(float candidate, std::uint32_t line) {
    game_data& d = *current_data();
    assign(d.pick, random_whole_number(d.candidate_count), line);
    assign(d.pick_counter, 0, line + 1);
    for_next(d.cell, {9, 1, -1}, [&] {
        if (condition(d.cell_flags(d.cell) == candidate, line + 2)) {
            assign(d.pick_counter, extended{d.pick_counter} + 1, line + 2);
            if (condition(d.pick_counter == d.pick, line + 3))
                return loop_step::exit_for;
        }
        return loop_step::next;
    });
}

// What the moves of X and O differ in.
struct side {
    float mark;             // in cell_owners
    std::string_view text;  // in cell_texts
    float game_data::*fallback;
    std::uint32_t pick_line;     // the read of allowed_moves
    std::uint32_t replay_line;   // O only: the test and read of winning_moves
    std::uint32_t removal_line;  // the removal and the record
    bool replays;
    std::string_view fallback_mark;
    std::uint32_t fallback_line;       // inside fallback_pick
    std::uint32_t fallback_call_line;  // the test, the call and the flag cleared
    return_point after_fallback;
    std::uint32_t record_line;  // the ply's record, then the board, then the win check
    return_point after_board;
    return_point after_win_check;
    std::uint32_t win_line;  // the first line's test
    void (*learn_after_win)();
};

void table_pick(const side& side) {
    game_data& d = *current_data();
    std::uint32_t line = side.pick_line;
    assign(d.work_value, d.allowed_moves(d.board_code), line);
    take_apart(2, 1, line + 1);
    if (condition(d.candidate_count == 0, line + 5)) {
        assign(d.*side.fallback, 1, line + 5);
        return;
    }
    draw_and_scan(1, line + 6);
    // In play_mode only, the replay of the move that last won from here. Its bit is always in
    // the mask: a table move that wins is given back and can never lose, and a winning
    // fallback move leaves a position with no move, where the pick has already ended.
    if (side.replays && condition(d.game_mode == 1, side.replay_line) &&
        condition(d.winning_moves(d.board_code) != 0, side.replay_line)) {
        assign(d.chosen_cell, d.winning_moves(d.board_code), side.replay_line);
        assign(d.cell, d.chosen_cell, side.replay_line);
    }
    assign(d.allowed_moves, d.board_code, d.allowed_moves(d.board_code) - bit_of(d.cell),
           side.removal_line);
    assign(d.taken_move_bits, d.board_code, bit_of(d.cell), side.removal_line);
    assign(d.chosen_cell, d.cell, side.removal_line);
}

// A random empty cell where the table has no move left; nothing is recorded.
void fallback_pick(const side& side) {
    game_data& d = *current_data();
    std::uint32_t line = side.fallback_line;
    assign(d.work_value, d.board_code, line);
    take_apart(3, 0, line + 1);
    draw_and_scan(0, line + 5);
    assign(d.chosen_cell, d.cell, line + 9);
    print({item(side.fallback_mark), item(d.chosen_cell)}, line + 10);
}

// The side's pick: from the table, or a random empty cell where the table has none.
void pick_move(const side& side) {
    game_data& d = *current_data();
    table_pick(side);
    std::uint32_t line = side.fallback_call_line;
    if (condition(d.*side.fallback == 1, line)) {
        call(side.after_fallback, line, [&] { fallback_pick(side); });
        assign(d.*side.fallback, 0, line);
    }
}

// ---- the end of a game and the learning ----

void give_back_move(float position, std::uint32_t line) {
    game_data& d = *current_data();
    if (condition(d.taken_move_bits(position) > 0, line)) {
        assign(d.allowed_moves, position, d.allowed_moves(position) + d.taken_move_bits(position),
               line);
        assign(d.taken_move_bits, position, 0, line);
    }
}

// Gives back the moves of one side's plies, last first (X from 9, O from 8).
void give_back_plies(float last_ply, std::uint32_t line) {
    game_data& d = *current_data();
    for_next(d.cell, {last_ply, 1, -2}, [&] {
        give_back_move(d.ply_positions(d.cell), line);
        assign(d.ply_positions, d.cell, no_position, line + 1);
    });
}

// The loser's last table move goes for good, and so does each earlier one while the removals
// leave their positions empty; the rest are given back.
void loser_walk(float last_ply, float& penalty_done, std::uint32_t line) {
    game_data& d = *current_data();
    for_next(d.cell, {last_ply, 1, -2}, [&] {
        float p = d.ply_positions(d.cell);
        if (condition(all_hold(penalty_done == 1, d.taken_move_bits(p) > 0), line)) {
            assign(d.allowed_moves, p, d.allowed_moves(p) + d.taken_move_bits(p), line);
            assign(d.taken_move_bits, p, 0, line);
        }
        if (condition(all_hold(penalty_done == 0, d.taken_move_bits(p) > 0), line + 1)) {
            assign(d.taken_move_bits, p, 0, line + 1);
            if (condition(d.allowed_moves(p) > 0, line + 1))
                assign(penalty_done, 1, line + 1);
        }
        assign(d.ply_positions, d.cell, no_position, line + 2);
    });
}

void clear_cells(std::uint32_t line) {
    game_data& d = *current_data();
    for_next(d.cell, {1, 9}, [&] {
        assign(d.cell_owners, d.cell, 0, line);
        assign(d.cell_texts, d.cell, text(" "), line);
    });
}

void print_result(std::string_view message, std::uint32_t line) {
    const game_data& d = *current_data();
    print({item(message), item(d.x_wins), item(":"), item(d.o_wins)}, line);
}

// In play_mode only: "? " and a number; 99 ends the program.
void result_pause(std::uint32_t line) {
    game_data& d = *current_data();
    if (condition(d.game_mode == 1, line)) {
        plain_prompt("", d.answer, line);
        if (condition(d.answer == quit_number, line))
            end_program();
    }
}

void learn_after_x_win() {
    game_data& d = *current_data();
    clear_cells(140);
    give_back_plies(9, 143);
    loser_walk(8, d.o_penalty_done, 161);
    assign(d.x_wins, extended{d.x_wins} + 1, 164);
    print_result("Bb| Bb|urpa&u", 165);
    result_pause(166);
    assign(d.o_penalty_done, 0, 167);
    clear_screen(168);
}

void learn_after_o_win() {
    game_data& d = *current_data();
    assign(d.winning_moves, d.ply_positions(d.ply_count), d.chosen_cell, 182);
    clear_cells(183);
    loser_walk(9, d.x_penalty_done, 188);
    give_back_plies(8, 209);
    assign(d.o_wins, extended{d.o_wins} + 1, 211);
    print_result("Bb| npourpa&u", 212);
    result_pause(213);
    clear_screen(214);
    assign(d.x_penalty_done, 0, 215);
}

void learn_after_draw() {
    game_data& d = *current_data();
    clear_cells(220);
    loser_walk(9, d.x_penalty_done, 224);
    give_back_plies(8, 229);
    assign(d.x_penalty_done, 0, 231);
    result_pause(232);
    clear_screen(233);
}

// The eight lines, in the order they are tested.
constexpr float win_lines[8][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 5, 9},
                                   {7, 5, 3}, {7, 4, 1}, {8, 5, 2}, {9, 6, 3}};

// Every line is tested, so a move that completes two lines is one win.
void check_win(const side& side) {
    game_data& d = *current_data();
    std::uint32_t line = side.win_line;
    for (const auto& cells : win_lines) {
        if (condition(
                all_hold(d.cell_owners(cells[0]) == side.mark, d.cell_owners(cells[1]) == side.mark,
                         d.cell_owners(cells[2]) == side.mark),
                line))
            assign(d.win_flag, 1, line);
        ++line;
    }
    if (condition(d.win_flag == 0, line))
        return;
    side.learn_after_win();
}

void show_training_score() {
    game_data& d = *current_data();
    for_next(d.repeat_counter, {1, 10}, [&] {
        move_to(10, 30, 116);
        print({item(d.x_wins), item(":"), item(d.o_wins)}, 116);
    });
}

constexpr side x_side{.mark = 1,
                      .text = "X",
                      .fallback = &game_data::x_fallback,
                      .pick_line = 44,
                      .replay_line = 0,
                      .removal_line = 58,
                      .replays = false,
                      .fallback_mark = "@",
                      .fallback_line = 300,
                      .fallback_call_line = 59,
                      .after_fallback = after_x_fallback,
                      .record_line = 64,
                      .after_board = after_x_board,
                      .after_win_check = after_x_win_check,
                      .win_line = 130,
                      .learn_after_win = learn_after_x_win};
constexpr side o_side{.mark = 2,
                      .text = "O",
                      .fallback = &game_data::o_fallback,
                      .pick_line = 88,
                      .replay_line = 102,
                      .removal_line = 103,
                      .replays = true,
                      .fallback_mark = "@@",
                      .fallback_line = 320,
                      .fallback_call_line = 104,
                      .after_fallback = after_o_fallback,
                      .record_line = 106,
                      .after_board = after_o_board,
                      .after_win_check = after_o_win_check,
                      .win_line = 170,
                      .learn_after_win = learn_after_o_win};

// The ply's record (its position in ply_positions), the board in play_mode, the win check.
// True when the move won: the game has been learned from and a new one begins.
bool record_and_check_win(const side& side) {
    game_data& d = *current_data();
    std::uint32_t line = side.record_line;
    assign(d.ply_count, extended{d.ply_count} + 1, line);
    assign(d.ply_positions, d.ply_count, d.board_code, line);
    if (condition(d.game_mode == 1, line + 1))
        call(side.after_board, line + 1, draw_board);
    call(side.after_win_check, line + 2, [&] { check_win(side); });
    if (condition(d.win_flag == 1, line + 2)) {
        assign(d.win_flag, 0, line + 2);
        return true;
    }
    return false;
}

// ---- the game loop ----

void start_up() {
    game_data& d = *current_data();
    clear_screen(10);
    build_move_table();
    clear_screen(19);
    for_next(d.cell, {1, 9}, [&] { assign(d.cell_texts, d.cell, text(" "), 20); });
    // mode_menu: 0 or Enter trains, every other number plays.
    assign(d.game_mode, 1, 21);
    plain_prompt("o6y4eHue-0,urpaTb-1", d.answer, 22);
    if (condition(d.answer == 0, 23))
        assign(d.game_mode, 0, 23);
    if (condition(d.answer == 1, 24))
        assign(d.game_mode, 1, 24);
}

stage new_game() {
    game_data& d = *current_data();
    for (;;) {
        if (polled_key_is(quit_key, 27))
            end_program();
        if (!polled_key_is(play_key, 28))
            break;
        assign(d.game_mode, 1, 28);
    }
    assign(d.board_code, 0, 29);
    assign(d.ply_count, 0, 29);
    for_next(d.cell, {1, 9}, [&] {
        assign(d.ply_positions, d.cell, no_position, 30);
        assign(d.cell_owners, d.cell, 0, 30);
    });
    return stage::x_turn;
}

bool is_cell_number(float value) {
    return value >= 1 && value <= 9 && value == std::floor(value);
}

// Whether the marks would land inside the cell arrays (subscripts 0 to 10); outside them each
// mark raises error 9 and stores nothing.
bool inside_cell_arrays(float value) {
    return static_cast<std::uint32_t>(float_to_index(value)) <= 10;
}

// X's move as the person types it in play_mode (the computer's choice in training_mode), marked
// on the board. False when 55 gave the game up.
bool mark_x_move() {
    game_data& d = *current_data();
    for (;;) {
        if (condition(d.game_mode == 1, 60)) {
            clear_screen(60);
            call(after_x_prompt_board, 60, draw_board);
            plain_prompt("xogu", d.answer, 60);
            clear_screen(60);
            if (condition(d.answer == quit_number, 60))
                end_program();
        }
        if (condition(all_hold(d.game_mode == 1, d.answer == training_number), 61)) {
            give_back_move(d.board_code, 61);
            assign(d.game_mode, 0, 61);
            assign(d.answer, 0, 61);
            return false;
        }
        if (condition(d.answer != 0, 62))
            assign(d.chosen_cell, d.answer, 62);
        // Only an empty cell 1 to 9 is played. A taken cell, 10 or a fraction would overwrite
        // the board or the code, so the prompt is asked again with the computer's choice (still
        // in cell) restored; a number outside the arrays first fails both marks with error 9.
        if (condition(is_cell_number(d.chosen_cell) ? d.cell_owners(d.chosen_cell) != 0
                                                    : inside_cell_arrays(d.chosen_cell),
                      63)) {
            assign(d.chosen_cell, d.cell, 63);
            continue;
        }
        assign(d.cell_texts, d.chosen_cell, text(x_side.text), 63);
        assign(d.cell_owners, d.chosen_cell, x_side.mark, 63);
        if (condition(!is_cell_number(d.chosen_cell), 63)) {
            assign(d.chosen_cell, d.cell, 63);
            continue;
        }
        return true;
    }
}

stage x_turn() {
    game_data& d = *current_data();
    clear_screen(40);
    if (polled_key_is(quit_key, 41))
        end_program();
    if (polled_key_is(play_key, 42)) {
        assign(d.game_mode, 1, 42);
        return stage::abandon_game;
    }
    pick_move(x_side);
    if (!mark_x_move())
        return stage::abandon_game;
    if (record_and_check_win(x_side))
        return stage::new_game;
    if (condition(d.ply_count == 9, 67)) {
        print("payHg 3aBepweH", 67);
        call(after_draw_learning, 67, learn_after_draw);
        return stage::new_game;
    }
    assign(d.board_code, d.board_code + digit_weight(d.chosen_cell), 68);
    return stage::o_turn;
}

stage o_turn() {
    game_data& d = *current_data();
    if (condition(d.game_mode == 1, 80))
        plain_prompt("xog koMn", d.chosen_cell, 80);
    if (condition(d.chosen_cell == quit_number, 81))
        end_program();
    clear_screen(82);
    pick_move(o_side);
    assign(d.cell_texts, d.chosen_cell, text(o_side.text), 105);
    assign(d.cell_owners, d.chosen_cell, o_side.mark, 105);
    if (record_and_check_win(o_side))
        return stage::new_game;
    assign(d.board_code, d.board_code + 2 * digit_weight(d.chosen_cell), 109);
    clear_screen(110);
    if (polled_key_is(play_key, 111)) {
        assign(d.game_mode, 1, 111);
        assign(d.x_wins, 0, 111);
        assign(d.o_wins, 0, 111);
        return stage::abandon_game;
    }
    if (condition(d.game_mode == 0, 112))
        call(after_training_score, 112, show_training_score);
    return stage::x_turn;
}

// Every move of the game goes back, so the table is as it was before the game began.
stage abandon_game() {
    game_data& d = *current_data();
    give_back_plies(9, 268);
    give_back_plies(8, 272);
    assign(d.win_flag, 0, 274);
    assign(d.x_penalty_done, 0, 274);
    assign(d.o_penalty_done, 0, 274);
    for_next(d.cell, {1, 9}, [&] { assign(d.cell_texts, d.cell, text(" "), 275); });
    return stage::new_game;
}

constexpr stage (*stages[])() = {new_game, x_turn, o_turn, abandon_game};

}  // namespace

void noughts_main() {
    run_game_routine(current_data, start_up, stages, stage::new_game);
}

}  // namespace noughts
