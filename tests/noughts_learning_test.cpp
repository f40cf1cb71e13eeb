// The move table, the picks and the learning of noughts, watched through training runs.
#include <map>
#include <tuple>

#include "console/values/numeric.hpp"
#include "tests/noughts_fixture.hpp"

namespace noughts_testing {
namespace {

class NoughtsTable : public NoughtsRun {};

TEST_F(NoughtsTable, BuildFillsEveryCodeWithItsEmptyCells) {
    host.type_line("0");
    host.at_poll(first_game_poll, [&] { host.stop_run(); });
    ASSERT_EQ(run(), ending::stopped);
    const auto& d = data();
    struct {
        std::uint32_t code;
        int mask;
    } cases[] = {{0, 400}, {6561, 255}, {512, 472}, {19682, 0}, {19683, 511}};
    for (auto c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(d.allowed_moves.raw(c.code), c.mask);
    }
    for (std::uint32_t code = 1; code < noughts::board_codes; ++code)
        ASSERT_EQ(d.allowed_moves.raw(code), empty_cells_mask(code)) << code;
    EXPECT_TRUE(nothing_taken(d));
}

TEST_F(NoughtsTable, CounterStandsAtColumnSixtyAndGrows) {
    std::map<std::uint64_t, std::string> seen;
    for (std::uint64_t poll : {2, 11, 19684})
        host.at_poll(poll, [&, poll] { seen[poll] = host.row(1); });
    host.type_line("0");
    host.at_poll(first_game_poll, [&] { host.stop_run(); });
    run();
    // At each poll the counter shows the code of the step before.
    EXPECT_EQ(seen[2], padded(std::string(59, ' ') + " 0 "));
    EXPECT_EQ(seen[11], padded(std::string(59, ' ') + " 9 "));
    EXPECT_EQ(seen[19684], padded(std::string(59, ' ') + " 19682 "));
}

TEST_F(NoughtsTable, QuitKeyDuringTheBuildEndsWithTheCounterOfTheStepBefore) {
    struct {
        std::uint64_t poll;
        std::string row1;
    } cases[] = {{1, ""}, {100, std::string(59, ' ') + " 98 "}};
    for (const auto& c : cases) {
        scripted_host h;
        SCOPED_TRACE(c.poll);
        h.at_poll(c.poll, [] { key_now('p'); });
        h.type("x");  // the key that ends the end statement's wait
        EXPECT_EQ(h.run(noughts::noughts_main), ending::parked);
        EXPECT_EQ(h.exit_code(), 0);
        EXPECT_EQ(h.row(1), padded(c.row1));
        EXPECT_EQ(h.row(25), padded("Press any key to continue"));
    }
}

TEST_F(NoughtsTable, KeysTypedDuringTheBuildAreUsedUp) {
    // A menu answer typed ahead is polled away; the menu then waits with nothing typed.
    host.at_poll(50, [] { key_now('1'); });
    host.at_poll(51, [] { key_now('\r'); });
    EXPECT_EQ(run(), ending::script_exhausted);
    EXPECT_EQ(host.row(1), padded("o6y4eHue-0,urpaTb-1? "));
}

class NoughtsTraining : public NoughtsRun {
  protected:
    void SetUp() override { host.type_line("0"); }
};

TEST_F(NoughtsTraining, FirstThreePicksTakeTheirCellsOutOfTheTable) {
    // Game 1 polls: new_game 2, then 2 before each X move and 1 after each O move.
    std::vector<tables> after;
    auto keep = [&] { after.push_back(copy_tables(data())); };
    host.at_poll(first_game_poll + 4, keep);  // after X 1 and O 5
    host.at_poll(first_game_poll + 7, keep);  // after X 4 and O 8
    host.at_poll(first_game_poll + 7, [&] { host.stop_run(); });
    run();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].allowed[0], 144);
    EXPECT_EQ(after[0].taken[0], 256);
    EXPECT_EQ(after[0].allowed[6561], 239);
    EXPECT_EQ(after[0].taken[6561], 16);
    EXPECT_EQ(after[1].allowed[6723], 207);
    EXPECT_EQ(after[1].taken[6723], 32);
    EXPECT_EQ(after[1].allowed[6966], 205);
    EXPECT_EQ(after[1].taken[6966], 2);
}

TEST(NoughtsFallback, EmptyEntryDrawsOnceAmongTheEmptyCellsAndRecordsNothing) {
    // The run's first two values of rnd serve X's and O's first moves. An empty entry draws no
    // value of its own: the fallback draws the one value over the empty cells of the board.
    struct {
        const char* what;
        std::uint32_t emptied;  // the code whose entry is 0
        int x_cell, o_cell;     // 9 candidates for X: 0.7056 picks the 7th, cell 3
        float o_position;
    } cases[] = {
        {"X at the empty board", 0, 3, 5, 729},
        {"O after X 1", 6561, 1, 5, 6561},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scripted_host h;
        h.type_line("0");
        h.at_poll(first_game_poll,
                  [&] { noughts::current_data()->allowed_moves.store(c.emptied, 0); });
        h.at_poll(first_game_poll + 4, [&] {  // after O's move
            const auto& d = *noughts::current_data();
            EXPECT_EQ(console::rnd_state(), 8949370u);
            EXPECT_EQ(d.cell_owners.raw(c.x_cell), 1);
            EXPECT_EQ(d.cell_owners.raw(c.o_cell), 2);
            EXPECT_EQ(d.ply_positions.raw(2), c.o_position);
            EXPECT_EQ(d.allowed_moves.raw(c.emptied), 0);
            EXPECT_EQ(d.taken_move_bits.raw(c.emptied), 0);
            h.stop_run();
        });
        EXPECT_EQ(h.run(noughts::noughts_main), ending::stopped);
    }
}

TEST_F(NoughtsTraining, FirstGamesLearnAsWorkedOut) {
    struct expectation {
        std::vector<float> positions;  // plies seen before the end, then the code of the next ply
        std::vector<std::pair<std::uint32_t, int>> allowed;  // code, mask after; -1: all empty
        float x_wins, o_wins;
        std::vector<std::pair<std::uint32_t, int>> winning = {};
    };
    std::map<int, expectation> expected = {
        {1,
         {{0, 6561, 6723, 6966, 6972},
          {{6972, 205}, {6723, 239}, {0, 400}, {6966, 205}, {6561, 255}},
          1,
          0}},
        {2,
         {{0, 6561, 6563, 7292, 7778, 7859, 7865, 7892, 12266},
          {{7892, 4}, {7859, -1}, {7292, -1}, {6561, 255}, {12266, -1}, {0, 400}},
          2,
          0}},
        {3,
         {{0, 2187, 15309, 16038, 16040, 16283, 16301},
          {{16301, 18}, {16040, -1}, {15309, -1}, {0, 400}, {16328, -1}, {2187, -1}},
          2,
          1,
          {{16328, 5}}}},
        {17,
         {{0, 81, 87, 88, 106, 349, 403, 1132, 14254},
          {{14254, 0}, {403, 384}, {106, -1}, {87, -1}, {1132, -1}, {81, -1}},
          12,
          4}},
    };
    std::map<int, bool> checked;
    bool drawn_before_17 = false;
    watch_games([&](int game, const game_snapshot& last) {
        const auto& d = data();
        if (game < 17 && d.x_wins + d.o_wins != static_cast<float>(game))
            drawn_before_17 = true;
        EXPECT_TRUE(nothing_taken(d)) << "game " << game;
        auto it = expected.find(game);
        if (it != expected.end()) {
            SCOPED_TRACE(game);
            const expectation& e = it->second;
            std::vector<float> positions;
            for (int ply = 1; ply <= static_cast<int>(last.ply_count); ++ply)
                positions.push_back(last.ply_positions[ply]);
            positions.push_back(last.board_code);
            EXPECT_EQ(positions, e.positions);
            for (auto [code, mask] : e.allowed)
                EXPECT_EQ(d.allowed_moves.raw(code), mask < 0 ? empty_cells_mask(code) : mask)
                    << "code " << code;
            for (auto [code, cell] : e.winning)
                EXPECT_EQ(d.winning_moves.raw(code), cell) << "code " << code;
            EXPECT_EQ(d.x_wins, e.x_wins);
            EXPECT_EQ(d.o_wins, e.o_wins);
            checked[game] = true;
        }
        if (game == 17)
            host.stop_run();
    });
    run();
    EXPECT_FALSE(drawn_before_17);
    EXPECT_EQ(checked.size(), expected.size());
}

// The entries in which two copies of the tables differ: code, entry before, entry after.
using entry_change = std::tuple<std::uint32_t, int, int>;
std::vector<entry_change> changes(const std::vector<std::int16_t>& before,
                                  const std::vector<std::int16_t>& after) {
    std::vector<entry_change> found;
    for (std::uint32_t code = 0; code < before.size(); ++code)
        if (before[code] != after[code])
            found.emplace_back(code, before[code], after[code]);
    return found;
}

TEST_F(NoughtsTraining, WorkedGamesChangeTheTableOnlyByWhatTheyLearn) {
    // From the start of a game to its end, every move taken goes back except those removed for
    // good; only an O win records its move.
    struct learned {
        std::vector<entry_change> allowed, winning;
    };
    std::map<int, learned> expected = {
        {1, {{{6966, 207, 205}}, {}}},
        {2, {{{7892, 132, 4}}, {}}},
        {3, {{{16301, 26, 18}}, {{16328, 0, 5}}}},
        {17, {{{403, 448, 384}, {14254, 128, 0}}, {}}},
    };
    tables before;
    host.at_poll(first_game_poll, [&] { before = copy_tables(data()); });
    int checked = 0;
    watch_games([&](int game, const game_snapshot&) {
        tables after = copy_tables(data());
        auto it = expected.find(game);
        if (it != expected.end()) {
            SCOPED_TRACE(game);
            EXPECT_EQ(changes(before.allowed, after.allowed), it->second.allowed);
            EXPECT_EQ(changes(before.winning, after.winning), it->second.winning);
            EXPECT_EQ(after.taken, before.taken);
            ++checked;
        }
        before = std::move(after);
        if (game == 17)
            host.stop_run();
    });
    EXPECT_EQ(run(), ending::stopped);
    EXPECT_EQ(checked, 4);
}

TEST_F(NoughtsTraining, EmptiedPositionIsServedByTheFallbackAndPassedOverByTheLearning) {
    // Game 17 leaves X's position 14254 (one free cell, 2) with no allowed move. When X meets it
    // again, in game 1132, it plays cell 2 at random, records nothing there, and the draw's
    // walk removes X's table move of ply 7 instead.
    float ply7_position = -1;
    int ply7_taken = 0, ply7_allowed = 0;
    bool met = false;
    host.every_poll([&] {
        const auto& d = data();
        if (host.polls() > build_polls && d.ply_count == 8 && d.board_code == 14254 &&
            d.ply_positions.raw(1) != noughts::no_position) {
            ply7_position = d.ply_positions.raw(7);
            ply7_taken = d.taken_move_bits.raw(static_cast<std::uint32_t>(ply7_position));
            ply7_allowed = d.allowed_moves.raw(static_cast<std::uint32_t>(ply7_position));
        }
    });
    watch_games([&](int game, const game_snapshot& last) {
        if (game <= 17 || last.board_code != 14254 || last.ply_count != 8)
            return;
        const auto& d = data();
        met = true;
        EXPECT_EQ(game, 1132);
        EXPECT_EQ(d.allowed_moves.raw(14254), 0);
        EXPECT_TRUE(nothing_taken(d));
        ASSERT_GT(ply7_taken, 0);
        EXPECT_EQ(d.allowed_moves.raw(static_cast<std::uint32_t>(ply7_position)), ply7_allowed);
        host.stop_run();
    });
    EXPECT_EQ(run(), ending::stopped);
    EXPECT_TRUE(met);
}

}  // namespace
}  // namespace noughts_testing
