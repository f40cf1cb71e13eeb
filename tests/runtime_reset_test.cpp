// One reset brings back every piece of runtime state: a game run again after it shows the same
// screens, builds the same frames and shows the same boxes as its first run, however much of the
// runtime that first run left behind.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/input/input_line.hpp"
#include "console/input/keyboard.hpp"
#include "console/input/lock_watch.hpp"
#include "console/render/frame_builder.hpp"
#include "console/render/palette.hpp"
#include "console/runtime/flags.hpp"
#include "console/runtime/program.hpp"
#include "console/runtime/program_arena.hpp"
#include "console/runtime/return_stack.hpp"
#include "console/screen/text_screen.hpp"
#include "console/testing/scripted_host.hpp"
#include "console/values/console_string.hpp"
#include "console/values/numeric.hpp"
#include "noughts/noughts.hpp"
#include "sticks16/sticks16.hpp"
#include "sticks8/sticks8.hpp"

namespace {

using console::testing::scripted_host;

// What a person would see at one wait: the text and the frame built from it.
struct view {
    std::array<std::string, 25> screen;
    std::uint64_t published = 0;
    std::uint32_t cells_rendered = 0;
    std::uint64_t pixels_hash = 0;  // of the newest frame
    std::uint32_t return_depth = 0;
};

std::uint64_t newest_frame_hash() {
    const console::frame_slot* newest = nullptr;
    for (const auto& slot : console::frames().slots)
        if (slot.state.load() == console::slot_state::ready &&
            (!newest || slot.frame_number.load() > newest->frame_number.load()))
            newest = &slot;
    std::uint64_t hash = 14695981039346656037u;
    if (newest)
        for (console::pixel p : newest->pixels)
            hash = (hash ^ p) * 1099511628211u;
    return hash;
}

// A frame pass and a lock-key watch, as the housekeeping thread would run them, then the view.
view look(const scripted_host& host) {
    console::frame_pass();
    console::watch_lock_keys();
    return {host.screen(), console::frames().published.load(),
            console::program_frame_builder().cells_rendered(), newest_frame_hash(),
            console::return_stack().count()};
}

struct run_record {
    scripted_host::ending ending;
    std::uint64_t polls = 0;
    std::vector<view> views;
    std::vector<std::string> box_texts;
};

// The runtime as a run may leave it and worse: every piece changed from its fresh state.
void leave_every_piece_changed(scripted_host& host) {
    using namespace console;
    character_event('7', true);  // a key left in the ring
    character_event('7', false);
    key_down(key::pause);  // paused
    key_up(key::pause);
    raise_error(error::subscript_out_of_range);
    set_error_line(40);
    close_hook();
    flags().stop_now.store(1);
    flags().threads_finished.store(shared_flags::event_timer_ended);
    string_new(16, 1);  // a temporary never released
    return_stack().push(7);
    static_alloc(4096);
    rnd();
    static text_screen elsewhere;
    set_destination(&elsewhere);
    display_page().cursor_visible.store(1);
    active_palette()[7] = 0xFF102030;
    static float stale = 0;
    set_input_variable(&stale);
    host.set_lock_keys({.caps_lock = true, .num_lock = true});
    watch_lock_keys();
    key_down(key::left_alt);  // held: the next Enter would step the full screen
    frames().auto_display.store(false);
    frames().last_painted.store(99);
}

// Runs `routine` with the keys of `script`, looking at every wait of the script and at the wait
// where the keys ran out; the first run then changes every piece of the runtime.
run_record run(console::game_routine routine,
               const std::function<void(scripted_host&, std::function<void()>)>& script,
               bool leave_changed) {
    scripted_host host;  // the one reset
    run_record record;
    auto look_now = [&] { record.views.push_back(look(host)); };
    script(host, look_now);
    host.when_out_of_keys([&] {
        look_now();
        if (leave_changed)
            leave_every_piece_changed(host);
    });
    // A runtime left as it was may keep a game polling for ever: far more polls than any of
    // these runs takes end the run.
    host.every_poll([&host] {
        if (host.polls() > 50000000)
            host.stop_run();
    });
    record.ending = host.run(routine);
    record.polls = host.polls();
    for (const auto& box : host.boxes())
        record.box_texts.push_back(box.caption + "|" + box.text);
    return record;
}

// Each line typed at the game's next prompt, the view taken at the wait before it.
auto lines(std::vector<std::string> typed, std::function<void(scripted_host&)> first = {}) {
    return [typed, first](scripted_host& host, std::function<void()> look_now) {
        if (first)
            first(host);
        for (const std::string& line : typed) {
            host.at_next_wait(look_now);
            host.type_line(line);
        }
    };
}

TEST(RuntimeReset, AGameRunAgainAfterTheResetShowsTheSameScreensAndFrames) {
    struct game_case {
        const char* name;
        console::game_routine routine;
        std::function<void(scripted_host&, std::function<void()>)> script;
    };
    const game_case cases[] = {
        {"sticks8", sticks8::sticks8_main, lines({"", "", "2", "", "1", ""})},
        {"sticks16", sticks16::sticks16_main,
         lines({"1", "3", "2", "1", "3"},
               [](scripted_host& host) {
                   host.at_poll(4, [] {  // D: play mode
                       console::character_event('D', true);
                       console::character_event('D', false);
                   });
               })},
        {"noughts", noughts::noughts_main, lines({"1", "5", "1", "9", "3", "7"})},
    };
    for (const game_case& c : cases) {
        SCOPED_TRACE(c.name);
        run_record first = run(c.routine, c.script, true);
        run_record again = run(c.routine, c.script, false);
        ASSERT_GE(first.views.size(), 4u);
        EXPECT_EQ(first.ending, scripted_host::ending::script_exhausted);
        EXPECT_EQ(again.ending, first.ending);
        EXPECT_EQ(again.polls, first.polls);
        EXPECT_EQ(again.box_texts, first.box_texts);
        ASSERT_EQ(again.views.size(), first.views.size());
        for (std::size_t i = 0; i < first.views.size(); ++i) {
            SCOPED_TRACE("wait " + std::to_string(i + 1));
            EXPECT_EQ(again.views[i].screen, first.views[i].screen);
            EXPECT_EQ(again.views[i].published, first.views[i].published);
            EXPECT_EQ(again.views[i].cells_rendered, first.views[i].cells_rendered);
            EXPECT_EQ(again.views[i].pixels_hash, first.views[i].pixels_hash);
            EXPECT_EQ(again.views[i].return_depth, first.views[i].return_depth);
        }
    }
}

// Two pieces that a game's screens do not show once the game runs again.
TEST(RuntimeReset, TheLockWatchAndTheInputVariableStartAgain) {
    float variable = -1;
    {
        scripted_host host;
        console::watch_lock_keys();  // has seen both locks off
        console::set_input_variable(&variable);
    }
    scripted_host host;
    // A fresh watch only takes the state: Num Lock on with Ctrl held is no press, so no pause.
    host.set_lock_keys({.caps_lock = false, .num_lock = true});
    console::key_down(console::key::left_ctrl);
    console::watch_lock_keys();
    EXPECT_EQ(console::flags().pause_flag.load() & 1, 0u);
    console::key_up(console::key::left_ctrl);
    // No variable to read into: the prompt does not start.
    EXPECT_EQ(host.run([] { console::input_line(1, 1); }), scripted_host::ending::returned);
    EXPECT_EQ(variable, -1);
    EXPECT_EQ(host.virtual_ms(), 0u);
}

}  // namespace
