/*
 * Runs small console routines inside a scripted_host and checks how the run ended, how many polls
 * it took and what it left on screen, in the flags and in the box list. Keys, box answers and
 * callbacks are queued before run(), which then feeds them to the routine as it polls or waits.
 * Routines report through namespace-level vectors that outlive a host, so a test that compares one
 * clears it first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/input/keyboard.hpp"
#include "console/runtime/flags.hpp"
#include "console/runtime/program.hpp"
#include "console/runtime/statement.hpp"
#include "console/screen/text_screen.hpp"
#include "console/testing/screen_rows.hpp"
#include "console/testing/scripted_host.hpp"
#include "console/values/numeric.hpp"
#include "frame_routines.hpp"

namespace {

using console::testing::scripted_host;
using ending = scripted_host::ending;
using namespace frame_routines;

std::vector<float> numbers_read;
void read_three_numbers() {
    for (int i = 0; i < 3; ++i) {
        // Differs from the 0 that an empty line reads as, so a read that stored nothing would show
        // up as -1.
        float value = -1;
        console::read_number(value);
        console::statement_check(1);
        numbers_read.push_back(value);
    }
}

TEST(ScriptedHost, StartsEveryTestFromAFreshRuntime) {
    {
        // Destroyed at the end of this block, before the second host is built, so the expectations
        // below see only what survives from one host to the next.
        scripted_host dirty;
        console::print_statement({console::item("left over")});
        console::rnd();
        console::key_down('q');
        console::return_stack().push(3);
        console::flags().stop_requested.store(1);
        console::raise_error(9);
    }
    scripted_host host;
    EXPECT_EQ(host.row(1), console::testing::blank_row());
    EXPECT_EQ(console::display_page().cursor_visible.load(), 0);
    EXPECT_EQ(console::display_page().attr_at(1, 1), 7);
    EXPECT_EQ(console::rnd_state(), console::rnd_initial_state);
    EXPECT_TRUE(console::keyboard_ring().empty());
    EXPECT_EQ(console::return_stack().count(), 0u);
    EXPECT_EQ(console::flags().stop_requested.load(), 0u);
    EXPECT_EQ(console::pending_error(), 0u);
    EXPECT_EQ(&console::current_host(), &host);
}

TEST(ScriptedHost, RestoresTheHostBeforeIt) {
    console::host* before = &console::current_host();
    { scripted_host host; }
    EXPECT_EQ(&console::current_host(), before);
}

TEST(ScriptedHost, AnActionAtAPollRunsJustBeforeThatPoll) {
    keys_read.clear();
    scripted_host host;
    std::uint64_t seen_at = 0;
    host.at_poll(7, [&] {
        // The count already includes the poll about to run: the action set for poll 7 reads 7.
        seen_at = host.polls();
        console::character_event('k', true);
        console::character_event('k', false);
    });
    host.at_poll(9, [&] { host.stop_run(); });
    ASSERT_EQ(host.run(polling_loop), ending::stopped);
    EXPECT_EQ(seen_at, 7u);
    EXPECT_EQ(keys_read, std::vector<std::string>{"k"});
    EXPECT_EQ(host.polls(), 9u);
}

TEST(ScriptedHost, ObserversSeeEveryPoll) {
    scripted_host host;
    std::uint64_t observed = 0;
    host.every_poll([&] {
        // Equal totals show one call per poll, including the poll at which the run stops.
        if (++observed == 1000)
            host.stop_run();
    });
    ASSERT_EQ(host.run(polling_loop), ending::stopped);
    EXPECT_EQ(observed, 1000u);
    EXPECT_EQ(host.polls(), 1000u);
}

TEST(ScriptedHost, AStopRequestOfAnActionStopsTheRoutineAtItsNextCheck) {
    scripted_host host;
    host.at_poll(5, console::close_hook);
    // A close request parks the routine, while stop_run() in the tests above ends it as stopped.
    ASSERT_EQ(host.run(polling_loop), ending::parked);
    EXPECT_EQ(host.exit_code(), 0);
    EXPECT_EQ(host.polls(), 6u);  // noticed at poll 6, parked at the check after it
    EXPECT_EQ(console::flags().stop_now.load(), 1u);
}

TEST(ScriptedHost, TypedKeysReachThePromptsInOrder) {
    numbers_read.clear();
    scripted_host host;
    host.type_line("12");
    // The backspace removes the 3, so the prompt reads 4; type() needs its own carriage return,
    // unlike type_line().
    host.type("3\b4\r");
    host.type_line("");
    ASSERT_EQ(host.run(read_three_numbers), ending::returned);
    EXPECT_EQ(numbers_read, (std::vector<float>{12, 4, 0}));
    EXPECT_EQ(host.keys_left(), 0u);
}

TEST(ScriptedHost, APlayerCanAnswerEachPromptWhenTheKeysRunOut) {
    numbers_read.clear();
    scripted_host host;
    int answers = 0;
    // Types 10, 20 and 30, one line per call; the guard keeps further calls from queueing more.
    host.when_out_of_keys([&] {
        if (answers < 3)
            host.type_line(std::to_string(++answers * 10));
    });
    ASSERT_EQ(host.run(read_three_numbers), ending::returned);
    EXPECT_EQ(numbers_read, (std::vector<float>{10, 20, 30}));
}

void pause_then_poll() {
    console::key_down(console::key::pause);
    // The pause is expected to hold the routine in a wait; polling_loop() after it keeps the
    // routine from simply returning if it does not.
    console::statement_check(1);
    polling_loop();
}

TEST(ScriptedHost, AWaitWithNothingLeftToTypeEndsTheRun) {
    struct case_ {
        const char* name;
        console::game_routine routine;
    };
    const case_ cases[] = {
        {"a prompt", read_three_numbers},
        {"a pause", pause_then_poll},
        {"the end statement", [] { console::end_program(); }},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        scripted_host host;
        // An action still to come keeps a wait alive only while it polls, until the action.
        host.at_poll(1000, [] {});
        EXPECT_EQ(host.run(c.routine), ending::script_exhausted);
        // No exit code was set, whereas the parked and exited runs in this file report 0.
        EXPECT_EQ(host.exit_code(), -1);
    }
}

void three_errors() {
    for (std::uint32_t line = 10; line < 13; ++line) {
        console::raise_error(5);
        console::statement_check(line);
    }
}

TEST(ScriptedHost, AnswersBoxesFromItsQueueThenWithYes) {
    scripted_host host;
    host.answer_next_box(console::box_answer::yes);
    // Two answers for three boxes: the third falls back to yes, so the routine returns.
    host.answer_next_box(console::box_answer::yes);
    ASSERT_EQ(host.run(three_errors), ending::returned);
    ASSERT_EQ(host.boxes().size(), 3u);
    EXPECT_EQ(host.boxes()[2].text, "Line: 12 (in main module)\nIllegal function call\nContinue?");

    scripted_host second;
    second.answer_next_box(console::box_answer::yes);
    second.answer_next_box(console::box_answer::no);
    ASSERT_EQ(second.run(three_errors), ending::parked);
    EXPECT_EQ(second.boxes().size(), 2u);
    EXPECT_EQ(second.exit_code(), 0);
}

void divide_by_zero_box() {
    // No statement check follows, yet the run ends as exited and not returned: raising this error
    // is enough to end it.
    console::raise_error(11);
}

TEST(ScriptedHost, ACriticalErrorExitsTheProcess) {
    scripted_host host;
    ASSERT_EQ(host.run(divide_by_zero_box), ending::exited);
    EXPECT_EQ(host.exit_code(), 0);
    ASSERT_EQ(host.boxes().size(), 1u);
    EXPECT_EQ(host.boxes()[0].caption, "Critical Error");
}

}  // namespace
