#pragma once

namespace console::window {

// Window set-up on the main thread, then freeglut's event loop for the rest of the process.
// Ends the process with exit code 1 when the display mode is not possible.
[[noreturn]] void run_window(int argc, char** argv);

// Alt+Enter: one step of the full-screen cycle (window thread, from key_down).
void full_screen_step();

}  // namespace console::window
