#pragma once

#include "console/runtime/host.hpp"

namespace console {

// The host of the real program: real threads, sleeps and process exit. Message boxes, the lock
// keys and the full-screen step are the window layer's, which subclasses this host; the base
// shows a box as its caption and text on stderr and answers OK (or No, so an error without a
// window stops the program), reports no lock key on and has no full screen to step.
class real_host : public host {
  public:
    void sleep_ms(std::uint32_t ms) override;
    void yield() override;
    box_answer message_box(std::string_view caption, std::string_view text,
                           box_buttons buttons) override;
    lock_state lock_keys() override;
    // Flushes the standard streams and ends the process at once, without running static
    // destructors under the threads that still run.
    [[noreturn]] void exit_process(int code) override;
    // Sleeps in 16 ms steps until the process ends.
    [[noreturn]] void park_program_thread() override;
};

}  // namespace console
