#pragma once

// A person at the sticks8 keyboard, for the scripted host: whenever the game waits at a prompt
// with nothing left to type, it reads the screen, types its answer and records how each game
// ended. Used by the learning tests and the benchmark.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/screen/text_screen.hpp"
#include "console/testing/scripted_host.hpp"
#include "sticks8/sticks8.hpp"

namespace sticks8_testing {

// move_options or pending_moves for the stick counts 1 to 8.
using counts = std::array<float, 8>;

inline counts move_options() {
    counts c{};
    for (std::uint32_t n = 1; n <= 8; ++n)
        c[n - 1] = sticks8::current_data()->move_options.raw(n);
    return c;
}

inline counts pending_moves() {
    counts c{};
    for (std::uint32_t n = 1; n <= 8; ++n)
        c[n - 1] = sticks8::current_data()->pending_moves.raw(n);
    return c;
}

enum class prompt { none, start, computer_move, person_move, game_over };

// The prompt whose entry starts at the cursor, told by where the cursor stands and, on row 2,
// by the prompt text.
inline prompt waiting_prompt() {
    const console::text_screen& page = console::display_page();
    const int row = page.cursor_row.load();
    const int column = page.cursor_column.load();
    const std::string row_2 = page.row_text(2);
    if (row == 9 && column == 42)
        return prompt::start;
    if (row == 2 && column == 25 && row_2.starts_with(" xog koMna - <<ENTER>>? "))
        return prompt::computer_move;
    if (row == 2 && column == 12 && row_2.starts_with(" Baw xog ? "))
        return prompt::person_move;
    if (row == 11 && column == 41)
        return prompt::game_over;
    return prompt::none;
}

struct game_record {
    bool computer_lost = false;
    counts options_before{};  // as the game began
    counts options_after{};   // after the end-of-game update
};

class player {
  public:
    // The text the person types at their move prompt (Enter is added), given the sticks left.
    using strategy = std::function<std::string(float sticks_left)>;

    player(console::testing::scripted_host& host, strategy moves)
        : host_(host), moves_(std::move(moves)) {
        host_.when_out_of_keys([this] { answer(); });
    }

    // Plays until `games` games have ended; the run stops at the last game-over prompt.
    console::testing::scripted_host::ending play(int games) {
        games_to_play_ = games;
        games_.reserve(static_cast<std::size_t>(games));  // no growth of the record mid-run
        return host_.run(sticks8::sticks8_main);
    }

    const std::vector<game_record>& games() const { return games_; }
    // The rules of the learning that a game broke, in words (empty when none; whole-number
    // moves only).
    const std::vector<std::string>& broken_rules() const { return broken_rules_; }
    // Called after each game has been recorded, with the number of games so far.
    void after_each_game(std::function<void(int)> action) { after_game_ = std::move(action); }

  private:
    void answer() {
        // A game that never ends (a move refused for ever) stops the run instead of hanging.
        if (++answers_ > max_answers_per_game * static_cast<std::uint64_t>(games_to_play_)) {
            broken("the games did not end");
            host_.stop_run();
        }
        switch (waiting_prompt()) {
            case prompt::start:
                host_.type_line("");
                break;
            case prompt::computer_move:
                if (sticks8::current_data()->sticks_left == 8)
                    begin_game();
                host_.type_line("");
                break;
            case prompt::person_move:
                check_table_during_game();
                host_.type_line(moves_(sticks8::current_data()->sticks_left));
                break;
            case prompt::game_over:
                end_game();
                if (static_cast<int>(games_.size()) >= games_to_play_)
                    host_.stop_run();
                host_.type_line("");
                break;
            case prompt::none:
                break;
        }
    }

    void begin_game() {
        current_ = {};
        current_.options_before = move_options();
    }

    void check_table_during_game() {
        const counts options = move_options();
        const counts pending = pending_moves();
        for (int n = 0; n < 8; ++n) {
            if (options[n] + pending[n] != current_.options_before[n])
                broken("move and pending move at count " + std::to_string(n + 1) +
                       " do not add up to the code the game began with");
        }
    }

    void end_game() {
        const sticks8::game_data& d = *sticks8::current_data();
        current_.computer_lost = d.player_wins > player_wins_;
        player_wins_ = d.player_wins;
        current_.options_after = move_options();
        const std::string game = "game " + std::to_string(games_.size() + 1) + ": ";
        if (pending_moves() != counts{})
            broken(game + "pending moves left after the update");
        int fallen = 0;
        for (int n = 0; n < 8; ++n) {
            const float before = current_.options_before[n];
            const float after = current_.options_after[n];
            if (after > before)
                broken(game + "a code rose at count " + std::to_string(n + 1));
            if (after < before)
                ++fallen;
        }
        if (!current_.computer_lost && fallen != 0)
            broken(game + "a won game changed the table");
        // The first move, at count 8, is always remembered, so every loss drops exactly one.
        if (current_.computer_lost && fallen != 1)
            broken(game + "a lost game did not drop exactly one move");
        games_.push_back(current_);
        if (after_game_)
            after_game_(static_cast<int>(games_.size()));
    }

    void broken(std::string rule) { broken_rules_.push_back(std::move(rule)); }

    // Far more prompts than any game of whole-number moves needs (the most is 2 + 8 + 1).
    static constexpr std::uint64_t max_answers_per_game = 100;

    console::testing::scripted_host& host_;
    strategy moves_;
    std::uint64_t answers_ = 0;
    int games_to_play_ = 0;
    float player_wins_ = 0;
    game_record current_;
    std::vector<game_record> games_;
    std::vector<std::string> broken_rules_;
    std::function<void(int)> after_game_;
};

}  // namespace sticks8_testing
