// The lock-key watch of the housekeeping thread: lock changes reach the key handler, where
// Num Lock turned on while Ctrl is held pauses the game.
#include <gtest/gtest.h>

#include <stdexcept>

#include "console/input/keyboard.hpp"
#include "console/input/lock_watch.hpp"
#include "console/runtime/flags.hpp"
#include "console/runtime/host.hpp"
#include "console/runtime/program.hpp"

namespace {

// A host whose lock keys the test sets.
class lock_host final : public console::host {
  public:
    console::lock_state locks;

    void sleep_ms(std::uint32_t) override {}
    void yield() override {}
    console::box_answer message_box(std::string_view, std::string_view,
                                    console::box_buttons) override {
        return console::box_answer::ok;
    }
    console::lock_state lock_keys() override { return locks; }
    [[noreturn]] void exit_process(int) override { throw std::logic_error("exit"); }
    [[noreturn]] void park_program_thread() override { throw std::logic_error("park"); }
};

class LockWatch : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = &console::current_host();
        console::set_host(host);
        console::reset_runtime();
    }
    void TearDown() override {
        console::reset_runtime();
        console::set_host(*previous_);
    }
    bool paused() const { return (console::flags().pause_flag.load() & 1) != 0; }

    lock_host host;
    console::host* previous_ = nullptr;
};

TEST_F(LockWatch, NumLockTurnedOnWhileCtrlIsHeldPauses) {
    console::watch_lock_keys();
    console::key_down(console::key::left_ctrl);
    host.locks.num_lock = true;
    console::watch_lock_keys();
    EXPECT_TRUE(paused());
    EXPECT_NE(console::flags().event_flag.load(), 0u);
}

TEST_F(LockWatch, LockChangesWithoutCtrlQueueNothingAndDoNotPause) {
    console::watch_lock_keys();
    for (bool on : {true, false, true}) {
        host.locks.num_lock = on;
        host.locks.caps_lock = on;
        console::watch_lock_keys();
    }
    EXPECT_FALSE(paused());
    EXPECT_TRUE(console::keyboard_ring().empty());
}

// Num Lock already on at the first look, or turned off with Ctrl held, is no key press.
TEST_F(LockWatch, OnlyATurnOnSeenByTheWatchCounts) {
    host.locks.num_lock = true;
    console::key_down(console::key::right_ctrl);
    console::watch_lock_keys();
    EXPECT_FALSE(paused());
    host.locks.num_lock = false;
    console::watch_lock_keys();
    EXPECT_FALSE(paused());
}

}  // namespace
