#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "console/input/keyboard.hpp"
#include "console/testing/screen_rows.hpp"
#include "console/testing/scripted_host.hpp"
#include "noughts/noughts.hpp"
#include "testing/noughts_games.hpp"

namespace noughts_testing {

using console::testing::padded;
using console::testing::screen_of;
using console::testing::screen_rows;
using console::testing::scripted_host;
using ending = scripted_host::ending;

inline std::string bytes(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes)
        s += static_cast<char>(c);
    return s;
}

// The seven board rows for nine cell characters ("X O  X   "), each padded to 80 columns.
inline std::vector<std::string> board_rows(const std::string& cells) {
    auto cell_row = [&](int first) {
        std::string row = bytes({179});
        for (int k = 0; k < 3; ++k)
            row += std::string(" ") + cells[first + k] + " " + bytes({179});
        return padded(row);
    };
    auto border = [](int left, int middle, int right) {
        std::string bar = bytes({196, 196, 196});
        return padded(bytes({left}) + bar + bytes({middle}) + bar + bytes({middle}) + bar +
                      bytes({right}));
    };
    return {border(218, 194, 191), cell_row(0), border(195, 197, 180), cell_row(3),
            border(195, 197, 180), cell_row(6), border(192, 193, 217)};
}

inline void put_board(std::array<std::string, 25>& screen, int first_row,
                      const std::string& cells) {
    auto rows = board_rows(cells);
    for (int k = 0; k < 7; ++k)
        screen[first_row - 1 + k] = rows[k];
}

// The mask of the empty cells of a code, as the build makes it (before the first-move mask).
inline int empty_cells_mask(int code) {
    int mask = 0;
    for (int bit = 1; bit <= 256; bit *= 2, code /= 3)
        if (code % 3 == 0)
            mask += bit;
    return mask;
}

// The three tables, for comparing the whole table before and after.
struct tables {
    std::vector<std::int16_t> allowed, taken, winning;
    bool operator==(const tables&) const = default;
};
inline tables copy_tables(const noughts::game_data& d) {
    tables t;
    for (std::uint32_t code = 0; code < noughts::board_codes; ++code) {
        t.allowed.push_back(d.allowed_moves.raw(code));
        t.taken.push_back(d.taken_move_bits.raw(code));
        t.winning.push_back(d.winning_moves.raw(code));
    }
    return t;
}
inline bool nothing_taken(const noughts::game_data& d) {
    for (std::uint32_t code = 0; code < noughts::board_codes; ++code)
        if (d.taken_move_bits.raw(code) != 0)
            return false;
    return true;
}

// A key as the window types it, from a poll action: that very poll reads it.
inline void key_now(char c) {
    console::character_event(static_cast<unsigned char>(c), true);
    console::character_event(static_cast<unsigned char>(c), false);
}

// The state at a poll, kept for the game in progress.
struct game_snapshot {
    float ply_count = 0, board_code = 0;
    std::array<float, 10> ply_positions{};
    std::array<float, 10> cell_owners{};
};

// Calls `at_end(game)` at the first poll after each finished or abandoned game (learned, not
// yet reset by new_game); `before_end` holds the state at the last poll of that game.
inline void watch_games(scripted_host& host,
                        std::function<void(int game, const game_snapshot& before_end)> at_end) {
    host.every_poll(
        [&host, at_end, finished_before = false, game = 0, last = game_snapshot{}]() mutable {
            if (host.polls() <= build_polls)
                return;
            const noughts::game_data& d = *noughts::current_data();
            bool finished = game_ended(d);
            if (finished && !finished_before)
                at_end(++game, last);
            finished_before = finished;
            if (!finished) {
                last.ply_count = d.ply_count;
                last.board_code = d.board_code;
                for (std::uint32_t k = 0; k < 10; ++k) {
                    last.ply_positions[k] = d.ply_positions.raw(k);
                    last.cell_owners[k] = d.cell_owners.raw(k);
                }
            }
        });
}

class NoughtsRun : public ::testing::Test {
  protected:
    scripted_host host;

    noughts::game_data& data() { return *noughts::current_data(); }
    ending run() { return host.run(noughts::noughts_main); }
    void watch_games(std::function<void(int game, const game_snapshot& before_end)> at_end) {
        noughts_testing::watch_games(host, std::move(at_end));
    }
};

}  // namespace noughts_testing
