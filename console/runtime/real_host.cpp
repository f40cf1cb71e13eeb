#include "console/runtime/real_host.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace console {

void real_host::sleep_ms(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void real_host::yield() {
    // A zero-length sleep would be a sleep of about 90 us here, not a yield.
    std::this_thread::yield();
}

box_answer real_host::message_box(std::string_view caption, std::string_view text,
                                  box_buttons buttons) {
    std::fprintf(stderr, "%.*s\n%.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
    return buttons == box_buttons::ok ? box_answer::ok : box_answer::no;
}

lock_state real_host::lock_keys() {
    return {};
}

void real_host::exit_process(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

void real_host::park_program_thread() {
    // Before and after stop_now alike: the stop sequence ends the process around this thread.
    // Only this object's own sleep: the host in force may be replaced meanwhile (tests).
    for (;;)
        real_host::sleep_ms(16);
}

}  // namespace console
