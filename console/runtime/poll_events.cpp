#include "console/runtime/poll_events.hpp"

#include "console/runtime/flags.hpp"
#include "console/runtime/host.hpp"

namespace console {

void poll_events(std::uint32_t line, std::uint32_t, const char*) {
    shared_flags& f = flags();
    // Sequentially consistent with the setters, which raise their flag before event_flag: a
    // clear that overwrites their event_flag is followed by a load that sees their flag.
    f.event_flag.store(0);
    while ((f.pause_flag.load() & 1) != 0 || f.stop_now.load() != 0) {
        if (f.stop_now.load() != 0)
            stop_program_thread();
        current_host().sleep_ms(10);
    }
    if (pending_error() != 0) {
        set_error_line(line);
        report_error();
    }
    // The games register no timed or key events: nothing else to serve.
}

}  // namespace console
