/*
 * Routes the host's message boxes, lock-key reads and full-screen steps to the window layer's free
 * functions, keeping no state.
 */
#include "console/window/platform_host.hpp"

#include "console/window/message_box.hpp"
#include "console/window/window.hpp"
#include "console/window/x11_platform.hpp"

namespace console::window {

box_answer platform_host::message_box(std::string_view caption, std::string_view text,
                                      box_buttons buttons) {
    bool shown = false;
    box_answer answer = show_message_box(caption, text, buttons, shown);
    return shown ? answer : real_host::message_box(caption, text, buttons);
}

lock_state platform_host::lock_keys() {
    return read_lock_keys();
}

void platform_host::full_screen_step() {
    // The qualified name reaches the namespace's function; unqualified, this member would call
    // itself without end.
    window::full_screen_step();
}

}  // namespace console::window
