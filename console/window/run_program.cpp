/*
 * Prepares the process in a fixed order, then gives the calling thread to the window for good.
 */
#include "console/window/run_program.hpp"

#include <X11/Xlib.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "console/window/platform_host.hpp"
#include "console/window/window.hpp"
#include "console/window/x11_platform.hpp"

namespace console::window {
namespace {

void enter_program_folder() {
    // With this error code, a failed link read or folder change throws no filesystem error and
    // leaves the working directory unchanged.
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        std::filesystem::current_path(program.parent_path(), error);
}

}  // namespace

int run_program(int argc, char** argv, game_routine routine) {
    enter_program_folder();
    // Several threads reach Xlib: the window, the message boxes and the lock-key watch.
    XInitThreads();
    if (!display_available())
        return 1;

    static platform_host host;
    set_host(host);
    start_program(routine);
    // A modifier pressed before the window exists sends it no press event.
    record_held_modifiers();
    run_window(argc, argv);
}

}  // namespace console::window
