#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "console/testing/scripted_host.hpp"
#include "sticks8/sticks8.hpp"
#include "testing/sticks8_player.hpp"

namespace {

using console::testing::scripted_host;
using sticks8_testing::counts;
using sticks8_testing::player;

bool leaves_seven_four_or_one(float sticks_left, int take) {
    const float left = sticks_left - static_cast<float>(take);
    return left == 7 || left == 4 || left == 1;
}

// Leaves 7, 4 or 1 sticks where that is possible; otherwise `otherwise` decides.
player::strategy leave_seven_four_one(std::function<int(float)> otherwise) {
    return [otherwise](float sticks_left) {
        for (int take : {1, 2}) {
            if (leaves_seven_four_or_one(sticks_left, take))
                return std::to_string(take);
        }
        return std::to_string(otherwise(sticks_left));
    };
}

std::vector<int> lost_games(const player& person) {
    std::vector<int> lost;
    for (std::size_t g = 0; g < person.games().size(); ++g) {
        if (person.games()[g].computer_lost)
            lost.push_back(static_cast<int>(g) + 1);
    }
    return lost;
}

const counts all_moves_dropped{0, 1, 2, 0, 1, 2, 3, 1};

struct strategy_case {
    const char* name;
    player::strategy moves;
    int games;
    std::vector<int> lost;
    int table_settled_after;  // game after which the table stays as it is (0: not checked)
    counts settled_table;
};

TEST(Sticks8Learning, ScriptedStrategiesLoseExactlyTheirGames) {
    const strategy_case cases[] = {
        {"otherwise take 1",
         leave_seven_four_one([](float) { return 1; }),
         20,
         {1, 2, 3, 4, 6, 7, 8},
         8,
         {0, 3, 2, 0, 3, 2, 3, 1}},
        {"otherwise take 2",
         leave_seven_four_one([](float s) { return s < 3 ? 1 : 2; }),
         20,
         {1, 2, 3, 4, 5, 6, 11},
         11,
         {}},
    };
    for (const strategy_case& c : cases) {
        SCOPED_TRACE(c.name);
        scripted_host host;
        player person(host, c.moves);
        ASSERT_EQ(person.play(c.games), scripted_host::ending::stopped);
        ASSERT_EQ(person.games().size(), static_cast<std::size_t>(c.games));
        EXPECT_EQ(lost_games(person), c.lost);
        EXPECT_EQ(person.broken_rules(), std::vector<std::string>{});
        const counts settled = person.games()[c.table_settled_after - 1].options_after;
        if (c.settled_table != counts{}) {
            EXPECT_EQ(settled, c.settled_table);
        }
        for (int g = c.table_settled_after; g < c.games; ++g)
            EXPECT_EQ(person.games()[g].options_after, settled) << "game " << g + 1;
        // 13 to 7 after 20 games: the two-digit score shifts the person's one column right.
        EXPECT_EQ(host.row(2).substr(49), std::string("c4eT    13  7").append(18, ' '));
        // No input of a whole run raises a run-time error.
        EXPECT_TRUE(host.boxes().empty());
    }
}

TEST(Sticks8Learning, RandomPersonMakesTheComputerLoseAtMostNineGames) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 generator(seed);
        scripted_host host;
        player person(host, [&generator](float) {
            return std::to_string(std::uniform_int_distribution<int>(1, 2)(generator));
        });
        ASSERT_EQ(person.play(300), scripted_host::ending::stopped);
        const std::vector<int> lost = lost_games(person);
        // Each seed reaches the ninth loss well within the run, so the table is checked.
        ASSERT_EQ(lost.size(), 9u);
        EXPECT_EQ(person.games()[lost.back() - 1].options_after, all_moves_dropped);
        EXPECT_EQ(sticks8_testing::move_options(), all_moves_dropped);
        EXPECT_EQ(person.broken_rules(), std::vector<std::string>{});
    }
}

// Moves typed at the prompts in order: "" for Enter alone at a computer-move prompt.
scripted_host::ending play_keys(scripted_host& host, std::initializer_list<const char*> lines) {
    for (const char* line : lines)
        host.type_line(line);
    return host.run(sticks8::sticks8_main);
}

TEST(Sticks8Learning, LossDropsOnlyTheLastRememberedMove) {
    scripted_host host;
    // The computer takes 2 from 8, 4 and 1; the person 2 and 1.
    ASSERT_EQ(play_keys(host, {"", "", "2", "", "1", ""}), scripted_host::ending::script_exhausted);
    const sticks8::game_data& d = *sticks8::current_data();
    EXPECT_EQ(d.sticks_left, -1);
    EXPECT_EQ(d.player_wins, 1);
    EXPECT_EQ(sticks8_testing::move_options(), (counts{1, 3, 3, 3, 3, 3, 3, 3}));
    EXPECT_EQ(sticks8_testing::pending_moves(), counts{});
    EXPECT_EQ(d.last_move_dropped, 0);
}

TEST(Sticks8Learning, SecondMoveAtTheSameRoundedCountLosesNoMove) {
    scripted_host host;
    ASSERT_EQ(play_keys(host,
                        {
                            "", "", "2", "", "2", "",  // game 1: 8, 6, 4, 2, 0 (computer wins)
                            "",                        // game 2: the computer takes 2 from 8
                            "1.5",                     // 4.5 left: the computer uses count 4
                            "",                        // and takes 1
                            ".0000001",                // 3.5 stays 3.5: count 4 again
                            "",                        // takes 1 again: 2.5 left
                            "1.5", "",                 // the computer takes 2 from 1 and loses
                        }),
              scripted_host::ending::script_exhausted);
    const sticks8::game_data& d = *sticks8::current_data();
    EXPECT_EQ(d.sticks_left, -1);
    EXPECT_EQ(d.player_wins, 1);
    // Only the move at count 1 is dropped; both moves at count 4 are there again.
    EXPECT_EQ(sticks8_testing::move_options(), (counts{1, 3, 3, 3, 3, 3, 3, 3}));
    EXPECT_EQ(sticks8_testing::pending_moves(), counts{});
}

}  // namespace

namespace {

TEST(Sticks8Memory, GamesAddNothingToTheHeap) {
    scripted_host host;
    std::mt19937 generator(7);
    player person(host, [&generator](float) {
        return std::to_string(std::uniform_int_distribution<int>(1, 2)(generator));
    });
    std::size_t heap_at_game_10 = 0;
    std::size_t heap_at_game_200 = 0;
    person.after_each_game([&](int game) {
        if (game == 10)
            heap_at_game_10 = mallinfo2().uordblks;
        if (game == 200)
            heap_at_game_200 = mallinfo2().uordblks;
    });
    ASSERT_EQ(person.play(200), scripted_host::ending::stopped);
    EXPECT_EQ(heap_at_game_200, heap_at_game_10);
}

}  // namespace
