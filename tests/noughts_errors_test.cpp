// Numbers at the X prompt that are not an empty cell, and the line numbers of the run-time error
// dialogs of the picks and the learning.
#include "tests/noughts_fixture.hpp"

namespace noughts_testing {
namespace {

std::string subscript_dialog(int line) {
    return "Line: " + std::to_string(line) + " (in main module)\nSubscript out of range\nContinue?";
}

std::vector<std::string> dialog_texts(const scripted_host& h) {
    std::vector<std::string> texts;
    for (const auto& box : h.boxes()) {
        EXPECT_EQ(box.caption, "Unhandled Error #9");
        texts.push_back(box.text);
    }
    return texts;
}

std::vector<std::string> dialogs(std::initializer_list<std::pair<int, int>> lines_and_counts) {
    std::vector<std::string> texts;
    for (auto [line, count] : lines_and_counts)
        for (int k = 0; k < count; ++k)
            texts.push_back(subscript_dialog(line));
    return texts;
}

// What a bad entry could have damaged.
struct game_state {
    tables t;
    float board_code, ply_count;
    std::vector<float> owners;
    std::vector<std::string> texts;
    bool operator==(const game_state&) const = default;
};
game_state state_of(const noughts::game_data& d) {
    game_state s{copy_tables(d), d.board_code, d.ply_count, {}, {}};
    for (std::uint32_t k = 0; k < 11; ++k) {
        s.owners.push_back(d.cell_owners.raw(k));
        s.texts.emplace_back(console::string_bytes(d.cell_texts.raw(k)));
    }
    return s;
}

TEST(NoughtsXPrompt, NumberThatIsNotAnEmptyCellIsAskedAgain) {
    struct {
        const char* what;
        std::vector<const char*> moves;  // X and O answers before the turn under test
        std::vector<const char*> bad;
        std::vector<std::string> dialogs;
    } cases[] = {
        {"20", {}, {"20"}, dialogs({{63, 2}})},
        {"-1", {}, {"-1"}, dialogs({{63, 2}})},
        {"10", {}, {"10"}, {}},
        {"2.5", {}, {"2.5"}, {}},
        {"0.4 rounds to the unused cell 0", {}, {"0.4"}, {}},
        {"a number whose subscript wraps to 0", {}, {"4294967296"}, {}},
        {"cell taken by X", {"5", ""}, {"5"}, {}},
        {"cell taken by O", {"5", ""}, {"4"}, {}},  // O's first pick after X 5
        {"one after the other", {}, {"20", "-1", "10", "2.5"}, dialogs({{63, 4}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto play = [&](bool with_bad, screen_rows& prompt_seen, std::vector<screen_rows>& again) {
            scripted_host h;
            h.type_line("1");
            for (const char* m : c.moves)
                h.type_line(m);
            h.at_next_wait([&] { prompt_seen = h.screen(); });
            if (with_bad) {
                for (const char* b : c.bad) {
                    h.type_line(b);
                    h.at_next_wait([&] { again.push_back(h.screen()); });
                }
            }
            h.type_line("99");
            h.type("x");
            EXPECT_EQ(h.run(noughts::noughts_main), ending::parked);
            if (!with_bad)
                EXPECT_TRUE(h.boxes().empty());
            else
                EXPECT_EQ(dialog_texts(h), c.dialogs);
            return state_of(*noughts::current_data());
        };
        screen_rows reference_prompt, bad_prompt;
        std::vector<screen_rows> unused, asked_again;
        game_state reference = play(false, reference_prompt, unused);
        game_state after_bad = play(true, bad_prompt, asked_again);
        EXPECT_EQ(after_bad, reference);
        ASSERT_EQ(asked_again.size(), c.bad.size());
        for (const auto& seen : asked_again)
            EXPECT_EQ(seen, reference_prompt);
    }
}

TEST(NoughtsXPrompt, EnterAfterABadNumberPlaysTheComputersChoice) {
    scripted_host h;
    h.type_line("1");
    h.type_line("20");
    h.type_line("3");  // after the refusal a new cell is played as typed
    screen_rows o_prompt;
    h.at_next_wait([&] { o_prompt = h.screen(); });
    h.run(noughts::noughts_main);
    screen_rows expected = screen_of({{9, "xog koMn? "}});
    put_board(expected, 1, "  X      ");
    EXPECT_EQ(o_prompt, expected);

    scripted_host h2;
    h2.type_line("1");
    h2.type_line("2.5");
    h2.type_line("");
    h2.at_next_wait([&] { o_prompt = h2.screen(); });
    h2.run(noughts::noughts_main);
    put_board(expected, 1, "X        ");  // the first pick of a run is cell 1
    EXPECT_EQ(o_prompt, expected);
}

TEST(NoughtsXPrompt, NoInTheFirstDialogStopsBeforeTheSecondMark) {
    scripted_host h;
    h.type_line("1");
    h.type_line("20");
    h.answer_next_box(console::box_answer::no);
    EXPECT_EQ(h.run(noughts::noughts_main), ending::parked);
    EXPECT_EQ(h.exit_code(), 0);
    EXPECT_EQ(dialog_texts(h), dialogs({{63, 1}}));
    EXPECT_EQ(h.row(25), padded(""));  // no end screen
    EXPECT_EQ(noughts::current_data()->ply_count, 0);
}

// A position that no board produces, put into the data at a poll, makes each statement that
// reads or writes a table there fail once.
class NoughtsErrorLines : public NoughtsRun {};

TEST_F(NoughtsErrorLines, PicksAtABadCodeShowTheirLines) {
    // Training: X's pick at the bad code, then O's at the bad code plus X's cell; No stops.
    {
        scripted_host h;
        h.type_line("0");
        h.at_poll(first_game_poll + 3, [] { noughts::current_data()->board_code = 30000; });
        for (int k = 0; k < 6; ++k)
            h.answer_next_box(console::box_answer::yes);
        h.answer_next_box(console::box_answer::no);
        EXPECT_EQ(h.run(noughts::noughts_main), ending::parked);
        EXPECT_EQ(h.exit_code(), 0);
        auto texts = dialog_texts(h);
        texts.resize(6);
        EXPECT_EQ(texts, dialogs({{44, 1}, {58, 2}, {88, 1}, {103, 2}}));
    }
    // Play mode: O's pick also tests and reads winning_moves.
    {
        scripted_host h;
        h.type_line("1");
        h.type_line("");
        h.at_next_wait([] { noughts::current_data()->board_code = 30000; });
        h.type_line("");
        for (int k = 0; k < 5; ++k)
            h.answer_next_box(console::box_answer::yes);
        h.answer_next_box(console::box_answer::no);
        EXPECT_EQ(h.run(noughts::noughts_main), ending::parked);
        auto texts = dialog_texts(h);
        texts.resize(5);
        EXPECT_EQ(texts, dialogs({{88, 1}, {102, 2}, {103, 2}}));
    }
}

TEST_F(NoughtsErrorLines, LearningAtABadPositionShowsItsLines) {
    struct {
        const char* what;
        int game;        // of a training run: 1 X wins, 3 O wins, 17 the first draw
        float at_plies;  // corrupted at the first poll that sees this many plies
        int ply;         // whose position is made bad
        bool abandon;    // the play key at that poll
        std::vector<std::string> expected;
    } cases[] = {
        {"X win, giving back X", 1, 4, 1, false, dialogs({{143, 3}})},
        {"X win, walk over O", 1, 4, 2, false, dialogs({{161, 3}, {162, 3}})},
        {"O win, walk over X", 3, 6, 1, false, dialogs({{188, 3}, {189, 3}})},
        {"O win, giving back O", 3, 6, 2, false, dialogs({{209, 3}})},
        {"draw, walk over X", 17, 8, 1, false, dialogs({{224, 3}, {225, 3}})},
        {"draw, giving back O", 17, 8, 2, false, dialogs({{229, 3}})},
        {"abandon, X plies", 1, 2, 1, true, dialogs({{268, 3}})},
        {"abandon, O plies", 1, 2, 2, true, dialogs({{272, 3}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scripted_host h;
        h.type_line("0");
        int finished = 0;
        bool corrupted = false;
        noughts_testing::watch_games(h, [&](int game, const game_snapshot&) {
            finished = game;
            if (corrupted)
                h.stop_run();
        });
        h.every_poll([&] {
            auto& d = *noughts::current_data();
            bool mid_game = d.ply_positions.raw(1) != noughts::no_position;
            if (h.polls() > build_polls && !corrupted && mid_game && finished + 1 == c.game &&
                d.ply_count == c.at_plies) {
                d.ply_positions.store(c.ply, 30000);
                if (c.abandon)
                    key_now('i');
                corrupted = true;
            }
        });
        EXPECT_EQ(h.run(noughts::noughts_main), ending::stopped);
        EXPECT_EQ(dialog_texts(h), c.expected);
    }
}

TEST_F(NoughtsErrorLines, OWinAtABadPositionShowsTheRecordLine) {
    // Play mode, O steered to 2, 6 and 3 against X 5, 4, 7, 8; at O's last prompt the code turns
    // bad, and the replay read from code 0 (after Yes) gives O its winning cell 1.
    host.type_line("1");
    host.at_poll(first_game_poll, [&] {
        for (auto [code, cell] : {std::pair{81, 2}, {4698, 6}, {4761, 3}})
            data().winning_moves.store(code, cell);
    });
    for (const char* move : {"5", "", "4", "", "7", "", "8"})
        host.type_line(move);
    host.at_next_wait([&] {
        data().board_code = 30000;
        data().winning_moves.store(0, 1);
    });
    host.type_line("");
    EXPECT_EQ(run(), ending::script_exhausted);  // at the result pause
    EXPECT_EQ(dialog_texts(host), dialogs({{88, 1}, {102, 2}, {103, 2}, {182, 1}, {209, 3}}));
    EXPECT_EQ(data().o_wins, 1);
}

}  // namespace
}  // namespace noughts_testing
