#pragma once

#include <cstdint>

namespace console {

// One pass of the housekeeping thread: its sleeps, then a frame pass on every second pass (the
// first included) and the lock-key watch on the others. On a stop request it runs the stop
// sequence instead.
void housekeeping_pass(std::uint32_t pass_number);
[[noreturn]] void stop_sequence();

// The thread functions: the housekeeping passes, and the event timer, which only waits for the
// stop sequence (the games register no timed events).
[[noreturn]] void housekeeping_thread();
void event_timer_thread();

}  // namespace console
