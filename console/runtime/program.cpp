/*
 * Brings the shared runtime state to its starting form, then sets detached threads going on it.
 * The resets and the lock keys come first, while none of the new threads exists to see them half
 * done.
 */
#include "console/runtime/program.hpp"

#include <thread>

#include "console/input/input_line.hpp"
#include "console/input/keyboard.hpp"
#include "console/input/lock_watch.hpp"
#include "console/render/frame_builder.hpp"
#include "console/render/palette.hpp"
#include "console/runtime/end_program.hpp"
#include "console/runtime/flags.hpp"
#include "console/runtime/host.hpp"
#include "console/runtime/housekeeping.hpp"
#include "console/runtime/program_arena.hpp"
#include "console/runtime/return_stack.hpp"
#include "console/screen/text_screen.hpp"
#include "console/values/console_string.hpp"
#include "console/values/numeric.hpp"

namespace console {

void reset_runtime() {
    flags().reset();
    // Frees the blocks of an earlier run, so references from static_new and pointers kept in
    // routine_data must not be used afterwards.
    reset_program_arena();
    // A stack that had grown also returns to initial_room entries.
    return_stack() = gosub_return_stack();
    reset_strings();
    reset_rnd();
    display_page().reset();
    set_destination(nullptr);
    active_palette() = default_palette();
    reset_keyboard();
    set_input_variable(nullptr);
    reset_lock_watch();
    frames().reset();
    program_frame_builder().reset();
}

void begin_game_routine() {
    enter_game_routine_numerics();
}

void program_thread(game_routine routine) {
    routine();
    end_program();
}

void start_program(game_routine routine) {
    reset_runtime();
    lock_state locks = current_host().lock_keys();
    if (locks.num_lock)
        key_down(key::num_lock);
    if (locks.caps_lock)
        key_down(key::caps_lock);

    // Nothing joins these threads; the stop sequence waits on threads_finished instead.
    std::thread(program_thread, routine).detach();
    std::thread(event_timer_thread).detach();
    std::thread(housekeeping_thread).detach();
}

}  // namespace console
