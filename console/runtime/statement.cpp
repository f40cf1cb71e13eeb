/*
 * Carries out a routine's statements as screen or input work followed by statement_check, which
 * serves pause, stop and pending errors through poll_events. Composite helpers rely on the check
 * of the helper they end in, while read_number leaves the check to its caller.
 */
#include "console/runtime/statement.hpp"

#include "console/input/input_line.hpp"
#include "console/runtime/poll_events.hpp"

namespace console {

void statement_check(std::uint32_t line) {
    // Temporaries never outlive their statement, so the statement's mark is always 0 here.
    free_temp_strings(0, 0);
    // A pending error is reported from here only while event_flag is set; otherwise the check
    // costs one load.
    if (flags().event_flag.load(std::memory_order_acquire) != 0)
        poll_events(line, 0, nullptr);
}

void clear_screen(std::uint32_t line) {
    cls();
    statement_check(line);
}

void move_to(std::int32_t row, std::int32_t column, std::uint32_t line) {
    locate(row, column);
    statement_check(line);
}

void print(std::string_view text, std::uint32_t line, line_end end) {
    print_statement({item(text)}, end);
    statement_check(line);
}

void print(std::initializer_list<print_item> items, std::uint32_t line, line_end end) {
    print_statement(items, end);
    statement_check(line);
}

void print_new_line(std::uint32_t line) {
    print_statement({});
    statement_check(line);
}

void print_at(std::int32_t row, std::int32_t column, std::string_view text, std::uint32_t line) {
    // This check runs before the print, so a pause can hold with the cursor moved and nothing
    // printed.
    move_to(row, column, line);
    print(text, line);
}

void erase_at(std::int32_t row, std::int32_t column, std::size_t width, std::uint32_t line) {
    constexpr std::string_view spaces =
        "                                                                                ";
    static_assert(spaces.size() == screen_width);
    // substr caps the width at screen_width; a width of 0 still ends the line.
    print_at(row, column, spaces.substr(0, width), line);
}

void read_number(float& variable) {
    set_input_variable(&variable);
    input_line(1, 1);
    // Parks before the caller can go on with the variable.
    if (flags().stop_now.load(std::memory_order_acquire) != 0)
        stop_program_thread();
}

void input_number(float& variable, std::uint32_t line) {
    print_text(console::text("? "), 0);
    read_number(variable);
    statement_check(line);
}

void fitted_prompt(std::string_view text, float& variable, std::uint32_t line) {
    // The semicolon keeps the line open for the "? " that follows.
    print_statement({item(text)}, line_end::semicolon);
    input_number(variable, line);
}

void plain_prompt(std::string_view text, float& variable, std::uint32_t line) {
    print_text(console::text(text), 0);
    input_number(variable, line);
}

}  // namespace console
