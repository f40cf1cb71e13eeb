#pragma once

#include <atomic>
#include <cstdint>

namespace console {

// The run-time errors the console raises. raise_error takes any number (one of 0 or less becomes
// illegal_function_call), so these stay plain ints.
namespace error {
enum number : int {
    // Reach the run-time error dialog.
    illegal_function_call = 5,
    subscript_out_of_range = 9,
    // Critical: a box, then the process ends.
    division_by_zero = 11,
    out_of_stack_space = 256,
    out_of_memory = 257,  // "Critical Error #1"
    // Out of memory in one of the console's own allocations: "Critical Error #2" to "#18".
    first_numbered_out_of_memory = 502,
    arena_out_of_memory = 504,            // static_alloc
    prompt_snapshot_out_of_memory = 516,  // input_line: the screen as before the prompt
    prompt_screen_out_of_memory = 517,    // input_line: the screen being typed on
    last_numbered_out_of_memory = 518,
};
}  // namespace error

// The flags through which the runtime's threads signal each other. Each is written by the
// threads named above it; no lock guards them.
struct shared_flags {
    // raise_error, the pause key, the stop sequence; cleared by poll_events.
    std::atomic<std::uint32_t> event_flag{0};
    // raise_error; cleared by report_error (Yes).
    std::atomic<std::uint32_t> pending_error{0};
    // Bit 0: paused; key_down only.
    std::atomic<std::uint32_t> pause_flag{0};
    // end_program, report_error (No), Ctrl+Break, Alt+F4.
    std::atomic<std::uint32_t> stop_requested{0};
    // Bit 0: the close button (window thread).
    std::atomic<std::uint32_t> close_requested{0};
    // The housekeeping thread: the stop sequence has begun.
    std::atomic<std::uint32_t> stop_now{0};
    // program_thread_parked (stop_program_thread), event_timer_ended (the event timer).
    std::atomic<std::uint32_t> threads_finished{0};
    static constexpr std::uint32_t program_thread_parked = 1;
    static constexpr std::uint32_t event_timer_ended = 2;
    static constexpr std::uint32_t all_finished = program_thread_parked | event_timer_ended;

    void reset();
};

shared_flags& flags();

// The window's close button: sets the lowest bit of close_requested, and the housekeeping thread
// stops the program.
void close_hook();

// The statement's pending run-time error, 0 when none.
inline std::uint32_t pending_error() {
    return flags().pending_error.load(std::memory_order_relaxed);
}

// Records a run-time error for the current statement (the first one wins), or shows the box of a
// critical error and ends the process at once.
void raise_error(int number);

// The run-time error dialog, for the error line kept by poll_events. Yes clears the error and
// returns; No stops the program.
void report_error();

// The line number of the statement whose check found the pending error.
void set_error_line(std::uint32_t line);

// Parks the program thread until the process ends. Never returns.
[[noreturn]] void stop_program_thread();

// Caption and text of a run-time error dialog and of a critical error box (exact texts).
struct error_box_text {
    char caption[64];
    char text[256];
};
bool is_critical_error(int number);
error_box_text critical_error_text(int number);
error_box_text runtime_error_text(std::uint32_t number, std::uint32_t line);

}  // namespace console
