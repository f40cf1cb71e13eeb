#pragma once

// Driving the sixteen-stick game in the scripted host: keys at exact polls, observers that stop
// the run, and the rows the game's screens are compared with.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/input/keyboard.hpp"
#include "console/testing/screen_rows.hpp"
#include "console/testing/scripted_host.hpp"
#include "console/values/numeric.hpp"
#include "sticks16/sticks16.hpp"

namespace sticks16_test {

using console::testing::scripted_host;

// The learning map's line for a box: the count, its three slots and its pending move.
inline std::string map_line(int count, std::vector<int> slots, int pending) {
    // Appended piece by piece: GCC 12 reports a false overlap (-Wrestrict) in " " + std::string.
    std::string line = " ";
    line.append(std::to_string(count)).append(count < 10 ? "   " : "  ");
    for (int slot : slots)
        line.append(" ").append(std::to_string(slot)).append(" ");
    line.append("  ").append(std::to_string(pending)).append(" ");
    return console::testing::padded(line);
}

class game_script {
  public:
    explicit game_script(scripted_host& host) : host_(host) {}

    scripted_host::ending run() { return host_.run(sticks16::sticks16_main); }
    const sticks16::game_data& data() const { return *sticks16::current_data(); }

    // A key pressed just before poll `poll`, as the window types it.
    void key_at_poll(std::uint64_t poll, char key) {
        host_.at_poll(poll, [key] {
            console::character_event(static_cast<unsigned char>(key), true);
            console::character_event(static_cast<unsigned char>(key), false);
        });
    }
    void stop_at_poll(std::uint64_t poll) {
        host_.at_poll(poll, [this] { host_.stop_run(); });
    }
    // Checked before every poll.
    void stop_when(std::function<bool()> done) {
        host_.every_poll([this, done] {
            if (done())
                host_.stop_run();
        });
    }
    // Before every poll while no typed key is left: the next line to type at the next prompt.
    void answer_prompts(std::function<std::string()> next_line) {
        host_.every_poll([this, next_line] {
            if (host_.keys_left() == 0)
                host_.type_line(next_line());
        });
    }

    // Plays the person's side in play mode: whenever the next prompt is due and nothing typed is
    // left, types the line that `move` (at the move prompt) or `game_over` (at a game-over
    // prompt) gives; nullopt types nothing, so the run ends at that prompt. A change of the sticks
    // left is a move, the computer's when it drew a random number.
    using answer = std::function<std::optional<std::string>(const sticks16::game_data&)>;
    void play_as_person(answer move, answer game_over) {
        host_.every_poll([this, move, game_over, seen_sticks = 16.0f,
                          seen_rnd = console::rnd_state(), computer_moved_last = false]() mutable {
            const auto& d = data();
            if (d.sticks_left != seen_sticks) {
                computer_moved_last = d.sticks_left != 16 && console::rnd_state() != seen_rnd;
                seen_sticks = d.sticks_left;
                seen_rnd = console::rnd_state();
            }
            if (d.game_mode != 1 || host_.keys_left() != 0)
                return;
            std::optional<std::string> line;
            if (d.sticks_left <= 0)
                line = game_over(d);
            else if (computer_moved_last || (d.sticks_left == 16 && d.enter_answer == 1))
                line = move(d);
            if (line)
                host_.type_line(*line);
        });
    }

    // Slots 1 to 3 of a box, then its pending move.
    std::vector<float> box(int count) const {
        const auto& d = data();
        return {d.move_list.raw(count, 1), d.move_list.raw(count, 2), d.move_list.raw(count, 3),
                d.pending_moves.raw(count)};
    }
    float games() const { return data().computer_wins + data().player_wins; }

  private:
    scripted_host& host_;
};

struct host_holder {
    scripted_host host;
};

class Sticks16 : public ::testing::Test, protected host_holder, public game_script {
  protected:
    Sticks16() : game_script(host) {}
};

}  // namespace sticks16_test
