#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/runtime/flags.hpp"
#include "console/testing/screen_rows.hpp"
#include "console/testing/scripted_host.hpp"
#include "sticks8/sticks8.hpp"
#include "testing/sticks8_player.hpp"

namespace {

using console::testing::blank_row;
using console::testing::padded;
using console::testing::row_of;
using console::testing::screen_from_top;
using console::testing::screen_rows;
using console::testing::scripted_host;

void expect_screen(const screen_rows& actual, const screen_rows& expected) {
    for (int r = 0; r < 25; ++r)
        EXPECT_EQ(actual[r], expected[r]) << "row " << r + 1;
}

std::string table_row(int count, int code, int move) {
    return row_of(
        {{9, std::to_string(count)}, {33, std::to_string(code)}, {59, std::to_string(move)}});
}

const std::string end_line = padded("Press any key to continue");

// Runs the game from its start in `host`; the lines are the entries typed at the prompts in
// turn, each ended by Enter, and `keys` is typed after them.
scripted_host::ending play(scripted_host& host, const std::vector<std::string>& lines,
                           std::string_view keys = "") {
    for (const std::string& line : lines)
        host.type_line(line);
    host.type(keys);
    return host.run(sticks8::sticks8_main);
}

const sticks8::game_data& data() {
    return *sticks8::current_data();
}

// Enter at the start prompt, the computer's first move (2), the person's 2, the computer's
// second move (2), the person's 2: the person has taken the last stick.
const std::vector<std::string> to_person_lost = {"", "", "2", "", "2"};
// As before, but the person takes 1 and the computer takes 2 from the last stick.
const std::vector<std::string> to_person_won = {"", "", "2", "", "1", ""};

TEST(Sticks8, StartScreenShowsTheRulesAndEchoesAfterThePrompt) {
    scripted_host host;
    ASSERT_EQ(play(host, {}, "7"), scripted_host::ending::script_exhausted);
    expect_screen(host.screen(), screen_from_top({
                                     "                            8 na&o4ek",
                                     "                            ||||||||",
                                     "           urpoku 6epyT no o4epegu 1 u&u 2 na&o4ku",
                                     "           kTo 3akoH4u& - ToT npourpb|BaeT!",
                                     " cb|rpaB Hecko&bko pa3, Bb| yBuguTe , 4To koMn cTa& yMHb|M",
                                     "           Tenepb Bb| Bcerga 6ygeTe npourpb|BaTb!",
                                     "           He 3a6ygTe - Bb| xoguTe Bcerga BTopb|M",
                                     "                        H A 4 A T b  urpy",
                                     "                         (Ha#aTb ENTER)? 7",
                                 }));
}

TEST(Sticks8, GameScreenWaitsForTheComputerMove) {
    scripted_host host;
    // The 5 shows where the echo starts.
    ASSERT_EQ(play(host, {""}, "5"), scripted_host::ending::script_exhausted);
    screen_rows expected;
    expected.fill(blank_row());
    expected[1] =
        row_of({{1, " xog koMna - <<ENTER>>? 5"}, {30, "urpa 8 na&o4ek"}, {50, "c4eT    0  0"}});
    expected[2] = row_of({{55, "koMn"}, {61, "4e&"}});
    expected[9] = row_of({{25, "| | | | | | | |"}});
    expected[12] = row_of({{23, "c a M o o 6 y 4 e H u e"}});
    expected[13] = padded("ko&u4. na&o4ek            4To roToBuT              cko&bko 6epeT");
    for (int count = 1; count <= 8; ++count)
        expected[13 + count] = table_row(count, 3, 0);
    expected[22] = row_of({{15, "Bb|xog u3 nporpaMMb| - Ha#aTb 99 <<ENTER>>"}});
    expect_screen(host.screen(), expected);
}

TEST(Sticks8, FirstComputerMoveTakesTwoSticks) {
    scripted_host host;
    ASSERT_EQ(play(host, {"", ""}), scripted_host::ending::script_exhausted);
    expect_screen(host.screen(),
                  screen_from_top({
                      "",
                      " Baw xog ?                   urpa 8 na&o4ek      c4eT    0  0",
                      "                                                      koMn  4e&",
                      "",
                      "",
                      "",
                      "",
                      "",
                      "",
                      "                        | | | | | |",
                      "",
                      "",
                      "                      c a M o o 6 y 4 e H u e",
                      "ko&u4. na&o4ek            4To roToBuT              cko&bko 6epeT",
                      "        1                       3                         0",
                      "        2                       3                         0",
                      "        3                       3                         0",
                      "        4                       3                         0",
                      "        5                       3                         0",
                      "        6                       3                         0",
                      "        7                       3                         0",
                      "        8                       1                         2",
                      "              Bb|xog u3 nporpaMMb| - Ha#aTb 99 <<ENTER>>",
                  }));
    EXPECT_EQ(data().sticks_left, 6);
    EXPECT_EQ(data().random_move, 2);
}

TEST(Sticks8, GameOverShowsTheScoreAndTheTableOfTheGameUntilAnswered) {
    struct game_over_case {
        const char* name;
        std::vector<std::string> moves;
        std::string message;
        std::string row_2;  // the computer's prompt stays when it took the last stick
    };
    const game_over_case cases[] = {
        {"person lost", to_person_lost, "Bb| npourpa&u!? ",
         row_of({{30, "urpa 8 na&o4ek"}, {50, "c4eT    1  0"}})},
        {"person won", to_person_won, "Bb| Bb|urpa&u!? ",
         row_of({{1, " xog koMna - <<ENTER>>? "}, {30, "urpa 8 na&o4ek"}, {50, "c4eT    0  1"}})},
    };
    for (const game_over_case& c : cases) {
        SCOPED_TRACE(c.name);
        screen_rows at_prompt;
        {
            scripted_host first;
            ASSERT_EQ(play(first, c.moves), scripted_host::ending::script_exhausted);
            at_prompt = first.screen();
        }
        EXPECT_EQ(at_prompt[1], c.row_2);
        EXPECT_EQ(at_prompt[9], blank_row());
        EXPECT_EQ(at_prompt[10], row_of({{25, c.message}}));
        EXPECT_EQ(at_prompt[11], row_of({{25, "Ha4aTb cHoBa - <<ENTER>>"}}));
        // The moves of the game still show: 2 taken from 8 and from 4 (and from 1).
        EXPECT_EQ(at_prompt[21], table_row(8, 1, 2));
        EXPECT_EQ(at_prompt[17], table_row(4, 1, 2));

        // Enter: rows 11 and 12 cleared, the updated table, and the next game.
        scripted_host next;
        ASSERT_EQ(play(next, c.moves, "\r"), scripted_host::ending::script_exhausted);
        const screen_rows after = next.screen();
        EXPECT_EQ(after[1], " xog koMna - <<ENTER>>?      " + c.row_2.substr(29));
        EXPECT_EQ(after[9], row_of({{25, "| | | | | | | |"}}));
        EXPECT_EQ(after[10], blank_row());
        EXPECT_EQ(after[11], blank_row());
        EXPECT_EQ(after[21], table_row(8, 3, 0));
        EXPECT_EQ(after[17], table_row(4, 3, 0));
    }
}

TEST(Sticks8, GameOverClearsRow11WithItsOwnWidth) {
    // A ten-digit answer is echoed in columns 41 to 50. The game-over clear reaches column 43
    // after a win of the person and 44 after a loss; the next person's prompt clears up to 49.
    struct width_case {
        const char* name;
        std::vector<std::string> moves;
        std::string row_11;
    };
    const width_case cases[] = {
        {"person won", to_person_won, row_of({{44, "4567890"}})},
        {"person lost", to_person_lost, row_of({{45, "567890"}})},
    };
    for (const width_case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            scripted_host h;
            // Exhausted at the next game's computer-move prompt, which leaves row 11 alone.
            ASSERT_EQ(play(h, c.moves, "1234567890\r"), scripted_host::ending::script_exhausted);
            EXPECT_EQ(h.row(11), c.row_11);
        }
        scripted_host h;
        ASSERT_EQ(play(h, c.moves, "1234567890\r\r"), scripted_host::ending::script_exhausted);
        EXPECT_EQ(h.row(11), row_of({{50, "0"}}));
    }
}

TEST(Sticks8, LongEntryAtTheComputerPromptStaysBeyondColumn27) {
    // The echo runs from column 25; only columns 1 to 27 are cleared, so "456" stays and its
    // 6 has overwritten the first letter of the title.
    scripted_host host;
    ASSERT_EQ(play(host, {"", "123456"}), scripted_host::ending::script_exhausted);
    EXPECT_EQ(host.row(2),
              row_of({{1, " Baw xog ? "}, {28, "456rpa 8 na&o4ek"}, {50, "c4eT    0  0"}}));
}

TEST(Sticks8, RefusedMovesAreAskedForAgainSilently) {
    screen_rows before;
    {
        scripted_host first;
        ASSERT_EQ(play(first, {"", ""}), scripted_host::ending::script_exhausted);
        before = first.screen();
    }
    // 99.5 is no quit number either.
    for (const char* refused : {"3", "2.5", "0", "-1", "", "99.5"}) {
        SCOPED_TRACE(std::string("entry '") + refused + "'");
        scripted_host h;
        ASSERT_EQ(play(h, {"", "", refused}), scripted_host::ending::script_exhausted);
        EXPECT_EQ(data().sticks_left, 6);
        expect_screen(h.screen(), before);
    }
}

TEST(Sticks8, AcceptedMovesTakeTheirSticksFractionsIncluded) {
    struct accepted_case {
        const char* entry;
        float sticks_left;
        std::string stick_row;
    };
    const accepted_case cases[] = {
        {"0.5", 5.5f, "| | | | | "}, {"1", 5, "| | | | | "},          {"1.5", 4.5f, "| | | | "},
        {"2", 4, "| | | | "},        {".0000001", 6, "| | | | | | "},  // too small to change the
                                                                       // single
    };
    for (const accepted_case& c : cases) {
        SCOPED_TRACE(std::string("entry ") + c.entry);
        scripted_host h;
        ASSERT_EQ(play(h, {"", "", c.entry}), scripted_host::ending::script_exhausted);
        EXPECT_EQ(data().sticks_left, c.sticks_left);
        EXPECT_EQ(h.row(2).substr(0, 29), " xog koMna - <<ENTER>>?      ");
        EXPECT_EQ(h.row(10), row_of({{25, c.stick_row}}));
    }
}

TEST(Sticks8, FractionalCountMovesByItsRoundedRow) {
    // 8 - 2 - 1.5 leaves 4.5: the computer's second move (2) comes from the row of count 4.
    scripted_host host;
    ASSERT_EQ(play(host, {"", "", "1.5", ""}), scripted_host::ending::script_exhausted);
    EXPECT_EQ(data().sticks_left, 2.5f);
    EXPECT_EQ(host.row(18), table_row(4, 1, 2));
    EXPECT_EQ(host.row(10), row_of({{25, "| | "}}));
}

TEST(Sticks8, FractionalCountsRoundToTheEvenRow) {
    // The computer moves from 1.5 by the row of count 2, and from 0.5 by the row of count 0,
    // whose code 0 gives a random move that is not remembered. Both moves lose, and the loss
    // drops the remembered move at the smallest count.
    struct rounding_case {
        const char* name;
        std::vector<std::string> moves;  // up to the person's move that leaves the fraction
        float fraction;
        std::vector<std::pair<int, std::string>> rows;  // at the game-over prompt
        sticks8_testing::counts options_after;
    };
    const rounding_case cases[] = {
        {"1.5 uses count 2",
         {"", "", "2", "", "0.5"},
         1.5f,
         {{15, table_row(1, 3, 0)}, {16, table_row(2, 1, 2)}, {18, table_row(4, 1, 2)}},
         {3, 1, 3, 3, 3, 3, 3, 3}},
        {"0.5 uses count 0",
         {"", "", "2", "", "1.5"},
         0.5f,
         {{15, table_row(1, 3, 0)}, {16, table_row(2, 3, 0)}, {18, table_row(4, 1, 2)}},
         {3, 3, 3, 1, 3, 3, 3, 3}},
    };
    for (const rounding_case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The game goes on with a fraction of a stick: no stick shows for 0.5.
            scripted_host h;
            ASSERT_EQ(play(h, c.moves), scripted_host::ending::script_exhausted);
            EXPECT_EQ(data().sticks_left, c.fraction);
            EXPECT_TRUE(h.row(2).starts_with(" xog koMna - <<ENTER>>? ")) << h.row(2);
            EXPECT_EQ(h.row(10), c.fraction < 1 ? blank_row() : row_of({{25, "| "}}));
        }
        std::vector<std::string> to_game_over = c.moves;
        to_game_over.push_back("");
        {
            scripted_host h;
            ASSERT_EQ(play(h, to_game_over), scripted_host::ending::script_exhausted);
            EXPECT_EQ(h.row(11), row_of({{25, "Bb| Bb|urpa&u!? "}}));
            for (const auto& [row, text] : c.rows)
                EXPECT_EQ(h.row(row), text) << "row " << row;
            EXPECT_EQ(data().move_options.raw(0), 0);
            EXPECT_EQ(data().pending_moves.raw(0), 0);
        }
        scripted_host h;
        ASSERT_EQ(play(h, to_game_over, "\r"), scripted_host::ending::script_exhausted);
        EXPECT_EQ(sticks8_testing::move_options(), c.options_after);
        EXPECT_EQ(sticks8_testing::pending_moves(), sticks8_testing::counts{});
    }
}

TEST(Sticks8, TakingTwoFromTheLastStickLosesForEitherSide) {
    struct last_stick_case {
        const char* name;
        std::vector<std::string> moves;
        std::string message;
        float computer_wins;
        float player_wins;
    };
    const last_stick_case cases[] = {
        // The computer takes 2 from 1.
        {"computer", to_person_won, "Bb| Bb|urpa&u!? ", 0, 1},
        // 8, 6, 5.5, 3.5, 3, 1: the person takes 2 from 1.
        {"person", {"", "", "0.5", "", "0.5", "", "2"}, "Bb| npourpa&u!? ", 1, 0},
    };
    for (const last_stick_case& c : cases) {
        SCOPED_TRACE(c.name);
        scripted_host h;
        ASSERT_EQ(play(h, c.moves), scripted_host::ending::script_exhausted);
        EXPECT_EQ(data().sticks_left, -1);
        EXPECT_EQ(data().computer_wins, c.computer_wins);
        EXPECT_EQ(data().player_wins, c.player_wins);
        EXPECT_EQ(h.row(10), blank_row());
        EXPECT_EQ(h.row(11), row_of({{25, c.message}}));
    }
}

TEST(Sticks8, OnlyTheExactQuitNumberEndsAtTheComputerPrompt) {
    for (const char* entry : {"98", "99.5", "-99", "990"}) {
        SCOPED_TRACE(std::string("entry ") + entry);
        scripted_host h;
        ASSERT_EQ(play(h, {"", entry}), scripted_host::ending::script_exhausted);
        EXPECT_EQ(data().sticks_left, 6);
        EXPECT_TRUE(h.row(2).starts_with(" Baw xog ? ")) << h.row(2);
        EXPECT_EQ(h.row(25), blank_row());
    }
}

TEST(Sticks8, QuitNumberEndsAtEachPromptWhereItCounts) {
    struct quit_case {
        const char* name;
        std::vector<std::string> before_quit;
        int row;
        std::string row_text;  // that row when the end screen shows
        float sticks_left;
        // The table's row of count 8 as the game last printed it: a game-over prompt ends the
        // program before the updated table is printed.
        std::string table_row_8;
    };
    const quit_case cases[] = {
        {"computer move",
         {""},
         2,
         row_of({{1, " xog koMna - <<ENTER>>? 99"}, {30, "urpa 8 na&o4ek"}, {50, "c4eT    0  0"}}),
         8,
         table_row(8, 3, 0)},
        {"person move",
         {"", ""},
         2,
         row_of({{1, " Baw xog ? 99"}, {30, "urpa 8 na&o4ek"}, {50, "c4eT    0  0"}}),
         6,
         table_row(8, 1, 2)},
        {"person lost", to_person_lost, 11, blank_row(), 0, table_row(8, 1, 2)},
        {"person won", to_person_won, 11, blank_row(), -1, table_row(8, 1, 2)},
    };
    for (const quit_case& c : cases) {
        SCOPED_TRACE(c.name);
        scripted_host h;
        // 99, then any key in the end screen's wait.
        ASSERT_EQ(play(h, c.before_quit, "99\rx"), scripted_host::ending::parked);
        EXPECT_EQ(h.exit_code(), 0);
        EXPECT_EQ(h.row(25), end_line);
        EXPECT_EQ(h.row(c.row), c.row_text);
        if (c.row == 11) {
            EXPECT_EQ(h.row(12), blank_row());
        }
        EXPECT_EQ(data().sticks_left, c.sticks_left);
        EXPECT_EQ(h.row(22), c.table_row_8);
    }
}

TEST(Sticks8, NumbersThatDoNotQuitStartTheGame) {
    // 99 at the start prompt, and 98 or 99.5 at a game-over prompt, go on to the next game.
    struct go_on_case {
        const char* name;
        std::vector<std::string> moves;
        const char* answer;
        float games;
    };
    const go_on_case cases[] = {
        {"99 at the start prompt", {}, "99", 0},
        {"98 after a loss", to_person_lost, "98", 1},
        {"99.5 after a loss", to_person_lost, "99.5", 1},
        {"98 after a win", to_person_won, "98", 1},
        {"99.5 after a win", to_person_won, "99.5", 1},
    };
    for (const go_on_case& c : cases) {
        SCOPED_TRACE(c.name);
        scripted_host h;
        ASSERT_EQ(play(h, c.moves, std::string(c.answer) + "\r"),
                  scripted_host::ending::script_exhausted);
        const sticks8::game_data& d = data();
        EXPECT_EQ(d.sticks_left, 8);
        EXPECT_EQ(d.computer_wins + d.player_wins, c.games);
        EXPECT_TRUE(h.row(2).starts_with(" xog koMna - <<ENTER>>?   ")) << h.row(2);
        EXPECT_EQ(h.row(25), blank_row());
    }
}

TEST(Sticks8, ClosingTheWindowAtAPromptEndsWithoutTheEndScreen) {
    scripted_host host;
    host.type_line("");
    host.type_line("");
    host.at_next_wait(console::close_hook);  // in turn after the keys: at the person's prompt
    EXPECT_EQ(host.run(sticks8::sticks8_main), scripted_host::ending::parked);
    EXPECT_EQ(host.exit_code(), 0);
    EXPECT_EQ(host.row(25), blank_row());
    EXPECT_EQ(sticks8::current_data()->sticks_left, 6);
}

}  // namespace
