#include "sticks16/sticks16.hpp"

#include <cstdint>
#include <string_view>

#include "console/keyboard.hpp"
#include "console/numeric.hpp"
#include "console/program.hpp"
#include "console/statement.hpp"
#include "console/text_screen.hpp"

namespace sticks16 {

namespace {

using console::call;
using console::condition;
using console::extended;
using console::item;
using console::line_end;
using console::statement_check;

game_data* data = nullptr;

// Line numbers (shown by the run-time error dialog) follow the listing: start screen 100s, boxes
// 300-600s, screens 700-900s, modes and commands 1000-1500s, game stages 2000s. Return points
// are numbered by call site.

// The texts of the screens, byte for byte.
constexpr std::string_view game_title = "urpa 16 na&o4ek-cynep";
constexpr std::string_view score_labels = "     koMn  4e&            ";
constexpr std::string_view training_hint_1 = "ugeT o6y4eHue!                        ";
constexpr std::string_view training_hint_2 = "                urpaTb - Ha#MuTe <<D>>";
constexpr std::string_view training_hint_3 = "Bb|xog u3 nporpaMMb|  99  u&u <<P>>";
constexpr std::string_view training_hint_4 = "kapTa y4e6b|: <<K>> ,3aKpb|Tb - <<L>>";
constexpr std::string_view first_move_hint = "B Ha4a&e urpb| Ha6paTb 1 - urpaTb nepBb|M ";
constexpr std::string_view play_hint_2 = "Bo3BpaT B o6y4eHue - 66                ";
constexpr std::string_view play_hint_3 = "kapTa y4e6b|: 77 ,3aKpb|Tb - 88       ";
constexpr std::string_view score_label = "c4eT   ";
constexpr std::string_view move_prompt = " Baw xog ";
constexpr std::string_view start_prompt = "Ha4a&o urpb|<<ENTER>>  ";
constexpr std::string_view player_won_message = "Bb| Bb|urpa&u!";
constexpr std::string_view computer_won_message = "Bb| npourpa&u!";

// The widest erasing run; shorter runs are its prefixes.
constexpr std::string_view spaces = "                                           ";

constexpr float quit_number = 99;
constexpr float map_show_number = 77;
constexpr float map_hide_number = 88;
constexpr float training_number = 66;

void print_at(int row, int column, std::string_view text, std::uint32_t line) {
    console::locate(row, column);
    statement_check(line);
    console::print_statement({item(text)});
    statement_check(line);
}

void erase_at(int row, int column, std::size_t width, std::uint32_t line) {
    print_at(row, column, spaces.substr(0, width), line);
}

// A number prompt: the text without its closing new line, "? ", then one number.
void prompt(std::string_view text, float& answer, std::uint32_t line) {
    console::print_statement({item(text)}, line_end::semicolon);
    statement_check(line);
    console::print_text(console::text("? "), 0);
    console::read_number(answer);
    statement_check(line);
}

void score_line(std::uint32_t line) {
    console::locate(2, 50);
    statement_check(line);
    console::print_line printed;
    printed << item(score_label) << item(data->computer_wins) << item(data->player_wins);
    printed.finish(line_end::new_line);
    statement_check(line);
}

float next_count(float counter) {
    return static_cast<float>(extended{counter} + 1);
}

// FOR counter = first TO last ... NEXT, both numbered `line`.
template <class Body>
void count(float& counter, extended first, extended last, std::uint32_t line, Body body) {
    console::for_next(counter, first, last, line, line, body);
}

// ---- The learning boxes ----

void fill_boxes() {
    game_data& d = *data;
    count(d.scan_index, 1, 16, 300, [&] {
        d.move_list.store(d.scan_index, 1, 1);
        statement_check(310);
        d.move_list.store(d.scan_index, 2, 2);
        statement_check(310);
        d.move_list.store(d.scan_index, 3, 3);
        statement_check(310);
        d.move_count.store(d.scan_index, 3);
        statement_check(310);
    });
}

// The pending move of a box goes back into its last filled slot, which holds 0.
void give_back_pending_move(extended box, std::uint32_t line) {
    game_data& d = *data;
    if (condition(d.pending_moves(box) > 0, line)) {
        d.move_list.store(box, d.move_count(box),
                          extended{d.move_list(box, d.move_count(box))} + d.pending_moves(box));
        statement_check(line);
        d.pending_moves.store(box, 0);
        statement_check(line);
    }
}

void computer_pick() {
    game_data& d = *data;
    // A box holds one pending move: a second pick from it in one game (fractional counts) gives
    // the earlier move back first, so no move is lost and no emptied slot can be drawn.
    give_back_pending_move(d.sticks_left, 400);
    d.random_pick = console::random_whole_number(d.move_count(d.sticks_left));
    statement_check(410);
    if (condition(d.move_count(d.sticks_left) == 0, 420)) {
        d.move_taken = d.random_pick;
        statement_check(420);
    }
    if (condition(d.move_count(d.sticks_left) > 0, 430)) {
        d.pending_moves.store(d.sticks_left, d.move_list(d.sticks_left, d.random_pick));
        statement_check(430);
        d.move_list.store(d.sticks_left, d.random_pick, 0);
        statement_check(430);
        d.move_taken = d.pending_moves(d.sticks_left);
        statement_check(430);
    }
    // Close the gap behind the drawn slot.
    count(d.scan_index, d.random_pick, extended{d.move_count(d.sticks_left)} - 1, 440, [&] {
        d.move_list.store(d.sticks_left, d.scan_index,
                          d.move_list(d.sticks_left, extended{d.scan_index} + 1));
        statement_check(450);
    });
    d.move_list.store(d.sticks_left, d.move_count(d.sticks_left), 0);
    statement_check(460);
}

// The lowest count with a pending move holds the computer's last move from a box: it is dropped,
// the other pending moves go back.
void learn_from_loss() {
    game_data& d = *data;
    count(d.scan_index, 1, 16, 500, [&] {
        if (condition(d.last_move_dropped == 0 && d.pending_moves(d.scan_index) > 0, 510)) {
            d.pending_moves.store(d.scan_index, 0);
            statement_check(510);
            d.move_count.store(d.scan_index, extended{d.move_count(d.scan_index)} - 1);
            statement_check(510);
            d.last_move_dropped = 1;
            statement_check(510);
        }
        if (condition(d.last_move_dropped == 1, 520))
            give_back_pending_move(d.scan_index, 520);
    });
    d.last_move_dropped = 0;
    statement_check(530);
}

void return_pending_moves() {
    game_data& d = *data;
    count(d.scan_index, 1, 16, 600, [&] { give_back_pending_move(d.scan_index, 610); });
}

// ---- The screens ----

void draw_sticks() {
    game_data& d = *data;
    erase_at(10, 25, 23, 700);
    console::locate(10, 25);
    statement_check(710);
    count(d.stick_index, 1, d.sticks_left, 720, [&] {
        console::print_statement({item("I")}, line_end::semicolon);
        statement_check(730);
    });
}

void show_learning_map() {
    game_data& d = *data;
    if (condition(d.map_visible == 0, 800))
        return;
    console::locate(2, 1);
    statement_check(810);
    count(d.map_row, 1, 16, 820, [&] {
        // From 10 sticks on the count takes one column more; one space less keeps the slots in
        // their columns.
        std::string_view gap = condition(d.map_row < 10, 830) ? "  " : " ";
        console::print_line printed;
        printed << item(d.map_row) << item(gap) << item(d.move_list(d.map_row, 1))
                << item(d.move_list(d.map_row, 2)) << item(d.move_list(d.map_row, 3)) << item(" ")
                << item(d.pending_moves(d.map_row));
        printed.finish(line_end::new_line);
        statement_check(840);
    });
}

void clear_learning_map() {
    game_data& d = *data;
    count(d.map_row, 1, 16, 900, [&] { erase_at(static_cast<int>(d.map_row) + 1, 1, 17, 910); });
}

void start_screen() {
    console::cls();
    statement_check(100);
    print_at(4, 50, score_labels, 110);
    print_at(2, 30, game_title, 120);
    print_at(21, 20, training_hint_1, 130);
    print_at(22, 20, training_hint_2, 140);
    print_at(23, 20, training_hint_3, 150);
    print_at(24, 20, training_hint_4, 160);
}

// ---- Modes, key commands and the move prompt ----

void training_setup() {
    game_data& d = *data;
    print_at(20, 20, training_hint_1, 1070);
    print_at(21, 20, training_hint_2, 1080);
    print_at(22, 20, training_hint_3, 1090);
    print_at(23, 20, training_hint_4, 1100);
    d.computer_wins = d.saved_computer_wins;
    statement_check(1110);
    d.player_wins = d.saved_player_wins;
    statement_check(1110);
}

void play_setup() {
    game_data& d = *data;
    print_at(20, 20, first_move_hint, 1120);
    print_at(21, 20, play_hint_2, 1130);
    print_at(23, 20, play_hint_3, 1140);
    console::locate(11, 25);
    statement_check(1150);
    console::print_statement({item(start_prompt)}, line_end::semicolon);
    statement_check(1150);
    d.saved_computer_wins = d.computer_wins;
    statement_check(1160);
    d.saved_player_wins = d.player_wins;
    statement_check(1160);
    d.computer_wins = 0;
    statement_check(1160);
    d.player_wins = 0;
    statement_check(1160);
    // Every number is taken here, 99 included.
    console::print_text(console::text("? "), 0);
    console::read_number(d.enter_answer);
    statement_check(1170);
    erase_at(11, 25, 26, 1180);
    erase_at(2, 50, 20, 1190);
    score_line(1200);
}

void switch_mode() {
    game_data& d = *data;
    // keyboard_flush: every key typed before or during the switch is thrown away.
    count(d.poll_round, 1, 10000, 1000, [&] {
        console::string_assign(d.flushed_key, console::inkey());
        statement_check(1010);
        if (condition(console::strings_differ(d.flushed_key, console::text("")) != 0, 1020)) {
            console::string_assign(d.flushed_key, console::text(""));
            statement_check(1020);
        }
    });
    erase_at(20, 20, 43, 1030);
    erase_at(21, 20, 43, 1040);
    call(20, 1050, return_pending_moves);
    if (condition(d.training_request == 1, 1060))
        training_setup();
    else
        play_setup();
}

bool key_taken(std::string_view letter, std::uint32_t line) {
    return condition(console::strings_equal(console::inkey(), console::text(letter)) != 0, line);
}

// The wait after every move and at every game start: four polls a round, each taking its own
// key. Returns true when the play key was taken: play is set up and a new game is to start.
[[nodiscard]] bool key_wait() {
    game_data& d = *data;
    extended rounds = extended{d.game_mode} * 100000 + 10000;
    d.poll_round = 1;
    statement_check(1300);
    while (d.poll_round <= rounds) {
        if (key_taken("P", 1310))
            console::end_program();
        if (key_taken("K", 1320)) {
            d.map_visible = 1;
            statement_check(1320);
        }
        if (key_taken("L", 1330)) {
            call(30, 1330, clear_learning_map);
            d.map_visible = 0;
            statement_check(1330);
        }
        if (key_taken("D", 1340)) {
            call(31, 1340, switch_mode);
            d.game_mode = 1;
            statement_check(1340);
            return true;
        }
        d.poll_round = next_count(d.poll_round);
        statement_check(1350);
    }
    return false;
}

void random_opponent_move() {
    game_data& d = *data;
    d.random_pick = console::random_whole_number(3);
    statement_check(1400);
    d.move_taken = d.random_pick;
    statement_check(1410);
}

// The person's move: returns with a move above 0 and at most 3 in move_taken, or after 66 with
// training set up. Commands and moves out of range ask again.
void read_player_move() {
    game_data& d = *data;
    for (;;) {
        erase_at(11, 25, 25, 1500);
        console::locate(2, 24);
        statement_check(1510);
        prompt(move_prompt, d.move_taken, 1510);
        if (condition(d.move_taken == quit_number, 1520))
            console::end_program();
        if (condition(d.move_taken == map_show_number, 1530)) {
            d.map_visible = 1;
            statement_check(1530);
            call(40, 1530, show_learning_map);
        }
        if (condition(d.move_taken == map_hide_number, 1540)) {
            call(41, 1540, clear_learning_map);
            d.map_visible = 0;
            statement_check(1540);
        }
        if (condition(d.move_taken == training_number, 1550)) {
            d.training_request = 1;
            statement_check(1550);
            erase_at(2, 24, 16, 1560);
            call(42, 1570, switch_mode);
            d.game_mode = 0;
            statement_check(1570);
            return;
        }
        if (condition(d.move_taken > 3 || d.move_taken <= 0, 1580))
            continue;
        erase_at(2, 24, 17, 1590);
        return;
    }
}

// ---- The game loop ----

enum class stage { new_game, computer_turn, player_turn, player_won, computer_won };

void start_up() {
    start_screen();
    call(1, 200, fill_boxes);
}

// The game-over prompt of the play mode, then its row cleared.
void game_over_prompt(std::string_view message, std::size_t erase_width, std::uint32_t line) {
    game_data& d = *data;
    if (!condition(d.game_mode == 1, line))
        return;
    console::locate(11, 25);
    statement_check(line + 1);
    prompt(message, d.enter_answer, line + 1);
    erase_at(11, 25, erase_width, line + 2);
    // Only a number typed at this prompt ends the program: a 99 left from the start prompt
    // answers nothing here.
    if (condition(d.enter_answer == quit_number, line + 3))
        console::end_program();
}

stage new_game() {
    game_data& d = *data;
    d.sticks_left = 16;
    statement_check(2000);
    call(2, 2010, draw_sticks);
    call(3, 2020, show_learning_map);
    if (call(4, key_wait))
        return stage::new_game;
    statement_check(2030);
    return condition(d.enter_answer == 1, 2040) ? stage::player_turn : stage::computer_turn;
}

stage computer_turn() {
    game_data& d = *data;
    call(5, 2100, computer_pick);
    d.sticks_left = static_cast<float>(extended{d.sticks_left} - d.move_taken);
    statement_check(2110);
    call(6, 2120, show_learning_map);
    call(7, 2130, draw_sticks);
    if (call(8, key_wait))
        return stage::new_game;
    statement_check(2140);
    return condition(d.sticks_left > 0, 2150) ? stage::player_turn : stage::player_won;
}

stage player_turn() {
    game_data& d = *data;
    if (condition(d.game_mode == 1, 2200)) {
        call(9, 2210, read_player_move);
        if (condition(d.training_request == 1, 2220)) {
            // The game under way is given up; its pending moves are back in their boxes.
            d.training_request = 0;
            statement_check(2220);
            return stage::new_game;
        }
    } else {
        call(10, 2230, random_opponent_move);
    }
    d.sticks_left = static_cast<float>(extended{d.sticks_left} - d.move_taken);
    statement_check(2240);
    call(11, 2250, show_learning_map);
    call(12, 2260, draw_sticks);
    if (call(13, key_wait))
        return stage::new_game;
    statement_check(2270);
    return condition(d.sticks_left > 0, 2280) ? stage::computer_turn : stage::computer_won;
}

// The end of a game: the winner's score, the score line, the play mode's prompt, the map.
stage count_the_win(float& wins, std::string_view message, std::size_t erase_width,
                    std::uint32_t return_point, std::uint32_t line) {
    wins = static_cast<float>(extended{wins} + 1);
    statement_check(line);
    score_line(line + 10);
    game_over_prompt(message, erase_width, line + 20);
    call(return_point, line + 30, show_learning_map);
    return stage::new_game;
}

// The computer took the last stick.
stage player_won() {
    call(14, 2300, learn_from_loss);
    return count_the_win(data->player_wins, player_won_message, 19, 15, 2310);
}

// The opponent took the last stick.
stage computer_won() {
    call(16, 2400, return_pending_moves);
    return count_the_win(data->computer_wins, computer_won_message, 20, 17, 2410);
}

}  // namespace

const game_data* current_data() {
    return data;
}

void sticks16_main() {
    console::begin_game_routine();
    data = &console::static_new<game_data>();
    data->flushed_key = console::string_new(0, 0);
    start_up();
    // The stages in the order of `stage`; each returns the one to go on with.
    constexpr stage (*stages[])() = {new_game, computer_turn, player_turn, player_won,
                                     computer_won};
    for (stage next = stage::new_game;;)
        next = stages[static_cast<int>(next)]();
}

}  // namespace sticks16
