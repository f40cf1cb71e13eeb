/*
 * Carries a run-time error from the statement that raises it to the box the user sees, and parks
 * the program thread when the program stops. raise_error ends the process for a critical number;
 * for others it leaves the number in the shared flags. report_error then shows that number with
 * the line last given to set_error_line, so the line has to be set first.
 */
#include "console/runtime/flags.hpp"

#include <cstdio>
#include <cstdlib>

#include "console/runtime/host.hpp"

namespace console {

namespace {

std::uint32_t error_line = 0;

const char* error_description(std::uint32_t number) {
    switch (number) {
        case error::illegal_function_call:
            return "Illegal function call";
        case error::subscript_out_of_range:
            return "Subscript out of range";
        default:
            // The box then has an empty line above "Continue?".
            return "";
    }
}

}  // namespace

void shared_flags::reset() {
    for (auto* flag : {&event_flag, &pending_error, &pause_flag, &stop_requested, &close_requested,
                       &stop_now, &threads_finished})
        flag->store(0);
    error_line = 0;
}

shared_flags& flags() {
    static shared_flags instance;
    return instance;
}

void close_hook() {
    // The or leaves the other bits alone, and a second close changes nothing.
    flags().close_requested.fetch_or(1, std::memory_order_acq_rel);
}

bool is_critical_error(int number) {
    return number == error::division_by_zero || number == error::out_of_stack_space ||
           number == error::out_of_memory ||
           (number >= error::first_numbered_out_of_memory &&
            number <= error::last_numbered_out_of_memory);
}

error_box_text critical_error_text(int number) {
    error_box_text box{};
    const char* text = "Out of memory";
    bool numbered = true;
    if (number == error::division_by_zero) {
        text = "Division by zero";
        numbered = false;
    } else if (number == error::out_of_stack_space) {
        text = "Out of stack space";
        numbered = false;
    }
    if (!numbered) {
        std::snprintf(box.caption, sizeof box.caption, "%s", "Critical Error");
    } else {
        // 257 lies outside the numbered range and is mapped to 1 by hand; 504 gives 504 - 500 = 4.
        // The subtraction relies on a number that is_critical_error accepts.
        std::snprintf(box.caption, sizeof box.caption, "%s%u", "Critical Error #",
                      static_cast<unsigned>(number == error::out_of_memory ? 1 : number - 500));
    }
    std::snprintf(box.text, sizeof box.text, "%s", text);
    return box;
}

error_box_text runtime_error_text(std::uint32_t number, std::uint32_t line) {
    error_box_text box{};
    std::snprintf(box.text, sizeof box.text, "Line: %u (in %s)\n%s%s", line, "main module",
                  error_description(number), "\nContinue?");
    std::snprintf(box.caption, sizeof box.caption, "%s%u", "Unhandled Error #", number);
    return box;
}

void raise_error(int number) {
    // Tested before the pending check, so a critical error ends the process even while another
    // error waits.
    if (is_critical_error(number)) {
        error_box_text box = critical_error_text(number);
        host& h = current_host();
        h.message_box(box.caption, box.text, box_buttons::ok);
        h.exit_process(0);
        std::abort();
    }
    shared_flags& f = flags();
    if (f.pending_error.load(std::memory_order_relaxed) != 0)
        return;
    if (number <= 0)
        number = error::illegal_function_call;
    // The number goes in before event_flag, so a thread that sees the flag set here also finds the
    // number.
    f.pending_error.store(static_cast<std::uint32_t>(number));
    f.event_flag.store(1);
}

void set_error_line(std::uint32_t line) {
    error_line = line;
}

void report_error() {
    shared_flags& f = flags();
    std::uint32_t number = f.pending_error.load();
    error_box_text box = runtime_error_text(number, error_line);
    box_answer answer = current_host().message_box(box.caption, box.text, box_buttons::yes_no);
    if (answer == box_answer::no) {
        f.stop_requested.store(1);
        stop_program_thread();
    }
    // Cleared only after the answer: until then raise_error drops further non-critical errors.
    f.pending_error.store(0);
}

void stop_program_thread() {
    // Set before parking, because nothing after the park runs; the or keeps event_timer_ended.
    flags().threads_finished.fetch_or(shared_flags::program_thread_parked);
    current_host().park_program_thread();
    std::abort();  // a host's park never returns
}

}  // namespace console
