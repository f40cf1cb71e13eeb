#include "console/runtime/end_program.hpp"

#include <atomic>
#include <cstdint>

#include "console/input/keyboard.hpp"
#include "console/runtime/flags.hpp"
#include "console/runtime/host.hpp"
#include "console/screen/text_screen.hpp"
#include "console/values/console_string.hpp"

namespace console {

namespace {

bool stop_now_set() {
    return flags().stop_now.load(std::memory_order_acquire) != 0;
}

// One inkey poll; its temporary is released at once, since the end statement is one statement.
bool key_waiting() {
    std::uint32_t mark = temp_string_mark();
    bool got = string_length(inkey()) != 0;
    free_temp_strings(mark, 0);
    return got;
}

}  // namespace

void end_program() {
    set_destination(nullptr);
    text_screen& page = display_page();
    page.scroll_top = screen_height;
    page.scroll_bottom = screen_height;
    page.cursor_row.store(screen_height, std::memory_order_relaxed);
    page.cursor_column.store(1, std::memory_order_relaxed);
    page.pending_wrap.store(0, std::memory_order_relaxed);

    print_text(text(""), 1);
    print_text(text("Press any key to continue"), 0);

    // Keys typed before the end statement do not end its wait.
    while (key_waiting()) {
    }
    for (;;) {
        if (stop_now_set())
            stop_program_thread();
        if (key_waiting())
            break;
        current_host().sleep_ms(100);
    }
    flags().stop_requested.store(1, std::memory_order_release);
    stop_program_thread();
}

}  // namespace console
