#include "noughts/noughts.hpp"

#include <cmath>

#include "console/numeric.hpp"
#include "console/statement.hpp"
#include "console/text_screen.hpp"

namespace noughts {
namespace {

using console::call;
using console::condition;
using console::extended;
using console::item;
using console::statement_check;
using console::text;

game_data* data = nullptr;

// One key poll; the key is used up whatever it is.
bool key_is(const char* letter) {
    return console::strings_equal(console::inkey(), console::string_from_cstr(letter)) != 0;
}
constexpr const char* quit_key = "p";
constexpr const char* play_key = "i";

// Taking a code or a mask apart from cell 9 up: the digit of the current cell, then the rest.
extended digit_of(float value, int base) {
    return value -
           console::int_single(value / static_cast<extended>(base)) * static_cast<extended>(base);
}
float rest_of(float value, int base) {
    return console::int_single(value / static_cast<extended>(base));
}

extended bit_of(float cell) {
    return console::power(2, 9 - static_cast<extended>(cell));
}
extended digit_weight(float cell) {
    return console::power(3, 9 - static_cast<extended>(cell));
}

// ---- the board and the texts ----

void border_row(int left, int middle, int right, std::uint32_t line) {
    auto bar = [] { return item(console::chr(196)); };
    console::print_line row;
    row << item(console::chr(left)) << bar() << bar() << bar() << item(console::chr(middle))
        << bar() << bar() << bar() << item(console::chr(middle)) << bar() << bar() << bar()
        << item(console::chr(right));
    row.finish(console::line_end::new_line);
    statement_check(line);
}

void cell_row(game_data& d, float first, std::uint32_t line) {
    auto side = [] { return item(console::chr(179)); };
    console::print_line row;
    row << side() << item(" ") << item(d.cell_texts(first)) << item(" ") << side() << item(" ")
        << item(d.cell_texts(first + 1)) << item(" ") << side() << item(" ")
        << item(d.cell_texts(first + 2)) << item(" ") << side();
    row.finish(console::line_end::new_line);
    statement_check(line);
}

void draw_board(game_data& d) {
    border_row(218, 194, 191, 400);
    cell_row(d, 1, 401);
    border_row(195, 197, 180, 402);
    cell_row(d, 4, 403);
    border_row(195, 197, 180, 404);
    cell_row(d, 7, 405);
    border_row(192, 193, 217, 406);
    console::print_statement({});
    statement_check(407);
}

// A prompt: its text and "? " without print_fit, then one number.
void prompt(const char* words, float& variable, std::uint32_t line) {
    console::print_text(console::string_from_cstr(words), 0);
    console::print_text(text("? "), 0);
    console::read_number(variable);
    statement_check(line);
}

// ---- the move table ----

void build_move_table(game_data& d) {
    for (d.build_code = 0; d.build_code <= 19683; d.build_code += 1) {
        if (condition(key_is(quit_key), 11))
            console::end_program();
        console::locate(1, 60);
        statement_check(12);
        console::print_statement({item(d.build_code)});
        statement_check(12);
        d.work_value = d.build_code;
        statement_check(13);
        d.bit_value = 1;
        statement_check(13);
        d.empty_mask = 0;
        statement_check(13);
        for (d.cell = 9; d.cell >= 1; d.cell -= 1) {
            if (condition(digit_of(d.work_value, 3) == 0, 14)) {
                d.empty_mask = d.empty_mask + d.bit_value;
                statement_check(14);
            }
            d.work_value = rest_of(d.work_value, 3);
            statement_check(15);
            d.bit_value = d.bit_value + d.bit_value;
            statement_check(15);
        }
        d.allowed_moves.store(d.build_code, d.empty_mask);
        statement_check(16);
    }
    console::cls();
    statement_check(17);
    d.allowed_moves.store(0, first_move_mask);
    statement_check(18);
}

// Fills cell_flags with the digits of work_value in the given base, from cell 9 up, and counts
// the cells whose flag marks a candidate.
void take_apart(game_data& d, int base, float candidate, std::uint32_t line) {
    d.candidate_count = 0;
    statement_check(line);
    for (d.cell = 9; d.cell >= 1; d.cell -= 1) {
        d.cell_flags.store(d.cell, digit_of(d.work_value, base));
        statement_check(line + 1);
        if (condition(d.cell_flags(d.cell) == candidate, line + 2)) {
            d.candidate_count = d.candidate_count + 1;
            statement_check(line + 2);
        }
        d.work_value = rest_of(d.work_value, base);
        statement_check(line + 3);
    }
}

// Draws pick (1..candidate_count) and scans from cell 9 down to that candidate.
void draw_and_scan(game_data& d, float candidate, std::uint32_t line) {
    d.pick = console::random_whole_number(d.candidate_count);
    statement_check(line);
    d.pick_counter = 0;
    statement_check(line + 1);
    for (d.cell = 9; d.cell >= 1; d.cell -= 1) {
        if (condition(d.cell_flags(d.cell) == candidate, line + 2)) {
            d.pick_counter = d.pick_counter + 1;
            statement_check(line + 2);
            if (condition(d.pick_counter == d.pick, line + 3))
                break;
        }
    }
}

struct side_of_pick {
    float game_data::*fallback;
    std::uint32_t first_line;    // the read of allowed_moves
    std::uint32_t replay_line;   // O only: the test and read of winning_moves
    std::uint32_t removal_line;  // the removal and the record
    bool replays;
    const char* mark;
    std::uint32_t fallback_line;
};
constexpr side_of_pick x_side{&game_data::x_fallback, 44, 0, 58, false, "@", 300};
constexpr side_of_pick o_side{&game_data::o_fallback, 88, 102, 103, true, "@@", 320};

void table_pick(game_data& d, const side_of_pick& side) {
    std::uint32_t line = side.first_line;
    d.work_value = d.allowed_moves(d.board_code);
    statement_check(line);
    take_apart(d, 2, 1, line + 1);
    if (condition(d.candidate_count == 0, line + 5)) {
        d.*side.fallback = 1;
        statement_check(line + 5);
        return;
    }
    draw_and_scan(d, 1, line + 6);
    // In play_mode only, the replay of the move that last won from here. Its bit is always in
    // the mask: a table move that wins is given back and can never lose, and a winning
    // fallback move leaves a position with no move, where the pick has already ended.
    if (side.replays && condition(d.game_mode == 1, side.replay_line) &&
        condition(d.winning_moves(d.board_code) != 0, side.replay_line)) {
        d.chosen_cell = d.winning_moves(d.board_code);
        statement_check(side.replay_line);
        d.cell = d.chosen_cell;
        statement_check(side.replay_line);
    }
    d.allowed_moves.store(d.board_code, d.allowed_moves(d.board_code) - bit_of(d.cell));
    statement_check(side.removal_line);
    d.taken_move_bits.store(d.board_code, bit_of(d.cell));
    statement_check(side.removal_line);
    d.chosen_cell = d.cell;
    statement_check(side.removal_line);
}

// A random empty cell where the table has no move left; nothing is recorded.
void fallback_pick(game_data& d, const side_of_pick& side) {
    std::uint32_t line = side.fallback_line;
    d.work_value = d.board_code;
    statement_check(line);
    take_apart(d, 3, 0, line + 1);
    draw_and_scan(d, 0, line + 5);
    d.chosen_cell = d.cell;
    statement_check(line + 9);
    console::print_statement({item(side.mark), item(d.chosen_cell)});
    statement_check(line + 10);
}

// ---- the end of a game and the learning ----

void give_back_move(game_data& d, float position, std::uint32_t line) {
    if (condition(d.taken_move_bits(position) > 0, line)) {
        d.allowed_moves.store(position, d.allowed_moves(position) + d.taken_move_bits(position));
        statement_check(line);
        d.taken_move_bits.store(position, 0);
        statement_check(line);
    }
}

// Gives back the moves of one side's plies, last first (X from 9, O from 8).
void give_back_plies(game_data& d, float last_ply, std::uint32_t line) {
    for (d.cell = last_ply; d.cell >= 1; d.cell -= 2) {
        give_back_move(d, d.ply_positions(d.cell), line);
        d.ply_positions.store(d.cell, no_position);
        statement_check(line + 1);
    }
}

// The loser's last table move goes for good, and so does each earlier one while the removals
// leave their positions empty; the rest are given back. Both tests evaluate every operand, so a
// failing read fails its test.
void loser_walk(game_data& d, float last_ply, float& penalty_done, std::uint32_t line) {
    for (d.cell = last_ply; d.cell >= 1; d.cell -= 2) {
        float p = d.ply_positions(d.cell);
        if (condition((penalty_done == 1) & (d.taken_move_bits(p) > 0), line)) {
            d.allowed_moves.store(p, d.allowed_moves(p) + d.taken_move_bits(p));
            statement_check(line);
            d.taken_move_bits.store(p, 0);
            statement_check(line);
        }
        if (condition((penalty_done == 0) & (d.taken_move_bits(p) > 0), line + 1)) {
            d.taken_move_bits.store(p, 0);
            statement_check(line + 1);
            if (condition(d.allowed_moves(p) > 0, line + 1)) {
                penalty_done = 1;
                statement_check(line + 1);
            }
        }
        d.ply_positions.store(d.cell, no_position);
        statement_check(line + 2);
    }
}

void clear_cells(game_data& d, std::uint32_t line) {
    for (d.cell = 1; d.cell <= 9; d.cell += 1) {
        d.cell_owners.store(d.cell, 0);
        statement_check(line);
        d.cell_texts.store(d.cell, text(" "));
        statement_check(line);
    }
}

void print_result(const char* message, game_data& d, std::uint32_t line) {
    console::print_statement({item(message), item(d.x_wins), item(":"), item(d.o_wins)});
    statement_check(line);
}

// In play_mode only: "? " and a number; 99 ends the program.
void result_pause(game_data& d, std::uint32_t line) {
    if (condition(d.game_mode == 1, line)) {
        prompt("", d.answer, line);
        if (condition(d.answer == quit_number, line))
            console::end_program();
    }
}

void learn_after_x_win(game_data& d) {
    clear_cells(d, 140);
    give_back_plies(d, 9, 143);
    loser_walk(d, 8, d.o_penalty_done, 161);
    d.x_wins = d.x_wins + 1;
    statement_check(164);
    print_result("Bb| Bb|urpa&u", d, 165);
    result_pause(d, 166);
    d.o_penalty_done = 0;
    statement_check(167);
    console::cls();
    statement_check(168);
}

void learn_after_o_win(game_data& d) {
    d.winning_moves.store(d.ply_positions(d.ply_count), d.chosen_cell);
    statement_check(182);
    clear_cells(d, 183);
    loser_walk(d, 9, d.x_penalty_done, 188);
    give_back_plies(d, 8, 209);
    d.o_wins = d.o_wins + 1;
    statement_check(211);
    print_result("Bb| npourpa&u", d, 212);
    result_pause(d, 213);
    console::cls();
    statement_check(214);
    d.x_penalty_done = 0;
    statement_check(215);
}

void learn_after_draw(game_data& d) {
    clear_cells(d, 220);
    loser_walk(d, 9, d.x_penalty_done, 224);
    give_back_plies(d, 8, 229);
    d.x_penalty_done = 0;
    statement_check(231);
    result_pause(d, 232);
    console::cls();
    statement_check(233);
}

// The eight lines, in the order they are tested.
constexpr float win_lines[8][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 5, 9},
                                   {7, 5, 3}, {7, 4, 1}, {8, 5, 2}, {9, 6, 3}};

// Every line is tested, so a move that completes two lines is one win.
void check_win(game_data& d, float mark, std::uint32_t line, void (*learn)(game_data&)) {
    for (const auto& cells : win_lines) {
        if (condition((d.cell_owners(cells[0]) == mark) & (d.cell_owners(cells[1]) == mark) &
                          (d.cell_owners(cells[2]) == mark),
                      line)) {
            d.win_flag = 1;
            statement_check(line);
        }
        ++line;
    }
    if (condition(d.win_flag == 0, line))
        return;
    learn(d);
}

void show_training_score(game_data& d) {
    for (d.repeat_counter = 1; d.repeat_counter <= 10; d.repeat_counter += 1) {
        console::locate(10, 30);
        statement_check(116);
        console::print_statement({item(d.x_wins), item(":"), item(d.o_wins)});
        statement_check(116);
    }
}

// ---- the game loop ----

enum class stage { new_game, x_turn, o_turn, abandon_game };

void start_up(game_data& d) {
    console::cls();
    statement_check(10);
    build_move_table(d);
    console::cls();
    statement_check(19);
    for (d.cell = 1; d.cell <= 9; d.cell += 1) {
        d.cell_texts.store(d.cell, text(" "));
        statement_check(20);
    }
    // mode_menu: 0 or Enter trains, every other number plays.
    d.game_mode = 1;
    statement_check(21);
    prompt("o6y4eHue-0,urpaTb-1", d.answer, 22);
    if (condition(d.answer == 0, 23)) {
        d.game_mode = 0;
        statement_check(23);
    }
    if (condition(d.answer == 1, 24)) {
        d.game_mode = 1;
        statement_check(24);
    }
}

stage new_game(game_data& d) {
    for (;;) {
        if (condition(key_is(quit_key), 27))
            console::end_program();
        if (!condition(key_is(play_key), 28))
            break;
        d.game_mode = 1;
        statement_check(28);
    }
    d.board_code = 0;
    statement_check(29);
    d.ply_count = 0;
    statement_check(29);
    for (d.cell = 1; d.cell <= 9; d.cell += 1) {
        d.ply_positions.store(d.cell, no_position);
        statement_check(30);
        d.cell_owners.store(d.cell, 0);
        statement_check(30);
    }
    return stage::x_turn;
}

bool is_cell_number(float value) {
    return value >= 1 && value <= 9 && value == std::floor(value);
}

// Whether the marks would land inside the cell arrays (subscripts 0 to 10); outside them each
// mark raises error 9 and stores nothing.
bool inside_cell_arrays(float value) {
    return static_cast<std::uint32_t>(console::float_to_index(value)) <= 10;
}

stage x_turn(game_data& d) {
    console::cls();
    statement_check(40);
    if (condition(key_is(quit_key), 41))
        console::end_program();
    if (condition(key_is(play_key), 42)) {
        d.game_mode = 1;
        statement_check(42);
        return stage::abandon_game;
    }
    table_pick(d, x_side);
    if (condition(d.x_fallback == 1, 59)) {
        call(1, 59, [&] { fallback_pick(d, x_side); });
        d.x_fallback = 0;
        statement_check(59);
    }
x_prompt:
    if (condition(d.game_mode == 1, 60)) {
        console::cls();
        statement_check(60);
        call(2, 60, [&] { draw_board(d); });
        prompt("xogu", d.answer, 60);
        console::cls();
        statement_check(60);
        if (condition(d.answer == quit_number, 60))
            console::end_program();
    }
    if (condition((d.game_mode == 1) & (d.answer == training_number), 61)) {
        give_back_move(d, d.board_code, 61);
        d.game_mode = 0;
        statement_check(61);
        d.answer = 0;
        statement_check(61);
        return stage::abandon_game;
    }
    if (condition(d.answer != 0, 62)) {
        d.chosen_cell = d.answer;
        statement_check(62);
    }
    // Only an empty cell 1 to 9 is played. A taken cell, 10 or a fraction would overwrite the
    // board or the code, so the prompt is asked again with the computer's choice (still in
    // cell) restored; a number outside the arrays first fails both marks with error 9.
    if (condition(is_cell_number(d.chosen_cell) ? d.cell_owners(d.chosen_cell) != 0
                                                : inside_cell_arrays(d.chosen_cell),
                  63)) {
        d.chosen_cell = d.cell;
        statement_check(63);
        goto x_prompt;
    }
    d.cell_texts.store(d.chosen_cell, text("X"));
    statement_check(63);
    d.cell_owners.store(d.chosen_cell, 1);
    statement_check(63);
    if (condition(!is_cell_number(d.chosen_cell), 63)) {
        d.chosen_cell = d.cell;
        statement_check(63);
        goto x_prompt;
    }
    d.ply_count = d.ply_count + 1;
    statement_check(64);
    d.ply_positions.store(d.ply_count, d.board_code);
    statement_check(64);
    if (condition(d.game_mode == 1, 65))
        call(3, 65, [&] { draw_board(d); });
    call(4, 66, [&] { check_win(d, 1, 130, learn_after_x_win); });
    if (condition(d.win_flag == 1, 66)) {
        d.win_flag = 0;
        statement_check(66);
        return stage::new_game;
    }
    if (condition(d.ply_count == 9, 67)) {
        console::print_statement({item("payHg 3aBepweH")});
        statement_check(67);
        call(5, 67, [&] { learn_after_draw(d); });
        return stage::new_game;
    }
    d.board_code = d.board_code + digit_weight(d.chosen_cell);
    statement_check(68);
    return stage::o_turn;
}

stage o_turn(game_data& d) {
    if (condition(d.game_mode == 1, 80))
        prompt("xog koMn", d.chosen_cell, 80);
    if (condition(d.chosen_cell == quit_number, 81))
        console::end_program();
    console::cls();
    statement_check(82);
    table_pick(d, o_side);
    if (condition(d.o_fallback == 1, 104)) {
        call(6, 104, [&] { fallback_pick(d, o_side); });
        d.o_fallback = 0;
        statement_check(104);
    }
    d.cell_texts.store(d.chosen_cell, text("O"));
    statement_check(105);
    d.cell_owners.store(d.chosen_cell, 2);
    statement_check(105);
    d.ply_count = d.ply_count + 1;
    statement_check(106);
    d.ply_positions.store(d.ply_count, d.board_code);
    statement_check(106);
    if (condition(d.game_mode == 1, 107))
        call(7, 107, [&] { draw_board(d); });
    call(8, 108, [&] { check_win(d, 2, 170, learn_after_o_win); });
    if (condition(d.win_flag == 1, 108)) {
        d.win_flag = 0;
        statement_check(108);
        return stage::new_game;
    }
    d.board_code = d.board_code + 2 * digit_weight(d.chosen_cell);
    statement_check(109);
    console::cls();
    statement_check(110);
    if (condition(key_is(play_key), 111)) {
        d.game_mode = 1;
        statement_check(111);
        d.x_wins = 0;
        statement_check(111);
        d.o_wins = 0;
        statement_check(111);
        return stage::abandon_game;
    }
    if (condition(d.game_mode == 0, 112))
        call(9, 112, [&] { show_training_score(d); });
    return stage::x_turn;
}

// Every move of the game goes back, so the table is as it was before the game began.
stage abandon_game(game_data& d) {
    give_back_plies(d, 9, 268);
    give_back_plies(d, 8, 272);
    d.win_flag = 0;
    statement_check(274);
    d.x_penalty_done = 0;
    statement_check(274);
    d.o_penalty_done = 0;
    statement_check(274);
    for (d.cell = 1; d.cell <= 9; d.cell += 1) {
        d.cell_texts.store(d.cell, text(" "));
        statement_check(275);
    }
    return stage::new_game;
}

}  // namespace

game_data* current_data() {
    return data;
}

void noughts_main() {
    console::begin_game_routine();
    game_data& d = console::static_new<game_data>();
    data = &d;
    start_up(d);
    stage next = stage::new_game;
    for (;;) {
        switch (next) {
            case stage::new_game:
                next = new_game(d);
                break;
            case stage::x_turn:
                next = x_turn(d);
                break;
            case stage::o_turn:
                next = o_turn(d);
                break;
            case stage::abandon_game:
                next = abandon_game(d);
                break;
        }
    }
}

}  // namespace noughts
