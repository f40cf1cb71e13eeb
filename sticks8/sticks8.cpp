#include "sticks8/sticks8.hpp"

#include <cstdint>
#include <string_view>

#include "console/keyboard.hpp"
#include "console/numeric.hpp"
#include "console/program.hpp"
#include "console/statement.hpp"
#include "console/text_screen.hpp"

namespace sticks8 {
namespace {

using console::call;
using console::condition;
using console::extended;
using console::item;
using console::line_end;
using console::statement_check;

game_data* data = nullptr;

// Typed at a prompt where the game tests for it, this number ends the program.
constexpr float quit_number = 99;

// The stages of the loop of games, reached by jumps.
enum class stage { new_game, computer_turn, player_turn, player_won, computer_won };

// Return points of the sub-routine calls, one per call site.
enum return_point : std::uint32_t {
    after_new_game_sticks = 1,
    after_new_game_table,
    after_computer_table,
    after_computer_sticks,
    after_player_table,
    after_player_sticks,
    after_player_won_table,
    after_computer_won_table,
};

// A single variable takes an extended-precision result rounded once.
float single(extended value) {
    return static_cast<float>(value);
}

// PRINT of one text with a new line, as its own statement.
void print(std::string_view text, std::uint32_t line) {
    console::print_statement({item(text)});
    statement_check(line);
}

void locate(std::int32_t row, std::int32_t column, std::uint32_t line) {
    console::locate(row, column);
    statement_check(line);
}

// The number prompt: the text without a new line, "? " straight after it, then the entry.
void number_prompt(std::string_view prompt, float& variable, std::uint32_t line) {
    console::print_statement({item(prompt)}, line_end::semicolon);
    console::print_text(console::text("? "), 0);
    console::read_number(variable);
    statement_check(line);
}

// FOR variable = 1 TO limit ... NEXT, where `line` numbers the FOR statement and line + 1 the NEXT.
template <class Body>
void for_one_to(float& variable, float limit, std::uint32_t line, Body body) {
    console::for_next(variable, 1, limit, line, line + 1, body);
}

// ---- the learning opponent ----------------------------------------------------------------

void start_up_fill() {
    game_data& d = *data;
    for_one_to(d.sticks_left, 8, 1600, [&] {
        d.move_options.store(d.sticks_left, 3);
        statement_check(1610);
    });
}

void choose_move() {
    game_data& d = *data;
    d.random_move = console::random_whole_number(2);
    statement_check(2100);
    // With fractional moves of the person the computer can meet the same rounded count twice
    // in one game; the earlier pending move goes back first so that no move leaves the table.
    if (condition(d.pending_moves(d.sticks_left) > 0, 2110)) {
        d.move_options.store(d.sticks_left, extended{d.move_options(d.sticks_left)} +
                                                d.pending_moves(d.sticks_left));
        statement_check(2110);
        d.pending_moves.store(d.sticks_left, 0);
        statement_check(2110);
    }
    if (condition(d.move_options(d.sticks_left) == 0, 2120)) {
        d.move_taken = d.random_move;
        statement_check(2120);
    }
    if (condition(d.move_options(d.sticks_left) == 1 || d.move_options(d.sticks_left) == 2, 2130)) {
        d.pending_moves.store(d.sticks_left, d.move_options(d.sticks_left));
        statement_check(2130);
        d.move_options.store(d.sticks_left, extended{d.move_options(d.sticks_left)} -
                                                d.pending_moves(d.sticks_left));
        statement_check(2130);
        d.move_taken = d.pending_moves(d.sticks_left);
        statement_check(2130);
    }
    if (condition(d.move_options(d.sticks_left) == 3, 2140)) {
        d.pending_moves.store(d.sticks_left, d.random_move);
        statement_check(2140);
        d.move_options.store(d.sticks_left, 3 - extended{d.random_move});
        statement_check(2140);
        d.move_taken = d.random_move;
        statement_check(2140);
    }
}

// Gives back the pending move of count_index, if there is one and `allowed` holds.
void give_back_pending_move(bool allowed, std::uint32_t line) {
    game_data& d = *data;
    if (condition(allowed && d.pending_moves(d.count_index) > 0, line)) {
        d.move_options.store(d.count_index, extended{d.move_options(d.count_index)} +
                                                d.pending_moves(d.count_index));
        statement_check(line);
        d.pending_moves.store(d.count_index, 0);
        statement_check(line);
    }
}

// The computer lost: its remembered move at the smallest count goes for good, the others back.
void learn_from_loss() {
    game_data& d = *data;
    for_one_to(d.count_index, 8, 3000, [&] {
        if (condition(d.last_move_dropped == 0 && d.pending_moves(d.count_index) > 0, 3010)) {
            d.pending_moves.store(d.count_index, 0);
            statement_check(3010);
            d.last_move_dropped = 1;
            statement_check(3010);
        }
        give_back_pending_move(d.last_move_dropped == 1, 3020);
    });
    d.last_move_dropped = 0;
    statement_check(3040);
}

// The computer won: every remembered move goes back.
void return_pending_moves() {
    game_data& d = *data;
    for_one_to(d.count_index, 8, 3100, [] { give_back_pending_move(true, 3110); });
}

void show_learning_table() {
    game_data& d = *data;
    locate(15, 1, 4000);
    for_one_to(d.table_count, 8, 4010, [&] {
        // Item by item, so that an element read that fails stops the row where it fails.
        console::print_line row;
        row << item("       ") << item(d.table_count) << item("                     ")
            << item(d.move_options(d.table_count)) << console::zone << item("               ")
            << item(d.pending_moves(d.table_count));
        row.finish(line_end::new_line);
        statement_check(4020);
    });
}

// ---- the turn loop and its screens --------------------------------------------------------

void draw_sticks() {
    game_data& d = *data;
    locate(10, 25, 5000);
    print("                       ", 5000);
    locate(10, 25, 5010);
    for_one_to(d.stick_index, d.sticks_left, 5020, [] {
        console::print_statement({item("|"), item(" ")}, line_end::semicolon);
        statement_check(5030);
    });
}

void score_line(std::uint32_t line) {
    game_data& d = *data;
    locate(2, 50, line);
    console::print_statement({item("c4eT   "), item(d.computer_wins), item(d.player_wins)});
    statement_check(line);
}

void start_screen() {
    console::cls();
    statement_check(100);
    print("                            8 na&o4ek", 110);
    print("                            ||||||||", 120);
    print("           urpoku 6epyT no o4epegu 1 u&u 2 na&o4ku", 130);
    print("           kTo 3akoH4u& - ToT npourpb|BaeT!", 140);
    print(" cb|rpaB Hecko&bko pa3, Bb| yBuguTe , 4To koMn cTa& yMHb|M", 150);
    print("           Tenepb Bb| Bcerga 6ygeTe npourpb|BaTb!", 160);
    print("           He 3a6ygTe - Bb| xoguTe Bcerga BTopb|M", 170);
    print("                        H A 4 A T b  urpy", 180);
    // Any answer goes on; the number is not looked at.
    number_prompt("                         (Ha#aTb ENTER)", data->enter_answer, 190);
}

void start_up() {
    console::cls();
    statement_check(200);
    locate(13, 1, 210);
    print("                      c a M o o 6 y 4 e H u e", 210);
    locate(14, 1, 220);
    print("ko&u4. na&o4ek            4To roToBuT              cko&bko 6epeT", 220);
    locate(3, 50, 230);
    print("     koMn  4e&            ", 230);
    locate(2, 30, 240);
    print("urpa 8 na&o4ek", 240);
    locate(23, 15, 250);
    print("Bb|xog u3 nporpaMMb| - Ha#aTb 99 <<ENTER>>", 250);
    start_up_fill();
}

stage new_game() {
    data->sticks_left = 8;
    statement_check(300);
    call(after_new_game_sticks, 310, draw_sticks);
    call(after_new_game_table, 320, show_learning_table);
    return stage::computer_turn;
}

stage computer_turn() {
    game_data& d = *data;
    score_line(400);
    locate(2, 1, 410);
    number_prompt(" xog koMna - <<ENTER>>", d.move_taken, 410);
    if (condition(d.move_taken == quit_number, 420)) {
        console::end_program();
    }
    choose_move();
    d.sticks_left = single(extended{d.sticks_left} - d.move_taken);
    statement_check(430);
    call(after_computer_table, 440, show_learning_table);
    call(after_computer_sticks, 450, draw_sticks);
    return condition(d.sticks_left > 0, 460) ? stage::player_turn : stage::player_won;
}

stage player_turn() {
    game_data& d = *data;
    for (;;) {
        locate(2, 1, 500);
        print("                           ", 500);
        locate(11, 25, 510);
        print("                         ", 510);
        locate(2, 1, 520);
        number_prompt(" Baw xog ", d.move_taken, 520);
        if (condition(d.move_taken == quit_number, 530)) {
            console::end_program();
        }
        // Accepted when above 0 and at most 2, fractions included; a refusal asks again.
        if (!condition(d.move_taken > 2 || d.move_taken <= 0, 540)) {
            break;
        }
    }
    locate(2, 1, 550);
    print("                           ", 550);
    d.sticks_left = single(extended{d.sticks_left} - d.move_taken);
    statement_check(560);
    call(after_player_table, 570, show_learning_table);
    call(after_player_sticks, 580, draw_sticks);
    return condition(d.sticks_left > 0, 590) ? stage::computer_turn : stage::computer_won;
}

// The end of a game after the score: the start-again text, the message with its prompt, the
// clearing of rows 11 and 12 (row 11 with the width the caller gives), the quit test.
void game_over_prompt(std::string_view message, std::string_view clear_row_11, return_point point,
                      std::uint32_t line) {
    game_data& d = *data;
    locate(12, 25, line);
    print("Ha4aTb cHoBa - <<ENTER>>", line);
    locate(11, 25, line + 10);
    number_prompt(message, d.enter_answer, line + 10);
    locate(11, 25, line + 20);
    print(clear_row_11, line + 20);
    locate(12, 25, line + 30);
    print("                        ", line + 30);
    if (condition(d.enter_answer == quit_number, line + 40)) {
        console::end_program();
    }
    call(point, line + 50, show_learning_table);
}

stage player_won() {
    game_data& d = *data;
    learn_from_loss();
    d.player_wins = single(extended{d.player_wins} + 1);
    statement_check(600);
    score_line(600);
    game_over_prompt("Bb| Bb|urpa&u!", "                   ", after_player_won_table, 610);
    return stage::new_game;
}

stage computer_won() {
    game_data& d = *data;
    return_pending_moves();
    d.computer_wins = single(extended{d.computer_wins} + 1);
    statement_check(700);
    score_line(700);
    game_over_prompt("Bb| npourpa&u!", "                    ", after_computer_won_table, 710);
    return stage::new_game;
}

}  // namespace

const game_data* current_data() {
    return data;
}

void sticks8_main() {
    console::begin_game_routine();
    data = &console::static_new<game_data>();
    start_screen();
    start_up();
    // The stages in the order of `stage`; each returns the one to go on with.
    constexpr stage (*stages[])() = {new_game, computer_turn, player_turn, player_won,
                                     computer_won};
    for (stage next = stage::new_game;;)
        next = stages[static_cast<int>(next)]();
}

}  // namespace sticks8
