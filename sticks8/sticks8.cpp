#include "sticks8/sticks8.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/input/keyboard.hpp"
#include "console/runtime/program.hpp"
#include "console/runtime/statement.hpp"
#include "console/screen/text_screen.hpp"
#include "console/values/numeric.hpp"

namespace sticks8 {
namespace {

// The routine is written in the statement kit and the console operations.
using namespace console;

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

// ---- the learning opponent ----------------------------------------------------------------

void start_up_fill() {
    game_data& d = *current_data();
    for_next(d.sticks_left, {1, 8}, {1600, 1601},
             [&] { assign(d.move_options, d.sticks_left, 3, 1610); });
}

void choose_move() {
    game_data& d = *current_data();
    assign(d.random_move, random_whole_number(2), 2100);
    // With fractional moves of the person the computer can meet the same rounded count twice
    // in one game; the earlier pending move goes back first so that no move leaves the table.
    if (condition(d.pending_moves(d.sticks_left) > 0, 2110)) {
        assign(d.move_options, d.sticks_left,
               extended{d.move_options(d.sticks_left)} + d.pending_moves(d.sticks_left), 2110);
        assign(d.pending_moves, d.sticks_left, 0, 2110);
    }
    if (condition(d.move_options(d.sticks_left) == 0, 2120))
        assign(d.move_taken, d.random_move, 2120);
    if (condition(d.move_options(d.sticks_left) == 1 || d.move_options(d.sticks_left) == 2, 2130)) {
        assign(d.pending_moves, d.sticks_left, d.move_options(d.sticks_left), 2130);
        assign(d.move_options, d.sticks_left,
               extended{d.move_options(d.sticks_left)} - d.pending_moves(d.sticks_left), 2130);
        assign(d.move_taken, d.pending_moves(d.sticks_left), 2130);
    }
    if (condition(d.move_options(d.sticks_left) == 3, 2140)) {
        assign(d.pending_moves, d.sticks_left, d.random_move, 2140);
        assign(d.move_options, d.sticks_left, 3 - extended{d.random_move}, 2140);
        assign(d.move_taken, d.random_move, 2140);
    }
}

// Gives back the pending move of count_index, if there is one and `allowed` holds.
void give_back_pending_move(bool allowed, std::uint32_t line) {
    game_data& d = *current_data();
    if (condition(allowed && d.pending_moves(d.count_index) > 0, line)) {
        assign(d.move_options, d.count_index,
               extended{d.move_options(d.count_index)} + d.pending_moves(d.count_index), line);
        assign(d.pending_moves, d.count_index, 0, line);
    }
}

// The computer lost: its remembered move at the smallest count goes for good, the others back.
void learn_from_loss() {
    game_data& d = *current_data();
    for_next(d.count_index, {1, 8}, {3000, 3001}, [&] {
        if (condition(d.last_move_dropped == 0 && d.pending_moves(d.count_index) > 0, 3010)) {
            assign(d.pending_moves, d.count_index, 0, 3010);
            assign(d.last_move_dropped, 1, 3010);
        }
        give_back_pending_move(d.last_move_dropped == 1, 3020);
    });
    assign(d.last_move_dropped, 0, 3040);
}

// The computer won: every remembered move goes back.
void return_pending_moves() {
    game_data& d = *current_data();
    for_next(d.count_index, {1, 8}, {3100, 3101}, [] { give_back_pending_move(true, 3110); });
}

void show_learning_table() {
    game_data& d = *current_data();
    move_to(15, 1, 4000);
    for_next(d.table_count, {1, 8}, {4010, 4011}, [&] {
        // Item by item, so that an element read that fails stops the row where it fails.
        print_line row;
        row << item("       ") << item(d.table_count) << item("                     ")
            << item(d.move_options(d.table_count)) << zone << item("               ")
            << item(d.pending_moves(d.table_count));
        row.finish(line_end::new_line);
        statement_check(4020);
    });
}

// ---- the turn loop and its screens --------------------------------------------------------

void draw_sticks() {
    game_data& d = *current_data();
    erase_at(10, 25, 23, 5000);
    move_to(10, 25, 5010);
    for_next(d.stick_index, {1, d.sticks_left}, {5020, 5021}, [] {
        print({item("|"), item(" ")}, 5030, line_end::semicolon);
    });
}

void score_line(std::uint32_t line) {
    game_data& d = *current_data();
    move_to(2, 50, line);
    print({item("c4eT   "), item(d.computer_wins), item(d.player_wins)}, line);
}

void start_screen() {
    clear_screen(100);
    print("                            8 na&o4ek", 110);
    print("                            ||||||||", 120);
    print("           urpoku 6epyT no o4epegu 1 u&u 2 na&o4ku", 130);
    print("           kTo 3akoH4u& - ToT npourpb|BaeT!", 140);
    print(" cb|rpaB Hecko&bko pa3, Bb| yBuguTe , 4To koMn cTa& yMHb|M", 150);
    print("           Tenepb Bb| Bcerga 6ygeTe npourpb|BaTb!", 160);
    print("           He 3a6ygTe - Bb| xoguTe Bcerga BTopb|M", 170);
    print("                        H A 4 A T b  urpy", 180);
    // Any answer goes on; the number is not looked at.
    fitted_prompt("                         (Ha#aTb ENTER)", current_data()->enter_answer, 190);
}

void start_up() {
    clear_screen(200);
    print_at(13, 1, "                      c a M o o 6 y 4 e H u e", 210);
    print_at(14, 1, "ko&u4. na&o4ek            4To roToBuT              cko&bko 6epeT", 220);
    print_at(3, 50, "     koMn  4e&            ", 230);
    print_at(2, 30, "urpa 8 na&o4ek", 240);
    print_at(23, 15, "Bb|xog u3 nporpaMMb| - Ha#aTb 99 <<ENTER>>", 250);
    start_up_fill();
}

stage new_game() {
    assign(current_data()->sticks_left, 8, 300);
    call(after_new_game_sticks, 310, draw_sticks);
    call(after_new_game_table, 320, show_learning_table);
    return stage::computer_turn;
}

stage computer_turn() {
    game_data& d = *current_data();
    score_line(400);
    move_to(2, 1, 410);
    fitted_prompt(" xog koMna - <<ENTER>>", d.move_taken, 410);
    if (condition(d.move_taken == quit_number, 420))
        end_program();
    choose_move();
    assign(d.sticks_left, extended{d.sticks_left} - d.move_taken, 430);
    call(after_computer_table, 440, show_learning_table);
    call(after_computer_sticks, 450, draw_sticks);
    return condition(d.sticks_left > 0, 460) ? stage::player_turn : stage::player_won;
}

stage player_turn() {
    game_data& d = *current_data();
    for (;;) {
        erase_at(2, 1, 27, 500);
        erase_at(11, 25, 25, 510);
        move_to(2, 1, 520);
        fitted_prompt(" Baw xog ", d.move_taken, 520);
        if (condition(d.move_taken == quit_number, 530))
            end_program();
        // Accepted when above 0 and at most 2, fractions included; a refusal asks again.
        if (!condition(d.move_taken > 2 || d.move_taken <= 0, 540))
            break;
    }
    erase_at(2, 1, 27, 550);
    assign(d.sticks_left, extended{d.sticks_left} - d.move_taken, 560);
    call(after_player_table, 570, show_learning_table);
    call(after_player_sticks, 580, draw_sticks);
    return condition(d.sticks_left > 0, 590) ? stage::computer_turn : stage::computer_won;
}

// The end of a game: the learning, the winner's score, the start-again text, the message with
// its prompt, the clearing of rows 11 and 12 (row 11 with the width the caller gives), the quit
// test and the table.
struct game_end {
    void (*learn)();
    float& wins;
    std::string_view message;
    std::size_t row_11_width;
    return_point after_table;
    std::uint32_t line;
};

stage end_the_game(const game_end& end) {
    game_data& d = *current_data();
    std::uint32_t line = end.line;
    end.learn();
    assign(end.wins, extended{end.wins} + 1, line);
    score_line(line);
    print_at(12, 25, "Ha4aTb cHoBa - <<ENTER>>", line + 10);
    move_to(11, 25, line + 20);
    fitted_prompt(end.message, d.enter_answer, line + 20);
    erase_at(11, 25, end.row_11_width, line + 30);
    erase_at(12, 25, 24, line + 40);
    if (condition(d.enter_answer == quit_number, line + 50))
        end_program();
    call(end.after_table, line + 60, show_learning_table);
    return stage::new_game;
}

// The computer took the last stick.
stage player_won() {
    return end_the_game({learn_from_loss, current_data()->player_wins, "Bb| Bb|urpa&u!", 19,
                         after_player_won_table, 600});
}

// The person took the last stick.
stage computer_won() {
    return end_the_game({return_pending_moves, current_data()->computer_wins, "Bb| npourpa&u!", 20,
                         after_computer_won_table, 700});
}

constexpr stage (*stages[])() = {new_game, computer_turn, player_turn, player_won, computer_won};

}  // namespace

void sticks8_main() {
    run_game_routine(
        current_data,
        [] {
            start_screen();
            start_up();
        },
        stages, stage::new_game);
}

}  // namespace sticks8
