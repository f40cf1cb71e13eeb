// The sixteen-stick game end to end in the scripted host: screens as whole rows, keys at exact
// polls, numbers at the prompts.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "console/input/keyboard.hpp"
#include "console/screen/text_screen.hpp"
#include "console/testing/screen_rows.hpp"
#include "console/testing/scripted_host.hpp"
#include "console/values/numeric.hpp"
#include "sticks16/sticks16.hpp"
#include "tests/sticks16_fixture.hpp"

namespace {

using console::testing::blank_row;
using console::testing::row_of;
using console::testing::screen_rows;
using console::testing::scripted_host;
using console::testing::written_over;
using sticks16_test::map_line;
using sticks16_test::Sticks16;

constexpr std::uint64_t training_wait = 40000;  // polls of one key wait in training

// ---- Start screen, sticks row and score line ----

TEST_F(Sticks16, StartScreenAfterItsScroll) {
    stop_at_poll(1);
    ASSERT_EQ(run(), scripted_host::ending::stopped);
    screen_rows expected;
    expected.fill(blank_row());
    expected[0] = row_of({{30, "urpa 16 na&o4ek-cynep"}});
    expected[2] = row_of({{50, "     koMn  4e&            "}});
    expected[9] = row_of({{25, "IIIIIIIIIIIIIIII"}});
    expected[19] = row_of({{20, "ugeT o6y4eHue!                        "}});
    expected[20] = row_of({{20, "                urpaTb - Ha#MuTe <<D>>"}});
    expected[21] = row_of({{20, "Bb|xog u3 nporpaMMb|  99  u&u <<P>>"}});
    expected[22] = row_of({{20, "kapTa y4e6b|: <<K>> ,3aKpb|Tb - <<L>>"}});
    EXPECT_EQ(host.screen(), expected);
    EXPECT_EQ(data().game_mode, 0);
    for (int count = 1; count <= 16; ++count)
        EXPECT_EQ(box(count), (std::vector<float>{1, 2, 3, 0})) << "box " << count;
}

TEST_F(Sticks16, ScoreLineAfterTheFirstGame) {
    stop_when([this] { return data().computer_wins + data().player_wins == 1; });
    ASSERT_EQ(run(), scripted_host::ending::stopped);
    EXPECT_EQ(host.row(2), row_of({{50, "c4eT    1  0 "}}));
    EXPECT_EQ(host.row(3), row_of({{50, "     koMn  4e&            "}}));
}

// After 44 training games, 10 of them lost, the score line is 15 characters long; the play set-up
// erases it before it prints 0 and 0, so nothing of the longer line is left.
TEST_F(Sticks16, PlaySetupErasesTheScoreLineFirst) {
    std::string training_row;
    host.every_poll([this, &training_row] {
        if (training_row.empty() && games() == 44) {
            training_row = host.row(2);
            key_at_poll(host.polls() + 3, 'D');  // the fourth poll of the round
        }
    });
    host.type_line("");  // at the start prompt
    stop_when([this] { return data().game_mode == 1; });
    ASSERT_EQ(run(), scripted_host::ending::stopped);
    EXPECT_EQ(training_row, row_of({{50, "c4eT    34  10 "}}));
    EXPECT_EQ(host.row(2), row_of({{50, "c4eT    0  0 "}}));
}

// ---- Learning map ----

// K is acted on only when the second poll of a round takes it.
TEST_F(Sticks16, MapKeyCountsOnlyOnTheSecondPollOfARound) {
    struct poll_case {
        std::uint64_t poll;
        bool shown;
    };
    for (poll_case c : {poll_case{1, false}, {2, true}, {3, false}, {4, false}, {6, true}}) {
        SCOPED_TRACE(c.poll);
        scripted_host fresh;
        sticks16_test::game_script game(fresh);
        game.key_at_poll(c.poll, 'K');
        game.stop_at_poll(training_wait + 1);
        ASSERT_EQ(game.run(), scripted_host::ending::stopped);
        EXPECT_EQ(game.data().map_visible, c.shown ? 1 : 0);
        EXPECT_EQ(fresh.row(2), c.shown ? map_line(1, {1, 2, 3}, 0) : blank_row());
    }
}

TEST_F(Sticks16, MapKeyShowsTheMapAtTheNextDrawing) {
    key_at_poll(2, 'K');
    stop_at_poll(3);
    ASSERT_EQ(run(), scripted_host::ending::stopped);
    EXPECT_EQ(data().map_visible, 1);
    EXPECT_EQ(host.row(2), blank_row());
}

// Drawn after the computer's first move: it took 3 from box 16, which closed the gap.
TEST_F(Sticks16, LearningMapRowByRow) {
    key_at_poll(2, 'K');
    stop_at_poll(training_wait + 1);
    ASSERT_EQ(run(), scripted_host::ending::stopped);
    auto line = [](const std::string& text) { return row_of({{1, text}}); };
    EXPECT_EQ(host.row(2), line(" 1    1  2  3   0 "));
    EXPECT_EQ(host.row(3), written_over(line(" 2    1  2  3   0 "), {{50, "     koMn  4e&"}}));
    EXPECT_EQ(host.row(9), line(" 8    1  2  3   0 "));
    // Rows 10 and 11: the counts 9 and 10 keep their slots in the same columns.
    EXPECT_EQ(host.row(10), written_over(line(" 9    1  2  3   0 "), {{25, "IIIIIIIIIIIII"}}));
    EXPECT_EQ(host.row(11), line(" 10   1  2  3   0 "));
    EXPECT_EQ(host.row(16), line(" 15   1  2  3   0 "));
    EXPECT_EQ(host.row(17), line(" 16   1  2  0   3 "));
    EXPECT_EQ(host.row(18), blank_row());
}

TEST_F(Sticks16, MapClearKeyErasesTheMapAtOnce) {
    key_at_poll(2, 'K');
    key_at_poll(training_wait + 3, 'L');
    stop_at_poll(training_wait + 4);
    ASSERT_EQ(run(), scripted_host::ending::stopped);
    EXPECT_EQ(data().map_visible, 0);
    for (int row = 2; row <= 17; ++row) {
        std::string expected = blank_row();
        if (row == 3)
            expected = row_of({{50, "     koMn  4e&            "}});
        if (row == 10)
            expected = row_of({{25, "IIIIIIIIIIIII"}});
        EXPECT_EQ(host.row(row), expected) << "row " << row;
    }
}

// L clears rows 2 to 17 whether or not the map is shown: the cursor ends below them.
TEST_F(Sticks16, MapClearKeyClearsAHiddenMapToo) {
    key_at_poll(3, 'L');
    stop_at_poll(4);
    ASSERT_EQ(run(), scripted_host::ending::stopped);
    EXPECT_EQ(console::display_page().cursor_row.load(), 18);
    EXPECT_EQ(console::display_page().cursor_column.load(), 1);
    EXPECT_EQ(data().map_visible, 0);
}

// ---- Key commands ----

TEST_F(Sticks16, SmallLettersDoNothing) {
    key_at_poll(1, 'p');
    key_at_poll(2, 'k');
    key_at_poll(3, 'l');
    key_at_poll(4, 'd');
    stop_at_poll(training_wait + 1);
    ASSERT_EQ(run(), scripted_host::ending::stopped);
    EXPECT_EQ(data().game_mode, 0);
    EXPECT_EQ(data().map_visible, 0);
    EXPECT_EQ(data().sticks_left, 13);  // the computer has moved
    EXPECT_EQ(host.row(25), blank_row());
}

TEST_F(Sticks16, QuitKeyEndsTheProgram) {
    key_at_poll(5, 'P');
    host.type("x");
    EXPECT_EQ(run(), scripted_host::ending::parked);
    EXPECT_EQ(host.exit_code(), 0);
    EXPECT_EQ(host.row(25), row_of({{1, "Press any key to continue"}}));
    EXPECT_EQ(data().sticks_left, 16);
}

// A key taken by a poll of another letter is gone: P under the second poll does not end.
TEST_F(Sticks16, QuitKeyUnderAnotherPollIsLost) {
    key_at_poll(2, 'P');
    stop_at_poll(training_wait + 1);
    EXPECT_EQ(run(), scripted_host::ending::stopped);
    EXPECT_EQ(host.row(25), blank_row());
}

TEST_F(Sticks16, PlayKeySetsUpPlayWithItsHints) {
    key_at_poll(4, 'D');
    EXPECT_EQ(run(), scripted_host::ending::script_exhausted);  // waits at the start prompt
    EXPECT_EQ(data().game_mode, 0);                             // set once the prompt returns
    EXPECT_EQ(host.row(11), row_of({{25, "Ha4a&o urpb|<<ENTER>>  ? "}}));
    EXPECT_EQ(host.row(20), row_of({{20, "B Ha4a&e urpb| Ha6paTb 1 - urpaTb nepBb|M "}}));
    EXPECT_EQ(host.row(21), row_of({{20, "Bo3BpaT B o6y4eHue - 66                "}}));
    EXPECT_EQ(host.row(22), row_of({{20, "Bb|xog u3 nporpaMMb|  99  u&u <<P>>"}}));
    EXPECT_EQ(host.row(23), row_of({{20, "kapTa y4e6b|: 77 ,3aKpb|Tb - 88       "}}));
}

TEST_F(Sticks16, KeysTypedDuringTheFlushAreLost) {
    key_at_poll(4, 'D');
    key_at_poll(100, '5');
    key_at_poll(9000, '\r');
    host.type_line("1");
    stop_when([this] { return data().game_mode == 1; });
    ASSERT_EQ(run(), scripted_host::ending::stopped);
    EXPECT_EQ(data().enter_answer, 1);
    EXPECT_EQ(host.row(11), blank_row());  // the start prompt was erased after the answer
    EXPECT_EQ(host.row(2), row_of({{50, "c4eT    0  0 "}}));
}

// A switch in the middle of a game gives every pending move back and drops none: D after the
// computer's second training move (3 from box 16, then 2 from slot 2 of box 11), and 66 typed
// after its first play move.
TEST_F(Sticks16, ModeSwitchGivesThePendingMovesBack) {
    struct switch_case {
        const char* name;
        std::function<void(scripted_host&, sticks16_test::game_script&)> script;
        int box_used;
        std::vector<float> box_after;
    };
    const switch_case cases[] = {
        {"D",
         [](scripted_host& host, sticks16_test::game_script& game) {
             game.key_at_poll(3 * training_wait + 4, 'D');
             host.type_line("");
         },
         11,
         {1, 3, 2, 0}},
        {"66",
         [](scripted_host& host, sticks16_test::game_script& game) {
             game.key_at_poll(4, 'D');
             host.type_line("1");
             host.type_line("1");
             host.type_line("66");
         },
         15,
         {}},
    };
    for (const switch_case& c : cases) {
        SCOPED_TRACE(c.name);
        scripted_host fresh;
        sticks16_test::game_script game(fresh);
        c.script(fresh, game);
        bool pending_seen = false;
        fresh.every_poll(
            [&] { pending_seen = pending_seen || game.data().pending_moves.raw(c.box_used) > 0; });
        game.stop_when([&] {
            return pending_seen && game.data().training_request == 0 &&
                   game.data().sticks_left == 16;
        });
        ASSERT_EQ(game.run(), scripted_host::ending::stopped);
        for (int count = 1; count <= 16; ++count) {
            EXPECT_EQ(game.data().pending_moves.raw(count), 0) << "box " << count;
            EXPECT_EQ(game.data().move_count.raw(count), 3) << "box " << count;
        }
        if (!c.box_after.empty()) {
            EXPECT_EQ(game.box(c.box_used), c.box_after);
        }
        EXPECT_EQ(game.box(16), (std::vector<float>{1, 2, 3, 0}));
    }
}

// ---- Training ----

// One move as the key wait after it sees it: the sticks left, the move and the slot drawn (for
// the training opponent the draw is the move).
struct move {
    float sticks_left;
    float move_taken;
    float random_pick;
    bool operator==(const move&) const = default;
};
std::ostream& operator<<(std::ostream& out, const move& m) {
    return out << "{" << m.sticks_left << ", " << m.move_taken << ", " << m.random_pick << "}";
}

TEST_F(Sticks16, TrainingPlaysTheFirstTwoGamesMoveByMove) {
    std::vector<move> moves;
    std::vector<std::vector<float>> boxes_after_game_1;
    float sticks_seen = 16;
    host.every_poll([&] {
        const auto& d = data();
        if (d.sticks_left != sticks_seen && d.sticks_left != 16)
            moves.push_back({d.sticks_left, d.move_taken, d.random_pick});
        sticks_seen = d.sticks_left;
        if (games() == 1 && boxes_after_game_1.empty())
            for (int count : {16, 11, 8, 4})
                boxes_after_game_1.push_back(box(count));
    });
    stop_when([this] { return games() == 2; });
    ASSERT_EQ(run(), scripted_host::ending::stopped);

    // Computer and opponent in turn; the computer moves first.
    std::vector<move> expected{
        {13, 3, 3}, {11, 2, 2}, {9, 2, 2}, {8, 1, 1}, {7, 1, 1}, {4, 3, 3}, {3, 1, 1},  {0, 3, 3},
        {13, 3, 3}, {10, 3, 3}, {9, 1, 1}, {7, 2, 2}, {4, 3, 3}, {1, 3, 3}, {-1, 2, 2},
    };
    EXPECT_EQ(moves, expected);
    std::vector<std::vector<float>> expected_boxes{
        {1, 2, 3, 0}, {1, 3, 2, 0}, {2, 3, 1, 0}, {2, 3, 1, 0}};
    EXPECT_EQ(boxes_after_game_1, expected_boxes);

    // Game 2 was lost: its last move, 2 from box 1, is dropped; the others go back.
    EXPECT_EQ(data().computer_wins, 1);
    EXPECT_EQ(data().player_wins, 1);
    EXPECT_EQ(box(1), (std::vector<float>{1, 3, 0, 0}));
    EXPECT_EQ(data().move_count.raw(1), 2);
    EXPECT_EQ(box(10), (std::vector<float>{2, 3, 1, 0}));
    EXPECT_EQ(box(7), (std::vector<float>{1, 2, 3, 0}));
    EXPECT_EQ(box(16), (std::vector<float>{1, 2, 3, 0}));
    for (int count = 1; count <= 16; ++count)
        EXPECT_EQ(data().move_count.raw(count), count == 1 ? 2 : 3) << "box " << count;
    EXPECT_EQ(host.row(2), row_of({{50, "c4eT    1  1 "}}));
}

// Steps the generator until its next value is target / 2^24.
void next_rnd_is(std::uint32_t target) {
    while (((console::rnd_state() * 16598013u + 12820163u) & 0xFFFFFFu) != target)
        console::rnd();
}

// A draw takes the whole part of r x n + 1 rounded to single: the largest values of r below 1/3
// and 2/3 reach the next slot of a full box, and the next move of the training opponent.
TEST_F(Sticks16, DrawsRoundToSingleBeforeTheWholePart) {
    struct draw_case {
        std::uint32_t r;  // times 2^-24
        float move;       // the computer's from the full box 16, and the opponent's
    };
    for (draw_case c : {draw_case{5592404, 1}, {5592405, 2}, {11184809, 2}, {11184810, 3}}) {
        SCOPED_TRACE(c.r);
        scripted_host fresh;
        sticks16_test::game_script game(fresh);
        std::vector<float> moves;
        fresh.every_poll([&, sticks_seen = 16.0f]() mutable {
            const auto& d = game.data();
            if (moves.empty() && d.sticks_left == 16)
                next_rnd_is(c.r);  // for the computer's first pick
            if (d.sticks_left == sticks_seen)
                return;
            sticks_seen = d.sticks_left;
            moves.push_back(d.move_taken);
            if (moves.size() == 2)
                fresh.stop_run();
            next_rnd_is(c.r);  // for the opponent's move
        });
        ASSERT_EQ(game.run(), scripted_host::ending::stopped);
        EXPECT_EQ(moves, (std::vector<float>{c.move, c.move}));
    }
}

}  // namespace
