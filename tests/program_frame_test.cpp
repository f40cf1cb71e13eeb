/*
 * Runs small game routines through the program frame and checks how they stop, pause, report
 * errors and end. Most tests use scripted_host, which plays queued keys and actions at numbered
 * polls or waits on a virtual clock and reports how the run ended. The housekeeping tests call
 * single passes on a host that records the sleeps, and the last group starts the real threads.
 * Flags, screen page, return stack and arena are shared by the whole runtime, so a host is set up
 * before they are used. A request to stop or pause takes hold at a statement check or inside a
 * wait, which is why the routines call statement_check after each statement.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/input/keyboard.hpp"
#include "console/render/frame_builder.hpp"
#include "console/runtime/end_program.hpp"
#include "console/runtime/flags.hpp"
#include "console/runtime/housekeeping.hpp"
#include "console/runtime/program.hpp"
#include "console/runtime/program_arena.hpp"
#include "console/runtime/real_host.hpp"
#include "console/runtime/return_stack.hpp"
#include "console/runtime/statement.hpp"
#include "console/screen/text_screen.hpp"
#include "console/testing/screen_rows.hpp"
#include "console/testing/scripted_host.hpp"
#include "frame_routines.hpp"

namespace {

using console::testing::padded;
using console::testing::scripted_host;
using ending = scripted_host::ending;
using namespace frame_routines;

// The characters go straight into the keyboard code, ahead of anything a host has queued, so they
// are there at once even if no wait is reached.
void type_into_ring(std::string_view keys) {
    for (char c : keys) {
        console::character_event(c, true);
        console::character_event(c, false);
    }
}

const char* const end_line = "Press any key to continue";

// A prompt on row 5, then a line that must not be printed when the prompt is cut short.
float prompt_value = -1;
void prompt_then_print() {
    print_at(5, "How many? ");
    console::statement_check(1);
    console::read_number(prompt_value);
    // When a stop cuts the prompt short, read_number returns and this check keeps the routine from
    // reaching the print on row 6.
    console::statement_check(2);
    print_at(6, "after the prompt");
    console::statement_check(3);
}

[[noreturn]] void end_at_once() {
    console::end_program();
}

// Line 23 fails with error 9; line 24 prints when the game goes on.
void error_in_line_23() {
    console::raise_error(9);
    // raise_error just leaves the error pending. The check shows the dialog and takes the line
    // number from its argument, so the number must belong to the statement that failed.
    console::statement_check(23);
    print_at(1, "line 24");
    console::statement_check(24);
}

// The keys go down in the given order and up in reverse, so a modifier listed first is held for
// the whole chord: Alt down, F4 down, F4 up, Alt up.
void press_together(std::vector<int> codes) {
    for (int code : codes)
        console::key_down(code);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        console::key_up(*it);
}

// ---- stop paths -------------------------------------------------------------------------------

struct stop_case {
    const char* name;
    console::game_routine routine;
    // Called before the routine starts, so it queues keys, box answers and actions for a later
    // poll or wait.
    std::function<void(scripted_host&)> script;
    // True for the routines that reach the end statement; the other stops must leave row 25
    // without its line.
    bool end_line_shown;
};

TEST(ProgramFrameStop, EveryStopPathEndsWithExitCodeZero) {
    const stop_case cases[] = {
        {"end statement, then a key", end_at_once, [](scripted_host& h) { h.type("x"); }, true},
        {"No in the error dialog", error_in_line_23,
         [](scripted_host& h) { h.answer_next_box(console::box_answer::no); }, false},
        {"close button between statements", polling_loop,
         [](scripted_host& h) { h.at_poll(5, console::close_hook); }, false},
        {"Alt+F4 between statements", polling_loop,
         [](scripted_host& h) {
             h.at_poll(5, [] { press_together({console::key::left_alt, console::key::f(4)}); });
         },
         false},
        {"Ctrl+Break between statements", polling_loop,
         [](scripted_host& h) { h.at_poll(5, [] { press_together({console::key::brk}); }); },
         false},
        {"close button at a prompt", prompt_then_print,
         [](scripted_host& h) { h.at_next_wait(console::close_hook); }, false},
        {"Ctrl+Break at a prompt", prompt_then_print,
         [](scripted_host& h) { h.press(console::key::brk); }, false},
        {"Alt+F4 at a prompt", prompt_then_print,
         [](scripted_host& h) {
             // press_chord queues the chord for the prompt's wait, while the cases between
             // statements send their keys from inside a poll. This case takes the right Alt and
             // that one the left, so both are covered.
             h.press_chord({console::key::right_alt, console::key::f(4)});
         },
         false},
        {"close button in the end wait", end_at_once,
         [](scripted_host& h) { h.at_next_wait(console::close_hook); }, true},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.name);
        scripted_host host;
        c.script(host);
        EXPECT_EQ(host.run(c.routine), ending::parked);
        EXPECT_EQ(host.exit_code(), 0);
        EXPECT_EQ(console::flags().threads_finished.load(), console::shared_flags::all_finished);
        // Compares two booleans, so the case fails both when the end line is missing and when it
        // appears where it should not.
        EXPECT_EQ(host.row(25) == padded(end_line), c.end_line_shown);
        EXPECT_EQ(host.row(6), padded(""));
    }
}

TEST(ProgramFrameStop, StopAtAPromptEndsItWithoutANewLine) {
    scripted_host host;
    host.type("7");
    host.at_next_wait(console::close_hook);
    ASSERT_EQ(host.run(prompt_then_print), ending::parked);
    EXPECT_EQ(host.exit_code(), 0);
    EXPECT_EQ(host.row(5), padded("How many? 7"));
    // A new line would have moved the cursor to row 6. The prompt fills columns 1 to 10 and the 7
    // stands in column 11, which leaves the cursor at 12.
    EXPECT_EQ(console::display_page().cursor_row.load(), 5);
    EXPECT_EQ(console::display_page().cursor_column.load(), 12);
}

// ---- pause ------------------------------------------------------------------------------------

TEST(ProgramFramePause, FreezesAtTheNextCheckAndTheNextKeyEndsItUnseen) {
    // keys_read is a global that outlives a run, so keys from an earlier test would spoil the
    // check that it is empty.
    keys_read.clear();
    scripted_host host;
    host.at_poll(3, [] { press_together({console::key::pause}); });
    std::uint64_t polls_while_paused = 0;
    // The pause loop counts as a wait, so this action runs while the routine is frozen and before
    // the x that is queued after it.
    host.at_next_wait([&] { polls_while_paused = host.polls(); });
    host.type("x");
    // Reaching poll 10 shows that the loop went on after the pause.
    host.at_poll(10, [&] { host.stop_run(); });
    ASSERT_EQ(host.run(polling_loop), ending::stopped);
    EXPECT_EQ(polls_while_paused, 3u);  // frozen at the check right after poll 3
    EXPECT_EQ(host.virtual_ms(), 20u);  // two 10 ms sleeps: the action's, then the key's
    EXPECT_TRUE(keys_read.empty());
    EXPECT_EQ(console::flags().pause_flag.load() & 1, 0u);
}

TEST(ProgramFramePause, CtrlBreakWhilePausedStopsWithoutEndingThePause) {
    keys_read.clear();
    scripted_host host;
    host.at_poll(3, [] { press_together({console::key::pause}); });
    host.press(console::key::brk);
    ASSERT_EQ(host.run(polling_loop), ending::parked);
    EXPECT_EQ(host.exit_code(), 0);
    // Bit 0 stands for an active pause. It is still set because the stop took the thread out of
    // the loop, not a key that ended the pause.
    EXPECT_EQ(console::flags().pause_flag.load() & 1, 1u);
    EXPECT_EQ(host.polls(), 3u);
}

// ---- end statement ----------------------------------------------------------------------------

// Keys typed before the end statement: one is read by the game, the rest wait in the ring.
[[noreturn]] void end_after_typeahead() {
    console::inkey();
    console::statement_check(1);
    console::end_program();
}

TEST(ProgramFrameEnd, OnlyAKeyTypedAfterTheEndStatementEndsItsWait) {
    struct case_ {
        const char* name;
        std::function<void(scripted_host&)> keys_after;
        ending expected;
    };
    const case_ cases[] = {
        {"nothing", [](scripted_host&) {}, ending::script_exhausted},
        {"a letter", [](scripted_host& h) { h.type("z"); }, ending::parked},
        {"an arrow", [](scripted_host& h) { h.press(console::key::up); }, ending::parked},
        {"Shift alone", [](scripted_host& h) { h.press(console::key::left_shift); },
         ending::script_exhausted},
        {"Caps Lock alone", [](scripted_host& h) { h.press(console::key::caps_lock); },
         ending::script_exhausted},
        {"the pause key", [](scripted_host& h) { h.press(console::key::pause); },
         ending::script_exhausted},
        {"a letter that ends a pause",
         [](scripted_host& h) {
             // The first key after a pause is used up in ending it, so the z does not end the
             // program. In the next case the y is left over to do that.
             h.press(console::key::pause);
             h.type("z");
         },
         ending::script_exhausted},
        {"the pause, then two letters",
         [](scripted_host& h) {
             h.press(console::key::pause);
             h.type("zy");
         },
         ending::parked},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        scripted_host host;
        // Poll 1 is the routine's inkey, which takes the a and leaves b and c in the ring. If the
        // end statement did not discard them, the case without further keys would end too.
        host.at_poll(1, [] { type_into_ring("abc"); });
        c.keys_after(host);
        EXPECT_EQ(host.run(end_after_typeahead), c.expected);
        EXPECT_EQ(host.row(25), padded(end_line));
        // -1 means that the process was never asked to exit: the run ended because the script had
        // nothing left while the program still waited.
        EXPECT_EQ(host.exit_code(), c.expected == ending::parked ? 0 : -1);
    }
}

[[noreturn]] void print_on_rows_3_24_25_then_end() {
    print_at(3, "kept on row 3");
    print_at(24, "kept on row 24");
    // A full row shows that the end line replaces all of row 25; anything it did not overwrite
    // would remain as # after column 25. It also shows that filling the last row does not scroll
    // rows 3 and 24.
    print_at(25, std::string(80, '#'));
    console::end_program();
}

TEST(ProgramFrameEnd, RowTwentyFiveIsLostToTheEndLine) {
    scripted_host host;
    host.type("k");
    ASSERT_EQ(host.run(print_on_rows_3_24_25_then_end), ending::parked);
    EXPECT_EQ(host.row(3), padded("kept on row 3"));
    EXPECT_EQ(host.row(24), padded("kept on row 24"));
    EXPECT_EQ(host.row(25), padded(end_line));
    const console::text_screen& page = console::display_page();
    EXPECT_EQ(page.cursor_row.load(), 25);
    // The end line is 25 characters long, so the cursor rests one column after it.
    EXPECT_EQ(page.cursor_column.load(), 26);
    EXPECT_EQ(page.cursor_visible.load(), 0);
    for (int column = 1; column <= console::screen_width; ++column)
        ASSERT_EQ(page.attr_at(25, column), 7) << "column " << column;
}

TEST(ProgramFrameEnd, CloseDuringTheEndWaitExitsWithinOneWaitStep) {
    scripted_host host;
    std::uint64_t closed_at = 0;
    // The routine itself polls nothing, so the fourth poll falls in the end wait.
    host.at_poll(4, [&] {
        closed_at = host.virtual_ms();
        console::close_hook();
    });
    ASSERT_EQ(host.run(end_at_once), ending::parked);
    EXPECT_EQ(host.exit_code(), 0);
    // Still 0 if the action never ran, in which case the limit below would not measure the delay
    // after the close.
    EXPECT_GT(closed_at, 0u);
    EXPECT_LE(host.virtual_ms() - closed_at, 100u + 16u);
}

// ---- statement check and the error dialog -----------------------------------------------------

TEST(StatementCheck, ErrorDialogNamesTheStatementsLine) {
    for (auto answer : {console::box_answer::yes, console::box_answer::no}) {
        bool yes = answer == console::box_answer::yes;
        SCOPED_TRACE(yes ? "Yes" : "No");
        scripted_host host;
        host.answer_next_box(answer);
        EXPECT_EQ(host.run(error_in_line_23), yes ? ending::returned : ending::parked);
        ASSERT_EQ(host.boxes().size(), 1u);
        EXPECT_EQ(host.boxes()[0].caption, "Unhandled Error #9");
        EXPECT_EQ(host.boxes()[0].text,
                  "Line: 23 (in main module)\nSubscript out of range\nContinue?");
        EXPECT_EQ(host.boxes()[0].buttons, console::box_buttons::yes_no);
        EXPECT_EQ(host.row(1), padded(yes ? "line 24" : ""));
        EXPECT_EQ(host.row(25), padded(""));
        EXPECT_EQ(console::pending_error(), yes ? 0u : 9u);
        EXPECT_EQ(host.exit_code(), yes ? -1 : 0);
    }
}

void temporaries_in_a_statement() {
    // The results are dropped on purpose: with nobody to take them over, the statement check has
    // to release them.
    console::string_concat(console::inkey(), console::chr(65));
    console::chr(66);
    console::statement_check(1);
}

TEST(StatementCheck, ReleasesTheStatementsTemporaries) {
    scripted_host host;
    ASSERT_EQ(host.run(temporaries_in_a_statement), ending::returned);
    EXPECT_EQ(console::temp_string_mark(), 0u);
}

// ---- sub-routine return stack -----------------------------------------------------------------

std::size_t room_at_deepest_call = 0;
void nested_calls(std::uint32_t depth) {
    if (depth == 0) {
        room_at_deepest_call = console::return_stack().room();
        return;
    }
    // The object holds its return point for as long as it lives, so all calls are outstanding
    // together at the deepest level and are given back as the recursion unwinds. The points run
    // from 1 to 7.
    console::gosub call(depth % 7 + 1);
    nested_calls(depth - 1);
}

void calls_16384_deep_then_prints() {
    nested_calls(16384);
    console::statement_check(1);
    print_at(1, "went on");
    console::statement_check(2);
}

TEST(ReturnStack, The16384thOutstandingCallDoublesTheRoomAndTheRoutineGoesOn) {
    scripted_host host;
    EXPECT_EQ(console::return_stack().room(), 16384u);
    ASSERT_EQ(host.run(calls_16384_deep_then_prints), ending::returned);
    // The stack grows as soon as the last free place is taken, not when one more call arrives:
    // 16384 outstanding calls already have room for 32768.
    EXPECT_EQ(room_at_deepest_call, 32768u);
    EXPECT_EQ(console::return_stack().count(), 0u);
    EXPECT_EQ(host.row(1), padded("went on"));
    EXPECT_TRUE(host.boxes().empty());
}

TEST(ReturnStack, ReturnsThePointsInReverseOrderAcrossGrowth) {
    scripted_host host;
    console::gosub_return_stack& stack = console::return_stack();
    // Enough to grow twice, at the 16384th and the 32768th push, with five entries after that. The
    // room therefore ends at 65536.
    const std::uint32_t calls = 16384 * 2 + 5;
    for (std::uint32_t i = 0; i < calls; ++i)
        stack.push(i % 1000 + 1);
    EXPECT_EQ(stack.room(), 65536u);
    // The test comes before the decrement, so the unsigned counter runs from calls - 1 down to 0
    // without wrapping inside the loop.
    for (std::uint32_t i = calls; i-- > 0;)
        ASSERT_EQ(stack.pop(), i % 1000 + 1) << "entry " << i;
    EXPECT_EQ(stack.count(), 0u);
}

// ---- program arena ----------------------------------------------------------------------------

TEST(ProgramArena, RoundsToEightAndGivesZeroedMemory) {
    scripted_host host;
    auto* a = static_cast<std::byte*>(console::static_alloc(1));
    auto* b = static_cast<std::byte*>(console::static_alloc(13));
    auto* c = static_cast<std::byte*>(console::static_alloc(8));
    // The distances are the rounded sizes: 1 byte takes 8 and 13 bytes take 16.
    EXPECT_EQ(b - a, 8);
    EXPECT_EQ(c - b, 16);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 8, 0u);
    for (int i = 0; i < 24; ++i)
        ASSERT_EQ(a[i], std::byte{0});
}

TEST(ProgramArena, ARequestBeyondTheBlockTakesANewOneAndKeepsTheOldData) {
    scripted_host host;
    auto& first = console::static_new<std::uint64_t>();
    first = 0x1234;
    // Uses up nearly all of the first block, so the next request cannot fit into what is left.
    void* rest = console::static_alloc(console::first_arena_block - 16);
    ASSERT_NE(rest, nullptr);
    auto* big = static_cast<std::byte*>(console::static_alloc(3 * console::first_arena_block));
    ASSERT_NE(big, nullptr);
    big[3 * console::first_arena_block - 1] = std::byte{1};  // the whole request is usable
    // References handed out by the arena must outlive its growth, so the old block may be neither
    // moved nor freed when a new one is taken.
    EXPECT_EQ(first, 0x1234u);
    EXPECT_TRUE(host.boxes().empty());
}

void allocate_beyond_any_heap() {
    // Its new block would be larger than any size: refused before the heap is asked.
    console::static_alloc(std::numeric_limits<std::size_t>::max() - 64);
}

TEST(ProgramArena, AnArenaThatCannotGrowIsACriticalError) {
    scripted_host host;
    // A critical error ends the run as exited, not parked, and its box has just an OK button:
    // unlike the statement dialog it offers no way to go on.
    ASSERT_EQ(host.run(allocate_beyond_any_heap), ending::exited);
    EXPECT_EQ(host.exit_code(), 0);
    ASSERT_EQ(host.boxes().size(), 1u);
    EXPECT_EQ(host.boxes()[0].caption, "Critical Error #4");
    EXPECT_EQ(host.boxes()[0].text, "Out of memory");
    EXPECT_EQ(host.boxes()[0].buttons, console::box_buttons::ok);
}

// ---- housekeeping pass and stop sequence ------------------------------------------------------

// Records the sleeps of a pass; "parks" the program thread after a given number of sleeps.
struct thrown_exit {
    int code;
};
class recording_host final : public console::host {
  public:
    std::vector<std::uint32_t> sleeps;
    // The default of -1 matches no count, so the program thread then never appears to finish.
    int sleeps_until_parked = -1;
    int lock_key_reads = 0;

    void sleep_ms(std::uint32_t ms) override {
        sleeps.push_back(ms);
        // Sets the flag in the middle of a sleep, as another thread would. That lets a stop
        // sequence waiting for it finish right after this sleep.
        if (static_cast<int>(sleeps.size()) == sleeps_until_parked)
            console::flags().threads_finished.store(console::shared_flags::all_finished);
    }
    void yield() override {}
    console::box_answer message_box(std::string_view, std::string_view,
                                    console::box_buttons) override {
        return console::box_answer::ok;
    }
    console::lock_state lock_keys() override {
        ++lock_key_reads;  // once a lock-key watch
        return {};
    }
    [[noreturn]] void exit_process(int code) override { throw thrown_exit{code}; }
    [[noreturn]] void park_program_thread() override { throw thrown_exit{-1}; }
};

// Frame passes, as the blink counter counts them.
std::uint32_t frame_passes() {
    return console::frames().blink_counter.load();
}

class HousekeepingPass : public ::testing::Test {
  protected:
    void SetUp() override {
        console::set_host(host_);
        console::reset_runtime();
    }
    void TearDown() override {
        // The previous host goes back before host_ is destroyed with the fixture, as the runtime
        // would otherwise keep referring to a dead object.
        console::set_host(previous_);
        console::reset_runtime();
    }
    // Read while the fixture is being built, before SetUp installs host_; any later it would name
    // host_ itself.
    console::host& previous_ = console::current_host();
    recording_host host_;
};

TEST_F(HousekeepingPass, AlternatesTheFramePassAndTheLockKeys) {
    for (std::uint32_t pass = 0; pass < 4; ++pass)
        console::housekeeping_pass(pass);
    EXPECT_EQ(frame_passes(), 2u);
    EXPECT_EQ(host_.lock_key_reads, 2);
    // Both sleeps, 15 and 1 ms, belong to every pass, whichever of the two jobs it does.
    EXPECT_EQ(host_.sleeps, (std::vector<std::uint32_t>{15, 1, 15, 1, 15, 1, 15, 1}));
}

TEST_F(HousekeepingPass, AStopRequestRunsTheStopSequenceUntilBothThreadsFinished) {
    struct case_ {
        const char* name;
        // A reference, since an atomic cannot be copied and the test has to set the runtime's own
        // flag.
        std::atomic<std::uint32_t>& flag;
        std::vector<std::uint32_t> sleeps;  // before the stop sequence, then its 16 ms steps
    };
    console::shared_flags& f = console::flags();
    const case_ cases[] = {
        {"close button: at the start of the pass", f.close_requested, {16, 16, 16}},
        {"stop request: after the pass's sleeps", f.stop_requested, {15, 1, 16, 16, 16}},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before leaves stop_now and threads_finished set, which would change how this
        // one runs.
        f.reset();
        host_.sleeps.clear();
        // The threads count as finished during the last expected sleep. A sequence that slept more
        // or less often would not match the list.
        host_.sleeps_until_parked = static_cast<int>(c.sleeps.size());
        c.flag.store(1);
        try {
            console::housekeeping_pass(0);
            ADD_FAILURE() << "the stop sequence returned";
        } catch (const thrown_exit& e) {
            EXPECT_EQ(e.code, 0);
        }
        EXPECT_EQ(host_.sleeps, c.sleeps);
        EXPECT_EQ(f.stop_now.load(), 1u);
        EXPECT_EQ(f.event_flag.load(), 1u);
        // Even the request noticed after the sleeps comes before the pass's own job: neither a
        // frame nor a lock-key read is made.
        EXPECT_EQ(frame_passes(), 0u);
        EXPECT_EQ(host_.lock_key_reads, 0);
    }
}

// ---- real threads -----------------------------------------------------------------------------

// The real host, except that the process does not end: the exit code is recorded and the
// housekeeping thread stays parked. It lives on, since parked threads keep their host.
class exit_recording_host : public console::real_host {
  public:
    [[noreturn]] void exit_process(int code) override {
        {
            // The lock ends with this block. Held during the endless loop below, it would keep
            // wait_for_exit from ever getting the mutex back.
            std::lock_guard lock(mutex_);
            code_ = code;
        }
        exited_.notify_all();
        for (;;)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Answers at once, so an unexpected error cannot hold up the test with a real box.
    console::box_answer message_box(std::string_view, std::string_view,
                                    console::box_buttons) override {
        return console::box_answer::yes;
    }
    // The exit code, or -1 when the process has not ended within the timeout.
    int wait_for_exit(std::chrono::seconds timeout) {
        std::unique_lock lock(mutex_);
        // The condition is checked before waiting, so an exit that came before this call is not
        // missed.
        exited_.wait_for(lock, timeout, [&] { return code_ != -1; });
        return code_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable exited_;
    int code_ = -1;
};

template <class Host = exit_recording_host>
Host& start_with_real_threads(console::game_routine routine) {
    auto* host = new Host;  // kept for the parked threads
    // The host has to be in place before start_program, since the new threads work through it from
    // their first step.
    console::set_host(*host);
    console::start_program(routine);
    return *host;
}

// Waits for a state of the screen, as a person would look at it; false after the timeout.
template <class Condition>
bool eventually(Condition condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tried before the deadline is looked at, so a state already reached succeeds
    // without any sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

[[noreturn]] void greet_then_end() {
    print_at(1, "hello");
    console::statement_check(1);
    console::end_program();
}

TEST(ThreadedProgramFrame, EndStatementThenAKeyExitsWithCodeZero) {
    exit_recording_host& host = start_with_real_threads(greet_then_end);
    ASSERT_TRUE(
        eventually([] { return console::display_page().row_text(25) == padded(end_line); }));
    EXPECT_EQ(console::display_page().row_text(1), padded("hello"));
    // A key that arrives before the wait has emptied the ring is discarded: press until one
    // counts, as a person would.
    int code = -1;
    for (int attempt = 0; attempt < 100 && code == -1; ++attempt) {
        console::character_event('x', true);
        console::character_event('x', false);
        // Each try allows a second for the exit before another key is sent; the last one waits up
        // to 20 for a slow machine.
        code = host.wait_for_exit(std::chrono::seconds(attempt < 99 ? 1 : 20));
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(console::flags().threads_finished.load(), console::shared_flags::all_finished);
}

float threaded_prompt_value = -1;
void threaded_prompt() {
    print_at(2, "Your move? ");
    console::statement_check(1);
    console::read_number(threaded_prompt_value);
    console::statement_check(2);
    print_at(3, "after the prompt");
    console::statement_check(3);
}

TEST(ThreadedProgramFrame, CloseButtonAtAPromptExitsWithCodeZero) {
    exit_recording_host& host = start_with_real_threads(threaded_prompt);
    // The visible cursor tells that the prompt has begun. Closing earlier could stop the routine
    // at a statement check and leave the prompt untested.
    ASSERT_TRUE(eventually([] { return console::display_page().cursor_visible.load() == 1; }));
    console::close_hook();
    EXPECT_EQ(host.wait_for_exit(std::chrono::seconds(20)), 0);
    EXPECT_EQ(console::display_page().row_text(2), padded("Your move? "));
    EXPECT_EQ(console::display_page().row_text(3), padded(""));
    EXPECT_EQ(console::display_page().cursor_row.load(), 2);
}

TEST(ThreadedProgramFrame, CtrlBreakBetweenStatementsExitsWithCodeZero) {
    keys_read.clear();
    exit_recording_host& host = start_with_real_threads(polling_loop);
    press_together({console::key::brk});
    EXPECT_EQ(host.wait_for_exit(std::chrono::seconds(20)), 0);
    EXPECT_EQ(console::flags().threads_finished.load(), console::shared_flags::all_finished);
}

// Counts the 10 ms sleeps, which in a routine without prompts only the pause loop of the
// statement check takes: the program thread is frozen once one has begun.
class pause_counting_host final : public exit_recording_host {
  public:
    std::atomic<int> pause_sleeps{0};
    void sleep_ms(std::uint32_t ms) override {
        // Housekeeping sleeps through this host as well, from its own thread and with other
        // lengths, so the length tells the two apart and the counter is atomic.
        if (ms == 10)
            pause_sleeps.fetch_add(1);
        exit_recording_host::sleep_ms(ms);
    }
};

// Written by the program thread while the test thread reads them, hence atomic.
std::atomic<std::uint32_t> statements_run{0};
std::atomic<bool> routine_read_a_key{false};
[[noreturn]] void counting_polling_loop() {
    for (std::uint32_t line = 1;; ++line) {
        if (!console::string_bytes(console::inkey()).empty())
            routine_read_a_key.store(true);
        // Counted before the check, where a pause takes hold, so the number cannot change any more
        // once the pause loop sleeps.
        statements_run.fetch_add(1);
        console::statement_check(line);
    }
}

TEST(ThreadedProgramFrame, PauseFreezesTheRoutineAndTheKeyThatEndsItIsSwallowed) {
    statements_run.store(0);
    routine_read_a_key.store(false);
    pause_counting_host& host = start_with_real_threads<pause_counting_host>(counting_polling_loop);
    ASSERT_TRUE(eventually([] { return statements_run.load() > 0; }));
    press_together({console::key::pause});
    ASSERT_TRUE(eventually([&] { return host.pause_sleeps.load() >= 1; }));
    const std::uint32_t frozen_at = statements_run.load();
    // Two more sleeps of the pause loop give a routine that was not really frozen time to show
    // itself in the count.
    ASSERT_TRUE(eventually([&] { return host.pause_sleeps.load() >= 3; }));
    EXPECT_EQ(statements_run.load(), frozen_at);

    console::character_event('x', true);
    console::character_event('x', false);
    // A hundred further statements mean as many inkey calls, so an x left in the ring would have
    // been read by now.
    ASSERT_TRUE(eventually([&] { return statements_run.load() > frozen_at + 100; }));
    EXPECT_FALSE(routine_read_a_key.load());
    EXPECT_TRUE(console::keyboard_ring().empty());

    // The routine never returns by itself, so the test has to close the program to end its
    // threads' work.
    console::close_hook();
    EXPECT_EQ(host.wait_for_exit(std::chrono::seconds(20)), 0);
}

}  // namespace
