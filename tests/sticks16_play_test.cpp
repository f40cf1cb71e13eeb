// The sixteen-stick game in play mode: the start and move prompts with their command numbers,
// the game-over prompts, and the scores each mode keeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/runtime/flags.hpp"
#include "console/testing/screen_rows.hpp"
#include "console/testing/scripted_host.hpp"
#include "console/values/numeric.hpp"
#include "sticks16/sticks16.hpp"
#include "tests/sticks16_fixture.hpp"

namespace {

using console::testing::blank_row;
using console::testing::row_of;
using console::testing::scripted_host;
using console::testing::written_over;
using sticks16::game_data;
using sticks16_test::game_script;
using sticks16_test::map_line;
using sticks16_test::Sticks16;

constexpr std::uint64_t play_key_poll = 4;  // D under the fourth poll of the first round

const std::string play_hints[] = {
    row_of({{20, "B Ha4a&e urpb| Ha6paTb 1 - urpaTb nepBb|M "}}),
    row_of({{20, "Bo3BpaT B o6y4eHue - 66                "}}),
    row_of({{20, "Bb|xog u3 nporpaMMb|  99  u&u <<P>>"}}),
    row_of({{20, "kapTa y4e6b|: 77 ,3aKpb|Tb - 88       "}}),
};
const std::string training_hints[] = {
    row_of({{20, "ugeT o6y4eHue!                        "}}),
    row_of({{20, "                urpaTb - Ha#MuTe <<D>>"}}),
    row_of({{20, "Bb|xog u3 nporpaMMb|  99  u&u <<P>>"}}),
    row_of({{20, "kapTa y4e6b|: <<K>> ,3aKpb|Tb - <<L>>"}}),
};

std::string score_row(const std::string& scores) {
    return row_of({{50, "c4eT   " + scores}});
}

// The move that leaves 4k+1 sticks (1 where none does).
std::optional<std::string> winning_move(const game_data& d) {
    int left = static_cast<int>(d.sticks_left);
    int move = (left - 1) % 4;
    return std::to_string(move == 0 ? 1 : move);
}
std::optional<std::string> line(std::string text) {
    return text;
}

// D under the fourth poll of the first round, then `start_answer` at the start prompt.
void enter_play(scripted_host& host, game_script& game, const std::string& start_answer) {
    game.key_at_poll(play_key_poll, 'D');
    host.type_line(start_answer);
}

class Sticks16Play : public Sticks16 {
  protected:
    void enter_play(const std::string& start_answer) { ::enter_play(host, *this, start_answer); }
};

TEST_F(Sticks16Play, MovePromptWaitsWithTheScoreLine) {
    enter_play("1");
    EXPECT_EQ(run(), scripted_host::ending::script_exhausted);
    EXPECT_EQ(data().game_mode, 1);
    EXPECT_EQ(host.row(2), written_over(score_row(" 0  0 "), {{24, " Baw xog ? "}}));
    EXPECT_EQ(host.row(10), row_of({{25, "IIIIIIIIIIIIIIII"}}));
    EXPECT_EQ(host.row(11), blank_row());
    for (int row = 20; row <= 23; ++row)
        EXPECT_EQ(host.row(row), play_hints[row - 20]) << "row " << row;
}

// The person moves first; what the first move prompt takes, and what the row of sticks and the
// computer's box then are.
TEST_F(Sticks16Play, MovePromptTakesMovesAboveZeroUpToThree) {
    struct move_case {
        std::vector<std::string> typed;  // the last one is taken
        float sticks_left;
        int sticks_drawn;
        int box_used;  // the nearest whole count, ties to even
    };
    const move_case cases[] = {
        {{"0", "1"}, 15, 15, 15},   {{"-1", "1"}, 15, 15, 15}, {{"4", "1"}, 15, 15, 15},
        {{"3.5", "1"}, 15, 15, 15}, {{"", "1"}, 15, 15, 15},   {{"3"}, 13, 13, 13},
        {{"0.5"}, 15.5, 15, 16},    {{"2.25"}, 13.75, 13, 14}, {{"1.5"}, 14.5, 14, 14},
    };
    for (const move_case& c : cases) {
        SCOPED_TRACE(c.typed.front());
        scripted_host fresh;
        game_script game(fresh);
        ::enter_play(fresh, game, "1");
        for (const std::string& typed : c.typed)
            fresh.type_line(typed);
        std::string row_after_move;
        float sticks_after_move = 16;
        fresh.every_poll([&] {
            if (sticks_after_move == 16 && game.data().sticks_left != 16) {
                sticks_after_move = game.data().sticks_left;
                row_after_move = fresh.row(10);
            }
        });
        // Ends at the next move prompt, after the computer's move.
        ASSERT_EQ(game.run(), scripted_host::ending::script_exhausted);
        EXPECT_EQ(sticks_after_move, c.sticks_left);
        EXPECT_EQ(row_after_move, row_of({{25, std::string(c.sticks_drawn, 'I')}}));
        EXPECT_GT(game.data().pending_moves.raw(c.box_used), 0);
    }
}

TEST_F(Sticks16Play, QuitNumberEndsAtTheMovePrompt) {
    enter_play("1");
    host.type_line("99");
    host.type("x");
    EXPECT_EQ(run(), scripted_host::ending::parked);
    EXPECT_EQ(host.exit_code(), 0);
    EXPECT_EQ(host.row(25), row_of({{1, "Press any key to continue"}}));
}

TEST_F(Sticks16Play, QuitNumberAtTheStartPromptIsJustAnAnswer) {
    enter_play("99");
    EXPECT_EQ(run(), scripted_host::ending::script_exhausted);  // at the first move prompt
    EXPECT_EQ(data().enter_answer, 99);
    EXPECT_LT(data().sticks_left, 16);  // the computer moved first
    EXPECT_EQ(host.row(25), blank_row());
    EXPECT_EQ(host.row(2).substr(23, 11), " Baw xog ? ");
}

// A 99 left from the start prompt answers no prompt of a training game.
TEST_F(Sticks16Play, QuitNumberFromTheStartPromptDoesNotEndATrainingGame) {
    enter_play("99");
    play_as_person([](const game_data&) { return line("66"); }, nullptr);
    float games_at_switch = -1;
    stop_when([&] {
        const game_data& d = data();
        if (d.game_mode == 0 && games_at_switch < 0 && d.enter_answer == 99)
            games_at_switch = games();
        return games_at_switch >= 0 && games() == games_at_switch + 2;
    });
    EXPECT_EQ(run(), scripted_host::ending::stopped);
    EXPECT_EQ(host.row(25), blank_row());
}

// 77 shows the map at once and asks again, the old answer still on the row; 88 hides it.
TEST_F(Sticks16Play, MapNumbersAtTheMovePrompt) {
    enter_play("1");
    host.type_line("77");
    EXPECT_EQ(run(), scripted_host::ending::script_exhausted);
    EXPECT_EQ(data().map_visible, 1);
    EXPECT_EQ(data().sticks_left, 16);
    EXPECT_EQ(host.row(2), written_over(map_line(1, {1, 2, 3}, 0),
                                        {{24, " Baw xog ? 77"}, {50, "c4eT    0  0 "}}));
    EXPECT_EQ(host.row(17), map_line(16, {1, 2, 3}, 0));

    scripted_host again;
    game_script game(again);
    ::enter_play(again, game, "1");
    again.type_line("77");
    again.type_line("88");
    EXPECT_EQ(game.run(), scripted_host::ending::script_exhausted);
    EXPECT_EQ(game.data().map_visible, 0);
    EXPECT_EQ(again.row(2), written_over(score_row(" 0  0 "), {{24, " Baw xog ? 88"}}));
    EXPECT_EQ(again.row(17), blank_row());
}

// The person wins by leaving 4k+1; the message, its prompt and the erasure of the row.
TEST_F(Sticks16Play, GameOverPromptAfterTheComputerTookTheLastStick) {
    enter_play("1");
    play_as_person(winning_move, [](const game_data&) { return std::nullopt; });
    EXPECT_EQ(run(), scripted_host::ending::script_exhausted);
    EXPECT_EQ(data().player_wins, 1);
    EXPECT_EQ(host.row(11), row_of({{25, "Bb| Bb|urpa&u!? "}}));
    EXPECT_EQ(host.row(2), score_row(" 0  1 "));
}

TEST_F(Sticks16Play, GameOverAnswerChoosesWhoMovesFirst) {
    struct answer_case {
        std::string typed;
        bool person_first;
    };
    for (const answer_case& c : {answer_case{"", false}, {"1", true}, {"2", false}}) {
        SCOPED_TRACE(c.typed);
        scripted_host fresh;
        game_script game(fresh);
        ::enter_play(fresh, game, "1");
        game.play_as_person(
            [&](const game_data& d) { return d.player_wins == 0 ? winning_move(d) : std::nullopt; },
            [&](const game_data&) { return line(c.typed); });
        // Ends at the next game's first move prompt, or at the one after the computer's move.
        ASSERT_EQ(game.run(), scripted_host::ending::script_exhausted);
        EXPECT_EQ(game.data().player_wins, 1);
        EXPECT_EQ(game.data().sticks_left == 16, c.person_first);
        // The tail of a longer answer would stay; these are erased up to column 49.
        EXPECT_EQ(fresh.row(11), blank_row());
    }
}

TEST_F(Sticks16Play, QuitNumberAtAGameOverPromptClearsTheRowAndEnds) {
    enter_play("1");
    // The end statement's key wait polls too: the person's next line ends it.
    play_as_person(winning_move, [](const game_data&) { return line("99"); });
    EXPECT_EQ(run(), scripted_host::ending::parked);
    EXPECT_EQ(host.row(11), blank_row());
    EXPECT_EQ(host.row(25), row_of({{1, "Press any key to continue"}}));
}

// The window closed while the game-over prompt waits: the prompt returns and the program parks;
// its row is not erased and no new game starts.
TEST_F(Sticks16Play, CloseAtAGameOverPromptStopsBeforeTheRowIsErased) {
    enter_play("1");
    play_as_person(winning_move, [this, closing = false](const game_data&) mutable {
        if (!std::exchange(closing, true))
            host.at_next_wait(console::close_hook);  // at the prompt
        return std::nullopt;
    });
    EXPECT_EQ(run(), scripted_host::ending::parked);
    EXPECT_EQ(host.exit_code(), 0);
    EXPECT_EQ(host.row(11), row_of({{25, "Bb| Bb|urpa&u!? "}}));
    EXPECT_EQ(host.row(25), blank_row());
    EXPECT_LE(data().sticks_left, 0);
}

// Training scores 1 and 1 kept while play counts from 0; 66 gives them back, shown with the
// result of the next training game.
TEST_F(Sticks16Play, EachModeKeepsItsScores) {
    host.every_poll([this, pressed = false]() mutable {
        if (!pressed && games() == 2) {
            pressed = true;
            key_at_poll(host.polls() + 3, 'D');
        }
    });
    host.type_line("1");
    play_as_person(
        [](const game_data& d) { return d.player_wins == 0 ? winning_move(d) : line("66"); },
        [](const game_data&) { return line("1"); });
    std::vector<std::string> rows_at_switch;
    stop_when([&] {
        const game_data& d = data();
        if (d.game_mode == 0 && d.training_request == 0 && d.saved_player_wins == 1 &&
            rows_at_switch.empty()) {
            rows_at_switch = {host.row(2), host.row(20), host.row(21), host.row(22), host.row(23)};
            EXPECT_EQ(d.computer_wins, 1);
            EXPECT_EQ(d.player_wins, 1);
        }
        return !rows_at_switch.empty() && games() == 3;
    });
    ASSERT_EQ(run(), scripted_host::ending::stopped);
    ASSERT_EQ(rows_at_switch.size(), 5u);
    EXPECT_EQ(rows_at_switch[0], score_row(" 0  1 "));  // the play line until a game ends
    for (int row = 20; row <= 23; ++row)
        EXPECT_EQ(rows_at_switch[row - 19], training_hints[row - 20]) << "row " << row;
    EXPECT_EQ(data().saved_computer_wins, 1);
    EXPECT_EQ(data().saved_player_wins, 1);
    EXPECT_EQ(host.row(2), score_row(data().computer_wins == 2 ? " 2  1 " : " 1  2 "));
}

// D during a play game sets play up again: the play scores of that moment become the saved pair,
// which a later 66 brings back as the training scores.
TEST_F(Sticks16Play, PlayKeyInPlayModeSavesThePlayScores) {
    enter_play("1");
    play_as_person(
        [](const game_data& d) {
            return d.player_wins + d.saved_player_wins == 0 ? winning_move(d) : line("66");
        },
        [](const game_data&) { return line(""); });
    host.every_poll([this, pressed = false]() mutable {
        if (!pressed && data().game_mode == 1 && data().player_wins == 1) {
            pressed = true;
            key_at_poll(host.polls() + 3, 'D');
            host.type_line("1");  // at the start prompt asked again
        }
    });
    std::string row_2_in_play;
    stop_when([&] {
        const game_data& d = data();
        if (d.game_mode == 1 && d.saved_player_wins == 1 && row_2_in_play.empty())
            row_2_in_play = host.row(2);
        return d.game_mode == 0 && !row_2_in_play.empty();
    });
    ASSERT_EQ(run(), scripted_host::ending::stopped);
    EXPECT_EQ(row_2_in_play, score_row(" 0  0 "));
    EXPECT_EQ(data().computer_wins, 0);
    EXPECT_EQ(data().player_wins, 1);
}

// The slot the computer's next pick draws from a box of `count` moves.
int next_slot(float count) {
    std::uint32_t state = (console::rnd_state() * 16598013u + 12820163u) & 0xFFFFFFu;
    console::extended r = console::extended{static_cast<float>(state)} / 16777216;
    int slot = static_cast<int>(console::int_single(static_cast<float>(r * count + 1)));
    return std::min(slot, static_cast<int>(count));
}

// Two picks from one box in one game: the computer takes 1 from 2k + 0.5 sticks (box 2k), the
// person takes 1E-8, too little to change the count, and the computer picks from box 2k again.
// The earlier pending move goes back first: the box keeps all its moves.
TEST_F(Sticks16Play, SecondPickFromABoxGivesTheFirstBack) {
    enter_play("1");
    enum { first_move, arming, armed, picked_again } phase = first_move;
    int box_picked_twice = 0;
    play_as_person(
        [&](const game_data& d) -> std::optional<std::string> {
            switch (phase) {
                case first_move:
                    phase = arming;
                    return line("0.5");
                case arming:
                    for (int take = 1; take <= 3; ++take) {
                        float left = d.sticks_left - static_cast<float>(take);
                        int box = static_cast<int>(std::nearbyint(left));
                        bool even_half = box % 2 == 0 && left - static_cast<float>(box) == 0.5f;
                        if (even_half && left > 4 &&
                            d.move_list.raw(box, next_slot(d.move_count.raw(box))) == 1) {
                            phase = armed;
                            box_picked_twice = box;
                            return std::to_string(take);
                        }
                    }
                    return line(d.sticks_left > 6 ? "1" : "");
                case armed:
                    phase = picked_again;
                    return line("1E-8");
                case picked_again:
                    return std::nullopt;
            }
            return std::nullopt;
        },
        [](const game_data&) { return std::nullopt; });
    ASSERT_EQ(run(), scripted_host::ending::script_exhausted);
    ASSERT_EQ(phase, picked_again);
    std::vector<float> box = this->box(box_picked_twice);
    EXPECT_GT(data().pending_moves.raw(box_picked_twice), 0);
    EXPECT_EQ(data().move_count.raw(box_picked_twice), 3);
    std::sort(box.begin(), box.end());
    EXPECT_EQ(box, (std::vector<float>{0, 1, 2, 3})) << "slots and pending move";
}

// Half a stick left for the computer: box 0, never filled, makes it take 1 and so the last stick;
// the move it made before from a box is the one dropped.
TEST_F(Sticks16Play, HalfAStickUsesTheEmptyBoxZero) {
    enter_play("1");
    std::uint32_t rnd_before_last_pick = 0;
    float sticks_before_last_pick = 0;
    play_as_person(
        [&](const game_data& d) {
            if (d.sticks_left == 16)
                return line("0.5");
            float rest = d.sticks_left - 0.5f;
            if (rest > 3)
                return line("1");
            rnd_before_last_pick = console::rnd_state();
            return line(std::to_string(static_cast<int>(rest)));
        },
        [&](const game_data& d) {
            sticks_before_last_pick = d.sticks_left + d.move_taken;
            return std::nullopt;
        });
    ASSERT_EQ(run(), scripted_host::ending::script_exhausted);  // at the game-over prompt
    ASSERT_EQ(sticks_before_last_pick, 0.5f);
    EXPECT_EQ(data().move_taken, 1);
    EXPECT_EQ(data().sticks_left, -0.5f);
    EXPECT_NE(console::rnd_state(), rnd_before_last_pick);  // the empty box drew a number too
    EXPECT_EQ(data().player_wins, 1);
    float moves_left = 0;
    for (int count = 0; count <= 16; ++count) {
        moves_left += data().move_count.raw(count);
        EXPECT_EQ(data().pending_moves.raw(count), 0) << "box " << count;
    }
    EXPECT_EQ(moves_left, 47);  // one move dropped
    EXPECT_EQ(box(0), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(data().move_count.raw(0), 0);
}

// The erasure after "Bb| Bb|urpa&u!? " covers three characters of the answer; the rest stays
// until the next move prompt clears row 11 up to column 49.
TEST_F(Sticks16Play, GameOverAnswerTailOutlivesTheErasure) {
    enter_play("1");
    play_as_person(
        [](const game_data& d) { return d.player_wins == 0 ? winning_move(d) : std::nullopt; },
        [](const game_data&) { return line("12345"); });
    std::string row_11_after_answer;
    host.every_poll([&] {
        if (row_11_after_answer.empty() && data().player_wins == 1)
            row_11_after_answer = host.row(11);
    });
    ASSERT_EQ(run(), scripted_host::ending::script_exhausted);  // at the next move prompt
    EXPECT_EQ(row_11_after_answer, row_of({{44, "45"}}));
    EXPECT_EQ(host.row(11), blank_row());
}

// The person takes the last stick: the computer's win, its message, and an erasure that covers
// four characters of the answer.
TEST_F(Sticks16Play, GameOverPromptAfterThePersonTookTheLastStick) {
    // One stick at a time while more than three are left, then all of them.
    auto give_away = [](const game_data& d) {
        return line(d.sticks_left <= 3 ? std::to_string(static_cast<int>(d.sticks_left)) : "1");
    };
    enter_play("1");
    play_as_person(give_away, [](const game_data&) { return std::nullopt; });
    EXPECT_EQ(run(), scripted_host::ending::script_exhausted);  // at the game-over prompt
    EXPECT_EQ(data().computer_wins, 1);
    EXPECT_EQ(host.row(11), row_of({{25, "Bb| npourpa&u!? "}}));
    EXPECT_EQ(host.row(2), score_row(" 1  0 "));

    scripted_host again;
    game_script game(again);
    ::enter_play(again, game, "1");
    game.play_as_person(
        [&](const game_data& d) {
            return d.computer_wins == 0 ? give_away(d) : std::optional<std::string>();
        },
        [](const game_data&) { return line("12345"); });
    std::string row_11_after_answer;
    again.every_poll([&] {
        if (row_11_after_answer.empty() && game.games() == 1)
            row_11_after_answer = again.row(11);
    });
    ASSERT_EQ(game.run(), scripted_host::ending::script_exhausted);  // at the next move prompt
    EXPECT_EQ(game.data().computer_wins, 1);
    EXPECT_EQ(row_11_after_answer, row_of({{45, "5"}}));
}

// What the move prompt's erasures leave on row 2: columns 24-40 after a move, 24-39 after 66,
// where the last character of a longer answer asked again before survives.
TEST_F(Sticks16Play, MovePromptErasures) {
    struct erase_case {
        std::vector<std::string> typed;
        std::string row_2;
    };
    const erase_case cases[] = {
        {{"2.2500"}, score_row(" 0  0 ")},
        {{"3.5000", "66"}, written_over(score_row(" 0  0 "), {{40, "0"}})},
    };
    for (const erase_case& c : cases) {
        SCOPED_TRACE(c.typed.back());
        scripted_host fresh;
        game_script game(fresh);
        ::enter_play(fresh, game, "1");
        for (const std::string& typed : c.typed)
            fresh.type_line(typed);
        // The first poll after the move, or after the switch back to training.
        game.stop_when([&, played = false]() mutable {
            const game_data& d = game.data();
            played = played || d.game_mode == 1;
            return played && (d.sticks_left != 16 || d.game_mode == 0);
        });
        ASSERT_EQ(game.run(), scripted_host::ending::stopped);
        EXPECT_EQ(fresh.row(2), c.row_2);
    }
}

// Keys typed while a key wait polls are taken by the polls; the move prompt waits for new ones.
TEST_F(Sticks16Play, DigitsTypedDuringAKeyWaitAreLost) {
    enter_play("1");
    key_at_poll(20000, '2');
    host.type_line("1");
    stop_when([this] { return data().sticks_left != 16; });
    ASSERT_EQ(run(), scripted_host::ending::stopped);
    EXPECT_EQ(data().sticks_left, 15);
}

// Some twenty play games.
class LongSticks16Play : public Sticks16Play {};

// Play scores of two digits each, then back to training: the shorter training line is printed
// over the play line and leaves its tail.
TEST_F(LongSticks16Play, ShorterScoreLineLeavesTheTailOfTheLongerOne) {
    enter_play("1");
    auto both_two_digits = [](const game_data& d) {
        return d.computer_wins >= 10 && d.player_wins >= 10;
    };
    // The person wins the games of even number and gives the others away: one stick at a time,
    // all of them once three or fewer are left.
    play_as_person(
        [&](const game_data& d) {
            if (both_two_digits(d))
                return line("66");
            int played = static_cast<int>(d.computer_wins + d.player_wins);
            if (played % 2 == 0)
                return winning_move(d);
            return line(d.sticks_left <= 3 ? std::to_string(static_cast<int>(d.sticks_left)) : "1");
        },
        [](const game_data&) { return line("1"); });
    std::string play_row;
    bool played = false;
    stop_when([&] {
        const game_data& d = data();
        played = played || d.game_mode == 1;
        if (play_row.empty() && played && d.game_mode == 0)
            play_row = host.row(2);
        return !play_row.empty() && d.computer_wins + d.player_wins == 1;
    });
    ASSERT_EQ(run(), scripted_host::ending::stopped);
    ASSERT_EQ(play_row.find_last_not_of(' '), 62u);  // a digit in column 63
    std::string training = data().computer_wins == 1 ? " 1  0 " : " 0  1 ";
    EXPECT_EQ(host.row(2), written_over(play_row, {{50, "c4eT   " + training}}));
    EXPECT_NE(host.row(2)[62], ' ');  // column 63 still shows the play line's last digit
}

}  // namespace
