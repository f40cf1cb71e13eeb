// Long runs of noughts: what the learning must keep true over thousands of games.
#include <random>
#include <string>
#include <vector>

#include "tests/noughts_fixture.hpp"

namespace noughts_testing {
namespace {

// Every mask holds only cells that are empty in its position (the empty board: only the
// first-move cells), so no pick can land on a taken cell.
void expect_masks_within_empty_cells(const noughts::game_data& d) {
    for (std::uint32_t code = 0; code + 1 < noughts::board_codes; ++code) {
        int allowed = static_cast<std::uint16_t>(d.allowed_moves.raw(code));
        int empty = code == 0 ? 400 : empty_cells_mask(static_cast<int>(code));
        ASSERT_EQ(allowed & ~empty, 0) << "code " << code << " mask " << allowed;
    }
}

// At every poll inside a game the board holds one mark per ply.
void watch_marks(scripted_host& host, int& overwritten) {
    host.every_poll([&host, &overwritten] {
        if (host.polls() <= build_polls)
            return;
        const noughts::game_data& d = *noughts::current_data();
        if (d.ply_positions.raw(1) == noughts::no_position)
            return;
        int marks = 0;
        for (std::uint32_t k = 1; k <= 9; ++k)
            marks += d.cell_owners.raw(k) != 0;
        if (marks != static_cast<int>(d.ply_count))
            ++overwritten;
    });
}

// Runs `games` games, checking at every poll that each ply left one mark, every thousandth game
// that nothing stayed taken, and at the end that every mask lies within its empty cells.
void run_sound_games(scripted_host& host, int games) {
    int overwritten = 0;
    bool reached = false;
    watch_marks(host, overwritten);
    watch_games(host, [&host, &reached, games](int game, const game_snapshot&) {
        const noughts::game_data& d = *noughts::current_data();
        if (game % 1000 == 0) {
            EXPECT_TRUE(nothing_taken(d)) << "game " << game;
        }
        if (game == games) {
            reached = true;
            host.stop_run();
        }
    });
    EXPECT_EQ(host.run(noughts::noughts_main), ending::stopped);
    ASSERT_TRUE(reached);
    EXPECT_EQ(overwritten, 0);
    expect_masks_within_empty_cells(*noughts::current_data());
}

TEST(LongNoughtsTraining, TwentyThousandGamesKeepTheTableSound) {
    scripted_host host;
    host.type_line("0");
    run_sound_games(host, 20000);
    const auto& d = *noughts::current_data();
    EXPECT_GT(d.x_wins + d.o_wins, 0);
}

// A person who answers every X prompt with a random empty cell and everything else with Enter.
void play_random_cells(scripted_host& host, std::mt19937& random) {
    host.at_next_wait([&host, &random] {
        std::string keys = "\r";
        if (host.row(9).rfind("xogu? ", 0) == 0) {
            const noughts::game_data& d = *noughts::current_data();
            std::vector<int> empty;
            for (std::uint32_t k = 1; k <= 9; ++k)
                if (d.cell_owners.raw(k) == 0)
                    empty.push_back(static_cast<int>(k));
            keys = std::to_string(empty[random() % empty.size()]) + "\r";
        }
        host.type(keys);
        play_random_cells(host, random);
    });
}

TEST(LongNoughtsPlay, RandomPersonForThreeThousandGamesKeepsTheTableSound) {
    // O replays its winning moves; the person's cells differ from the table's picks for X.
    scripted_host host;
    host.type_line("1");
    std::mt19937 random(7);
    play_random_cells(host, random);
    run_sound_games(host, 3000);
}

}  // namespace
}  // namespace noughts_testing
