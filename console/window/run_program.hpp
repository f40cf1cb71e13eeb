#pragma once

#include "console/runtime/program.hpp"

namespace console::window {

// The programs' main: the program's folder as the working directory, the display check, the
// real host, the program, event-timer and housekeeping threads, then the window on this thread.
// Returns 1 only when there is no display; otherwise the process ends from its threads.
int run_program(int argc, char** argv, game_routine routine);

}  // namespace console::window
