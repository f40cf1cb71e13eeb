#include "sticks16/sticks16.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/input/keyboard.hpp"
#include "console/runtime/program.hpp"
#include "console/runtime/statement.hpp"
#include "console/screen/text_screen.hpp"
#include "console/values/numeric.hpp"

namespace sticks16 {

namespace {

// The routine is written in the statement kit and the console operations.
using namespace console;

// Line numbers (shown by the run-time error dialog) follow the listing: start screen 100s, boxes
// 300-600s, screens 700-900s, modes and commands 1000-1500s, game stages 2000s.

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

constexpr float quit_number = 99;
constexpr float map_show_number = 77;
constexpr float map_hide_number = 88;
constexpr float training_number = 66;

// The keys the key waits poll for, capitals only.
constexpr std::string_view quit_key = "P";
constexpr std::string_view map_show_key = "K";
constexpr std::string_view map_hide_key = "L";
constexpr std::string_view play_key = "D";

// Return points of the sub-routine calls, one per call site.
enum return_point : std::uint32_t {
    after_fill_boxes = 1,
    after_new_game_sticks,
    after_new_game_map,
    after_new_game_wait,
    after_computer_pick,
    after_computer_map,
    after_computer_sticks,
    after_computer_wait,
    after_player_move,
    after_opponent_move,
    after_player_map,
    after_player_sticks,
    after_player_wait,
    after_learn_from_loss,
    after_player_won_map,
    after_return_pending_moves,
    after_computer_won_map,
    after_switch_return_moves,
    after_wait_clear_map,
    after_wait_switch_mode,
    after_prompt_show_map,
    after_prompt_clear_map,
    after_prompt_switch_mode,
};

void score_line(std::uint32_t line) {
    game_data& d = *current_data();
    move_to(2, 50, line);
    print({item(score_label), item(d.computer_wins), item(d.player_wins)}, line);
}

// ---- The learning boxes ----

void fill_boxes() {
    game_data& d = *current_data();
    for_next(d.scan_index, {1, 16}, {300, 300}, [&] {
        assign(d.move_list, d.scan_index, 1, 1, 310);
        assign(d.move_list, d.scan_index, 2, 2, 310);
        assign(d.move_list, d.scan_index, 3, 3, 310);
        assign(d.move_count, d.scan_index, 3, 310);
    });
}

// The pending move of a box goes back into its last filled slot, which holds 0.
void give_back_pending_move(extended box, std::uint32_t line) {
    game_data& d = *current_data();
    if (condition(d.pending_moves(box) > 0, line)) {
        assign(d.move_list, box, d.move_count(box),
               extended{d.move_list(box, d.move_count(box))} + d.pending_moves(box), line);
        assign(d.pending_moves, box, 0, line);
    }
}

void computer_pick() {
    game_data& d = *current_data();
    // A box holds one pending move: a second pick from it in one game (fractional counts) gives
    // the earlier move back first, so no move is lost and no emptied slot can be drawn.
    give_back_pending_move(d.sticks_left, 400);
    assign(d.random_pick, random_whole_number(d.move_count(d.sticks_left)), 410);
    if (condition(d.move_count(d.sticks_left) == 0, 420))
        assign(d.move_taken, d.random_pick, 420);
    if (condition(d.move_count(d.sticks_left) > 0, 430)) {
        assign(d.pending_moves, d.sticks_left, d.move_list(d.sticks_left, d.random_pick), 430);
        assign(d.move_list, d.sticks_left, d.random_pick, 0, 430);
        assign(d.move_taken, d.pending_moves(d.sticks_left), 430);
    }
    // Close the gap behind the drawn slot.
    for_next(d.scan_index, {d.random_pick, extended{d.move_count(d.sticks_left)} - 1}, {440, 440},
             [&] {
                 assign(d.move_list, d.sticks_left, d.scan_index,
                        d.move_list(d.sticks_left, extended{d.scan_index} + 1), 450);
             });
    assign(d.move_list, d.sticks_left, d.move_count(d.sticks_left), 0, 460);
}

// The lowest count with a pending move holds the computer's last move from a box: it is dropped,
// the other pending moves go back.
void learn_from_loss() {
    game_data& d = *current_data();
    for_next(d.scan_index, {1, 16}, {500, 500}, [&] {
        if (condition(d.last_move_dropped == 0 && d.pending_moves(d.scan_index) > 0, 510)) {
            assign(d.pending_moves, d.scan_index, 0, 510);
            assign(d.move_count, d.scan_index, extended{d.move_count(d.scan_index)} - 1, 510);
            assign(d.last_move_dropped, 1, 510);
        }
        if (condition(d.last_move_dropped == 1, 520))
            give_back_pending_move(d.scan_index, 520);
    });
    assign(d.last_move_dropped, 0, 530);
}

void return_pending_moves() {
    game_data& d = *current_data();
    for_next(d.scan_index, {1, 16}, {600, 600}, [&] { give_back_pending_move(d.scan_index, 610); });
}

// ---- The screens ----

void draw_sticks() {
    game_data& d = *current_data();
    erase_at(10, 25, 23, 700);
    move_to(10, 25, 710);
    for_next(d.stick_index, {1, d.sticks_left}, {720, 720},
             [] { print("I", 730, line_end::semicolon); });
}

void show_learning_map() {
    game_data& d = *current_data();
    if (condition(d.map_visible == 0, 800))
        return;
    move_to(2, 1, 810);
    for_next(d.map_row, {1, 16}, {820, 820}, [&] {
        // From 10 sticks on the count takes one column more; one space less keeps the slots in
        // their columns.
        std::string_view gap = condition(d.map_row < 10, 830) ? "  " : " ";
        print_line printed;
        printed << item(d.map_row) << item(gap) << item(d.move_list(d.map_row, 1))
                << item(d.move_list(d.map_row, 2)) << item(d.move_list(d.map_row, 3)) << item(" ")
                << item(d.pending_moves(d.map_row));
        printed.finish(line_end::new_line);
        statement_check(840);
    });
}

void clear_learning_map() {
    game_data& d = *current_data();
    for_next(d.map_row, {1, 16}, {900, 900},
             [&] { erase_at(static_cast<int>(d.map_row) + 1, 1, 17, 910); });
}

void start_screen() {
    clear_screen(100);
    print_at(4, 50, score_labels, 110);
    print_at(2, 30, game_title, 120);
    print_at(21, 20, training_hint_1, 130);
    print_at(22, 20, training_hint_2, 140);
    print_at(23, 20, training_hint_3, 150);
    print_at(24, 20, training_hint_4, 160);
}

// ---- Modes, key commands and the move prompt ----

void training_setup() {
    game_data& d = *current_data();
    print_at(20, 20, training_hint_1, 1070);
    print_at(21, 20, training_hint_2, 1080);
    print_at(22, 20, training_hint_3, 1090);
    print_at(23, 20, training_hint_4, 1100);
    assign(d.computer_wins, d.saved_computer_wins, 1110);
    assign(d.player_wins, d.saved_player_wins, 1110);
}

void play_setup() {
    game_data& d = *current_data();
    print_at(20, 20, first_move_hint, 1120);
    print_at(21, 20, play_hint_2, 1130);
    print_at(23, 20, play_hint_3, 1140);
    move_to(11, 25, 1150);
    print(start_prompt, 1150, line_end::semicolon);
    assign(d.saved_computer_wins, d.computer_wins, 1160);
    assign(d.saved_player_wins, d.player_wins, 1160);
    assign(d.computer_wins, 0, 1160);
    assign(d.player_wins, 0, 1160);
    // Every number is taken here, 99 included.
    input_number(d.enter_answer, 1170);
    erase_at(11, 25, 26, 1180);
    erase_at(2, 50, 20, 1190);
    score_line(1200);
}

void switch_mode() {
    game_data& d = *current_data();
    // keyboard_flush: every key typed before or during the switch is thrown away.
    for_next(d.poll_round, {1, 10000}, {1000, 1000}, [&] {
        string_assign(d.flushed_key, inkey());
        statement_check(1010);
        if (condition(strings_differ(d.flushed_key, text("")) != 0, 1020)) {
            string_assign(d.flushed_key, text(""));
            statement_check(1020);
        }
    });
    erase_at(20, 20, 43, 1030);
    erase_at(21, 20, 43, 1040);
    call(after_switch_return_moves, 1050, return_pending_moves);
    if (condition(d.training_request == 1, 1060))
        training_setup();
    else
        play_setup();
}

// The wait after every move and at every game start: four polls a round, each taking its own
// key. Returns true when the play key was taken: play is set up and a new game is to start.
[[nodiscard]] bool key_wait() {
    game_data& d = *current_data();
    extended rounds = extended{d.game_mode} * 100000 + 10000;
    loop_step end = for_next(d.poll_round, {1, rounds}, {1300, 1350}, [&] {
        if (polled_key_is(quit_key, 1310))
            end_program();
        if (polled_key_is(map_show_key, 1320))
            assign(d.map_visible, 1, 1320);
        if (polled_key_is(map_hide_key, 1330)) {
            call(after_wait_clear_map, 1330, clear_learning_map);
            assign(d.map_visible, 0, 1330);
        }
        if (polled_key_is(play_key, 1340)) {
            call(after_wait_switch_mode, 1340, switch_mode);
            assign(d.game_mode, 1, 1340);
            return loop_step::exit_for;
        }
        return loop_step::next;
    });
    return end == loop_step::exit_for;
}

void random_opponent_move() {
    game_data& d = *current_data();
    assign(d.random_pick, random_whole_number(3), 1400);
    assign(d.move_taken, d.random_pick, 1410);
}

// The person's move: returns with a move above 0 and at most 3 in move_taken, or after 66 with
// training set up. Commands and moves out of range ask again.
void read_player_move() {
    game_data& d = *current_data();
    for (;;) {
        erase_at(11, 25, 25, 1500);
        move_to(2, 24, 1510);
        print(move_prompt, 1510, line_end::semicolon);
        input_number(d.move_taken, 1510);
        if (condition(d.move_taken == quit_number, 1520))
            end_program();
        if (condition(d.move_taken == map_show_number, 1530)) {
            assign(d.map_visible, 1, 1530);
            call(after_prompt_show_map, 1530, show_learning_map);
        }
        if (condition(d.move_taken == map_hide_number, 1540)) {
            call(after_prompt_clear_map, 1540, clear_learning_map);
            assign(d.map_visible, 0, 1540);
        }
        if (condition(d.move_taken == training_number, 1550)) {
            assign(d.training_request, 1, 1550);
            erase_at(2, 24, 16, 1560);
            call(after_prompt_switch_mode, 1570, switch_mode);
            assign(d.game_mode, 0, 1570);
            return;
        }
        if (condition(d.move_taken > 3 || d.move_taken <= 0, 1580))
            continue;
        erase_at(2, 24, 17, 1590);
        return;
    }
}

// ---- The game loop ----

// The stages, reached by jumps.
enum class stage { new_game, computer_turn, player_turn, player_won, computer_won };

void start_up() {
    start_screen();
    call(after_fill_boxes, 200, fill_boxes);
}

// The key_wait sub-routine. True when the play key was taken: the routine then goes on at new_game,
// and the statement after the call is never reached.
bool play_key_taken(return_point point, std::uint32_t line) {
    if (call(point, key_wait))
        return true;
    statement_check(line);
    return false;
}

stage new_game() {
    game_data& d = *current_data();
    assign(d.sticks_left, 16, 2000);
    call(after_new_game_sticks, 2010, draw_sticks);
    call(after_new_game_map, 2020, show_learning_map);
    if (play_key_taken(after_new_game_wait, 2030))
        return stage::new_game;
    return condition(d.enter_answer == 1, 2040) ? stage::player_turn : stage::computer_turn;
}

// The rest of a turn once its move is known: the sticks taken, the map and the sticks row drawn,
// the key wait, the end test.
struct turn_end {
    std::uint32_t line;  // the first of these statements; the others follow by tens
    return_point after_map;
    return_point after_sticks;
    return_point after_wait;
    stage game_goes_on;
    stage game_over;
};

stage end_the_turn(const turn_end& end) {
    game_data& d = *current_data();
    assign(d.sticks_left, extended{d.sticks_left} - d.move_taken, end.line);
    call(end.after_map, end.line + 10, show_learning_map);
    call(end.after_sticks, end.line + 20, draw_sticks);
    if (play_key_taken(end.after_wait, end.line + 30))
        return stage::new_game;
    return condition(d.sticks_left > 0, end.line + 40) ? end.game_goes_on : end.game_over;
}

stage computer_turn() {
    call(after_computer_pick, 2100, computer_pick);
    return end_the_turn({2110, after_computer_map, after_computer_sticks, after_computer_wait,
                         stage::player_turn, stage::player_won});
}

stage player_turn() {
    game_data& d = *current_data();
    if (condition(d.game_mode == 1, 2200)) {
        call(after_player_move, 2210, read_player_move);
        if (condition(d.training_request == 1, 2220)) {
            // The game under way is given up; its pending moves are back in their boxes.
            assign(d.training_request, 0, 2220);
            return stage::new_game;
        }
    } else {
        call(after_opponent_move, 2230, random_opponent_move);
    }
    return end_the_turn({2240, after_player_map, after_player_sticks, after_player_wait,
                         stage::computer_turn, stage::computer_won});
}

// The game-over prompt of the play mode, then its row cleared.
void game_over_prompt(std::string_view message, std::size_t erase_width, std::uint32_t line) {
    game_data& d = *current_data();
    if (!condition(d.game_mode == 1, line))
        return;
    move_to(11, 25, line + 1);
    print(message, line + 1, line_end::semicolon);
    input_number(d.enter_answer, line + 1);
    erase_at(11, 25, erase_width, line + 2);
    // Only a number typed at this prompt ends the program: a 99 left from the start prompt
    // answers nothing here.
    if (condition(d.enter_answer == quit_number, line + 3))
        end_program();
}

// The end of a game after the learning: the winner's score, the score line, the play mode's
// prompt, the map.
stage count_the_win(float& wins, std::string_view message, std::size_t erase_width,
                    return_point after_map, std::uint32_t line) {
    assign(wins, extended{wins} + 1, line);
    score_line(line + 10);
    game_over_prompt(message, erase_width, line + 20);
    call(after_map, line + 30, show_learning_map);
    return stage::new_game;
}

// The computer took the last stick.
stage player_won() {
    call(after_learn_from_loss, 2300, learn_from_loss);
    return count_the_win(current_data()->player_wins, player_won_message, 19, after_player_won_map,
                         2310);
}

// The opponent took the last stick.
stage computer_won() {
    call(after_return_pending_moves, 2400, return_pending_moves);
    return count_the_win(current_data()->computer_wins, computer_won_message, 20,
                         after_computer_won_map, 2410);
}

constexpr stage (*stages[])() = {new_game, computer_turn, player_turn, player_won, computer_won};

}  // namespace

void sticks16_main() {
    run_game_routine(current_data, start_up, stages, stage::new_game);
}

}  // namespace sticks16
