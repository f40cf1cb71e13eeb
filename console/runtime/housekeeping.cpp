/*
 * Alternates frame building with lock-key polling on one thread until a stop flag turns a pass
 * into the stop sequence. That sequence raises stop_now, waits until threads_finished is complete
 * and ends the process; the event timer reports its own end there.
 */
#include "console/runtime/housekeeping.hpp"

#include <atomic>
#include <cstdlib>

#include "console/input/lock_watch.hpp"
#include "console/render/frame_builder.hpp"
#include "console/runtime/flags.hpp"
#include "console/runtime/host.hpp"

namespace console {

void housekeeping_pass(std::uint32_t pass_number) {
    shared_flags& f = flags();
    if (f.close_requested.load(std::memory_order_acquire) != 0)
        stop_sequence();
    current_host().sleep_ms(15);
    current_host().sleep_ms(1);
    if (f.stop_requested.load(std::memory_order_acquire) != 0)
        stop_sequence();
    if (pass_number % 2 == 0)
        frame_pass();
    else
        watch_lock_keys();
}

void stop_sequence() {
    shared_flags& f = flags();
    f.stop_now.store(1);
    // Sends the program thread's next statement_check into poll_events. Stored after stop_now,
    // because poll_events clears this flag before it reads that one.
    f.event_flag.store(1);
    while (f.threads_finished.load(std::memory_order_acquire) != shared_flags::all_finished)
        current_host().sleep_ms(16);
    // The games open no files: nothing to close.
    current_host().exit_process(0);
    std::abort();  // not reached: exit_process does not return
}

void housekeeping_thread() {
    // Wrapping keeps the alternation: 4294967295 is odd and 0 follows.
    for (std::uint32_t pass = 0;; ++pass)
        housekeeping_pass(pass);
}

void event_timer_thread() {
    shared_flags& f = flags();
    while (f.stop_now.load(std::memory_order_acquire) == 0)
        current_host().sleep_ms(1);
    f.threads_finished.fetch_or(shared_flags::event_timer_ended, std::memory_order_acq_rel);
}

}  // namespace console
