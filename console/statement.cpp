#include "console/statement.hpp"

#include "console/input_line.hpp"
#include "console/poll_events.hpp"

namespace console {

void statement_check(std::uint32_t line) {
    // Temporaries never outlive their statement, so the statement's mark is always 0 here.
    free_temp_strings(0, 0);
    if (flags().event_flag.load(std::memory_order_acquire) != 0)
        poll_events(line, 0, nullptr);
}

void read_number(float& variable) {
    set_input_variable(&variable);
    input_line(1, 1);
    if (flags().stop_now.load(std::memory_order_acquire) != 0)
        stop_program_thread();
}

}  // namespace console
