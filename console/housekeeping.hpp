#pragma once

#include <cstdint>

namespace console {

// Hooks the housekeeping thread calls: a frame pass every second pass, the lock keys on the
// others. Set by the window layer before start_program.
struct housekeeping_hooks {
    void (*frame_pass)() = nullptr;
    void (*watch_lock_keys)() = nullptr;
};
void set_housekeeping_hooks(housekeeping_hooks hooks);

// One pass of the housekeeping thread, and the stop sequence it runs on a stop request.
void housekeeping_pass(std::uint32_t pass_number);
[[noreturn]] void stop_sequence();

// The thread functions: the housekeeping passes, and the event timer, which only waits for the
// stop sequence (the games register no timed events).
[[noreturn]] void housekeeping_thread();
void event_timer_thread();

}  // namespace console
