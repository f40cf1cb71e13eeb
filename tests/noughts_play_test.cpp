// Play mode of noughts row for row, the prompts' numbers and the key polls.
#include "console/runtime/flags.hpp"
#include "console/values/numeric.hpp"
#include "tests/noughts_fixture.hpp"

namespace noughts_testing {
namespace {

class NoughtsPlay : public NoughtsRun {
  protected:
    void SetUp() override { host.type_line("1"); }

    // The screen at the next wait, in turn with the keys typed so far.
    void capture(screen_rows& into) {
        host.at_next_wait([this, &into] { into = host.screen(); });
    }
    // Makes O replay these cells in these positions, so that a test can steer its moves.
    void steer_o(std::vector<std::pair<std::uint32_t, int>> replays) {
        host.at_poll(first_game_poll, [this, replays] {
            for (auto [code, cell] : replays)
                data().winning_moves.store(code, cell);
        });
    }
};

screen_rows board_and(const std::string& cells,
                      std::initializer_list<std::pair<int, std::string>> rows, int board_row = 1) {
    screen_rows s = screen_of(rows);
    put_board(s, board_row, cells);
    return s;
}

TEST_F(NoughtsPlay, PromptsStandBelowTheBoardAtTheirColumns) {
    screen_rows x_prompt, x_typed, o_prompt, next_x_prompt;
    capture(x_prompt);
    host.type("5");
    capture(x_typed);
    host.type("\r");
    capture(o_prompt);
    host.type("\r");
    capture(next_x_prompt);
    EXPECT_EQ(run(), ending::script_exhausted);
    EXPECT_EQ(x_prompt, board_and("         ", {{9, "xogu? "}}));
    EXPECT_EQ(x_typed, board_and("         ", {{9, "xogu? 5"}}));
    EXPECT_EQ(o_prompt, board_and("    X    ", {{9, "xog koMn? "}}));
    // O's table pick at code 81: the second random value over eight candidates, cell 4.
    EXPECT_EQ(next_x_prompt, board_and("   OX    ", {{9, "xogu? "}}));
}

TEST_F(NoughtsPlay, KeyLettersTypedAtAPromptBelongToTheNumber) {
    // The prompts refuse p and i and use them up, so the polls after them see nothing: the game
    // neither ends nor is abandoned.
    host.type("p5i");
    screen_rows x_typed, next_x_prompt;
    capture(x_typed);
    host.type("\ripi\r");
    capture(next_x_prompt);
    EXPECT_EQ(run(), ending::script_exhausted);
    EXPECT_EQ(x_typed, board_and("         ", {{9, "xogu? 5"}}));
    EXPECT_EQ(next_x_prompt, board_and("   OX    ", {{9, "xogu? "}}));
}

TEST_F(NoughtsPlay, FirstXWinShowsItsResultLineAndThePause) {
    // Enter plays the computer's choice: the opening of the first training game, X on 7, 4, 1.
    host.type("\r\r\r\r\r");
    screen_rows result;
    capture(result);
    run();
    EXPECT_EQ(result, board_and("X  XO XO ", {{9, "Bb| Bb|urpa&u 1 : 0 "}, {10, "? "}}));
}

TEST_F(NoughtsPlay, MoveCompletingTwoLinesIsOneWinNotADraw) {
    // X 1, O 2, X 3, O 4, X 7, O 8, X 9, O 6, then X 5 closes 1-5-9 and 7-5-3 with ply 9.
    steer_o({{6561, 2}, {11664, 4}, {12159, 8}, {12166, 6}});
    for (const char* move : {"1", "", "3", "", "7", "", "9", "", "5"})
        host.type_line(move);
    screen_rows result;
    capture(result);
    run();
    EXPECT_EQ(result, board_and("XOXOXOXOX", {{9, "Bb| Bb|urpa&u 1 : 0 "}, {10, "? "}}));
    EXPECT_EQ(data().x_wins, 1);
}

TEST_F(NoughtsPlay, DrawShowsItsMessageAndThePause) {
    // X 1, O 5, X 3, O 2, X 8, O 7, X 4, O 6, X 9: no line for either side.
    steer_o({{6561, 5}, {7452, 2}, {11829, 7}, {12090, 6}});
    for (const char* move : {"1", "", "3", "", "8", "", "4", "", "9"})
        host.type_line(move);
    screen_rows result;
    capture(result);
    run();
    EXPECT_EQ(result, board_and("XOXXOOOXX", {{9, "payHg 3aBepweH"}, {10, "? "}}));
    EXPECT_EQ(data().x_wins + data().o_wins, 0);
}

TEST_F(NoughtsPlay, FallbackMarkOfOPushesTheBoardDown) {
    // X 5, O 2, X 4, O 6, X 7, O 3, X 8; then O's position has no allowed move, and either
    // free cell (1 or 9) wins.
    steer_o({{81, 2}, {4698, 6}, {4761, 3}});
    host.at_poll(first_game_poll, [this] { data().allowed_moves.store(6222, 0); });
    for (const char* move : {"5", "", "4", "", "7", "", "8", ""})
        host.type_line(move);
    screen_rows result;
    capture(result);
    run();
    const auto& d = data();
    ASSERT_TRUE(d.chosen_cell == 1 || d.chosen_cell == 9);
    std::string cells = " OOXXOXX ";
    cells[static_cast<int>(d.chosen_cell) - 1] = 'O';
    std::string mark = d.chosen_cell == 1 ? "@@ 1 " : "@@ 9 ";
    EXPECT_EQ(result, board_and(cells, {{1, mark}, {10, "Bb| npourpa&u 0 : 1 "}, {11, "? "}}, 2));
    EXPECT_EQ(d.winning_moves.raw(6222), d.chosen_cell);  // recorded for a fallback move too
    EXPECT_EQ(d.allowed_moves.raw(6222), 0);
}

TEST_F(NoughtsPlay, LossWhoseRemovalsAllEmptyTheirPositionsRemovesEveryTableMove) {
    // The O win of the fallback test, with one allowed cell left at each of X's positions: each
    // removal leaves its position empty, so none of X's table moves is given back.
    const std::uint32_t x_positions[] = {0, 4455, 4752, 6219};
    steer_o({{81, 2}, {4698, 6}, {4761, 3}});
    host.at_poll(first_game_poll, [&] {
        data().allowed_moves.store(6222, 0);
        for (std::uint32_t code : x_positions)
            data().allowed_moves.store(code, 256);
    });
    for (const char* move : {"5", "", "4", "", "7", "", "8", "", "", "", ""})
        host.type_line(move);
    bool learned = false, second_game_checked = false;
    watch_games([&](int game, const game_snapshot&) {
        if (game != 1)
            return;
        learned = true;
        for (std::uint32_t code : x_positions)
            EXPECT_EQ(data().allowed_moves.raw(code), 0) << code;
        EXPECT_TRUE(nothing_taken(data()));
        EXPECT_EQ(data().o_wins, 1);
    });
    host.every_poll([&] {
        // The next game opens with a random cell for X, and the table stays empty there.
        if (learned && data().ply_count == 2 &&
            data().ply_positions.raw(1) != noughts::no_position) {
            EXPECT_EQ(data().allowed_moves.raw(0), 0);
            EXPECT_EQ(data().taken_move_bits.raw(0), 0);
            second_game_checked = true;
            host.stop_run();
        }
    });
    EXPECT_EQ(run(), ending::stopped);
    EXPECT_TRUE(second_game_checked);
}

TEST_F(NoughtsPlay, QuitNumberEndsTheProgramAtEachPrompt) {
    struct {
        const char* where;
        std::vector<const char*> lines;
        screen_rows screen;
        float plies, marks;  // 99 at a prompt ends before the move is marked
    } cases[] = {
        {"X prompt", {"99"}, screen_of({}), 0, 0},
        {"O prompt", {"5", "99"}, board_and("    X    ", {{9, "xog koMn? 99"}}), 1, 1},
        {"result pause",
         {"", "", "", "", "", "99"},
         board_and("X  XO XO ", {{9, "Bb| Bb|urpa&u 1 : 0 "}, {10, "? 99"}}),
         5,
         0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.where);
        scripted_host h;
        h.type_line("1");
        for (const char* line : c.lines)
            h.type_line(line);
        h.type("x");
        EXPECT_EQ(h.run(noughts::noughts_main), ending::parked);
        EXPECT_EQ(h.exit_code(), 0);
        c.screen[24] = padded("Press any key to continue");
        EXPECT_EQ(h.screen(), c.screen);
        const auto& d = *noughts::current_data();
        float marks = 0;
        for (std::uint32_t k = 1; k <= 9; ++k)
            marks += d.cell_owners.raw(k) != 0;
        EXPECT_EQ(d.ply_count, c.plies);
        EXPECT_EQ(marks, c.marks);
    }
}

TEST(NoughtsClose, ClosingTheWindowAtAPromptParksWithoutTheEndScreen) {
    // The input returns at once with what was typed unused, and the program thread parks.
    struct {
        const char* where;
        std::vector<const char*> lines;
        screen_rows screen;
        float plies, x_wins;
    } cases[] = {
        {"menu", {}, screen_of({{1, "o6y4eHue-0,urpaTb-1? 4"}}), 0, 0},
        {"X prompt", {"1"}, board_and("         ", {{9, "xogu? 4"}}), 0, 0},
        {"O prompt", {"1", "5"}, board_and("    X    ", {{9, "xog koMn? 4"}}), 1, 0},
        {"result pause",
         {"1", "", "", "", "", ""},
         board_and("X  XO XO ", {{9, "Bb| Bb|urpa&u 1 : 0 "}, {10, "? 4"}}),
         5,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        scripted_host h;
        for (const char* line : c.lines)
            h.type_line(line);
        h.type("4");
        h.at_next_wait(console::close_hook);
        EXPECT_EQ(h.run(noughts::noughts_main), ending::parked);
        EXPECT_EQ(h.exit_code(), 0);
        EXPECT_EQ(h.screen(), c.screen);
        const auto& d = *noughts::current_data();
        EXPECT_EQ(d.ply_count, c.plies);
        EXPECT_EQ(d.x_wins, c.x_wins);
    }
}

TEST_F(NoughtsPlay, OPromptAndResultPauseIgnoreOtherNumbers) {
    // 55 at the pause just goes on to the next game.
    host.type("\r\r\r\r\r");
    host.type_line("55");
    screen_rows next_game;
    capture(next_game);
    run();
    EXPECT_EQ(next_game, board_and("         ", {{9, "xogu? "}}));
    EXPECT_EQ(data().game_mode, 1);

    // O's move does not depend on the O prompt's number.
    auto next_x_prompt = [](const char* answer) {
        scripted_host h;
        h.type_line("1");
        h.type_line("5");
        h.type_line(answer);
        screen_rows seen;
        h.at_next_wait([&] { seen = h.screen(); });
        h.run(noughts::noughts_main);
        return seen;
    };
    screen_rows expected = next_x_prompt("");
    for (const char* answer : {"5", "55", "-3"}) {
        SCOPED_TRACE(answer);
        EXPECT_EQ(next_x_prompt(answer), expected);
    }
}

TEST_F(NoughtsPlay, TrainingNumberAbandonsTheGameAndLeavesTheTablesAsBefore) {
    tables before;
    host.at_poll(first_game_poll, [&] { before = copy_tables(data()); });
    host.type_line("5");
    host.type_line("");
    host.type_line("55");
    // Polls of the game: new_game 2, X 2, after O 1, X 2; then the next new_game.
    host.at_poll(first_game_poll + 7, [&] {
        const auto& d = data();
        EXPECT_EQ(copy_tables(d), before);
        EXPECT_EQ(d.game_mode, 0);
        EXPECT_EQ(d.answer, 0);
        EXPECT_EQ(d.x_wins + d.o_wins, 0);
        host.stop_run();
    });
    EXPECT_EQ(run(), ending::stopped);
}

TEST_F(NoughtsPlay, TablePickForXStandsWhateverCellIsTyped) {
    host.type_line("5");  // the table picked cell 1 at the empty board
    host.type_line("");
    host.at_poll(first_game_poll + 4, [&] {  // after O's move
        const auto& d = data();
        EXPECT_EQ(d.cell_owners.raw(5), 1);
        EXPECT_EQ(d.cell_owners.raw(1), 0);
        EXPECT_EQ(d.allowed_moves.raw(0), 144);
        EXPECT_EQ(d.taken_move_bits.raw(0), 256);
        EXPECT_EQ(d.ply_positions.raw(1), 0);
        EXPECT_EQ(d.ply_positions.raw(2), 81);  // the code follows the typed cell
        host.stop_run();
    });
    EXPECT_EQ(run(), ending::stopped);
}

TEST(NoughtsReplay, OReplaysAWinningMoveOnlyInPlayMode) {
    struct {
        const char* what;
        const char* mode;
        int winning, allowed_before;  // at code 6561 (X in cell 1)
        int o_cell, allowed_after, taken_after;
    } cases[] = {
        {"no record: the table's pick", "1", 0, 255, 5, 239, 16},
        {"record 7: cell 7 whatever the scan chose", "1", 7, 255, 7, 251, 4},
        {"training never reads the record", "0", 7, 255, 5, 239, 16},
    };
    std::uint32_t rnd_state = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scripted_host h;
        h.type_line(c.mode);
        h.type("\r\r");  // in play mode: X plays the computer's cell 1, O moves
        h.at_poll(first_game_poll, [&] {
            auto& d = *noughts::current_data();
            d.winning_moves.store(6561, c.winning);
            d.allowed_moves.store(6561, c.allowed_before);
        });
        h.at_poll(first_game_poll + 4, [&] {  // after O's move
            const auto& d = *noughts::current_data();
            EXPECT_EQ(d.cell_owners.raw(c.o_cell), 2);
            EXPECT_EQ(d.allowed_moves.raw(6561), c.allowed_after);
            EXPECT_EQ(d.taken_move_bits.raw(6561), c.taken_after);
            // A replay uses up its random value all the same.
            if (rnd_state == 0)
                rnd_state = console::rnd_state();
            EXPECT_EQ(console::rnd_state(), rnd_state);
            h.stop_run();
        });
        EXPECT_EQ(h.run(noughts::noughts_main), ending::stopped);
    }
}

class NoughtsMenu : public NoughtsRun {};

TEST_F(NoughtsMenu, ZeroOrEnterTrainsAndEveryOtherNumberPlays) {
    struct {
        const char* typed;
        float mode;
    } cases[] = {{"0", 0},  {"", 0},   {"1", 1},  {"2", 1},
                 {"55", 1}, {"99", 1}, {"-1", 1}, {"0.5", 1}};
    for (auto c : cases) {
        SCOPED_TRACE(c.typed);
        scripted_host h;
        h.type_line(c.typed);
        float mode = -1;
        std::string row1;
        h.at_poll(first_game_poll, [&] {
            mode = noughts::current_data()->game_mode;
            row1 = h.row(1);
            h.stop_run();
        });
        h.run(noughts::noughts_main);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(row1, padded(std::string("o6y4eHue-0,urpaTb-1? ") + c.typed));
    }
}

// Key polls: training polls twice in new_game, twice before each X move and once after each
// O move; game 1 (X 1, O 5, X 4, O 8, X 7) takes ten polls.
class NoughtsKeys : public NoughtsRun {};

TEST_F(NoughtsKeys, PlayKeyAtEachPoll) {
    constexpr std::uint64_t game2 = first_game_poll + 10;
    struct {
        const char* what;
        char key;
        bool play_mode_typed;  // the run plays game 1 in play mode, Enter at every prompt
        std::uint64_t press, check;
        float mode, x_wins;
        bool tables_as_at_game_start;
    } cases[] = {
        {"i at the quit poll of new_game is lost", 'i', false, first_game_poll, first_game_poll + 2,
         0, 0, false},
        {"I is not the play key", 'I', false, first_game_poll + 1, first_game_poll + 2, 0, 0,
         false},
        {"P is not the quit key", 'P', false, first_game_poll, first_game_poll + 2, 0, 0, false},
        {"i at new_game restarts it in play mode", 'i', false, first_game_poll + 1,
         first_game_poll + 2, 1, 0, true},
        {"i before X's move abandons, scores stay", 'i', false, game2 + 3, game2 + 4, 1, 1, true},
        {"i after O's move abandons, scores go to 0", 'i', false, game2 + 4, game2 + 5, 1, 0, true},
        {"p at a play-key poll is lost", 'p', false, game2 + 4, game2 + 5, 0, 1, false},
        {"i after O's move in play mode", 'i', true, game2 + 4, game2 + 5, 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scripted_host h;
        h.type_line(c.play_mode_typed ? "1" : "0");
        if (c.play_mode_typed)
            h.type("\r\r\r\r\r\r\r\r");  // game 1, its pause, game 2's X and O prompts
        std::uint64_t start = c.press >= game2 ? game2 : first_game_poll;
        tables before;
        h.at_poll(start, [&] { before = copy_tables(*noughts::current_data()); });
        h.at_poll(c.press, [&] { key_now(c.key); });
        h.at_poll(c.check, [&] {
            const auto& d = *noughts::current_data();
            EXPECT_EQ(d.game_mode, c.mode);
            EXPECT_EQ(d.x_wins, c.x_wins);
            EXPECT_EQ(d.o_wins, 0);
            if (c.tables_as_at_game_start) {
                EXPECT_EQ(copy_tables(d), before);
            }
            h.stop_run();
        });
        EXPECT_EQ(h.run(noughts::noughts_main), ending::stopped);
    }
}

TEST_F(NoughtsKeys, QuitKeyEndsAtEachPoll) {
    struct {
        std::uint64_t poll;
        std::string row1;
        bool play_key_before = false;  // i at the poll before
    } cases[] = {
        {first_game_poll, "o6y4eHue-0,urpaTb-1? 0"},  // new_game follows the menu at once
        {first_game_poll + 2, ""},                    // x_turn polls after its clear
        // i at new_game polls for p again at once, before any clear
        {first_game_poll + 2, "o6y4eHue-0,urpaTb-1? 0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.poll - first_game_poll);
        scripted_host h;
        h.type_line("0");
        if (c.play_key_before)
            h.at_poll(c.poll - 1, [] { key_now('i'); });
        h.at_poll(c.poll, [] { key_now('p'); });
        h.type("x");
        EXPECT_EQ(h.run(noughts::noughts_main), ending::parked);
        screen_rows expected = screen_of({{1, c.row1}, {25, "Press any key to continue"}});
        EXPECT_EQ(h.screen(), expected);
    }
}

}  // namespace
}  // namespace noughts_testing
