#pragma once

// The kit the game routines are written in: one helper per statement of a routine. Each takes
// the statement's line number last (the run-time error dialog shows it) and ends with the
// statement's check, so a line of a game says what the game does and the check after every
// statement cannot be forgotten.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <utility>

#include "console/input/keyboard.hpp"
#include "console/runtime/end_program.hpp"
#include "console/runtime/flags.hpp"
#include "console/runtime/program.hpp"
#include "console/runtime/program_arena.hpp"
#include "console/runtime/return_stack.hpp"
#include "console/screen/text_screen.hpp"
#include "console/values/checked_array.hpp"
#include "console/values/console_string.hpp"
#include "console/values/numeric.hpp"

namespace console {

// The step after every statement of a game routine: its temporaries are released, and when
// event_flag is set the events are polled with the statement's line number.
void statement_check(std::uint32_t line);

// ---- conditions ---------------------------------------------------------------------------

// A condition: one that failed with a run-time error counts as true.
inline bool when(bool condition) {
    return condition || pending_error() != 0;
}

// A conditional statement: its check (which may show the error dialog) comes between the condition
// and the branch, which a condition that failed with an error takes.
inline bool condition(bool value, std::uint32_t line) {
    bool taken = when(value);
    statement_check(line);
    return taken;
}

// A test of the pressed key against a letter: one key poll, which uses the key up whatever it is.
// Inline: the key waits run it hundreds of thousands of times.
inline bool polled_key_is(std::string_view letter, std::uint32_t line) {
    return condition(strings_equal(inkey(), text(letter)) != 0, line);
}

// ---- assignment ---------------------------------------------------------------------------

// What a single variable keeps of an extended-precision value: the value rounded once.
inline float single(extended value) {
    return static_cast<float>(value);
}

// variable = value
inline void assign(float& variable, extended value, std::uint32_t line) {
    variable = single(value);
    statement_check(line);
}

// array(subscript) = value, array(first, second) = value: a store whose subscript fails is
// skipped (checked_array).
template <class Element, std::uint32_t Count>
void assign(checked_array<Element, Count>& array, extended subscript, extended value,
            std::uint32_t line) {
    array.store(subscript, value);
    statement_check(line);
}
template <class Element, std::uint32_t Count1, std::uint32_t Count2>
void assign(checked_array2<Element, Count1, Count2>& array, extended first, extended second,
            extended value, std::uint32_t line) {
    array.store(first, second, value);
    statement_check(line);
}
template <std::uint32_t Count>
void assign(checked_string_array<Count>& array, extended subscript, console_string* value,
            std::uint32_t line) {
    array.store(subscript, value);
    statement_check(line);
}

// ---- the screen ---------------------------------------------------------------------------

// The screen cleared.
void clear_screen(std::uint32_t line);

// The cursor moved to row, column.
void move_to(std::int32_t row, std::int32_t column, std::uint32_t line);

// A print of one text, or of several items; with line_end::semicolon the line is not ended.
void print(std::string_view text, std::uint32_t line, line_end end = line_end::new_line);
void print(std::initializer_list<print_item> items, std::uint32_t line,
           line_end end = line_end::new_line);

// A print of nothing: the line ended with no text.
void print_new_line(std::uint32_t line);

// The cursor moved, then one text printed: two statements with the same number.
void print_at(std::int32_t row, std::int32_t column, std::string_view text, std::uint32_t line);

// Stale text is erased by printing a run of spaces over it: print_at of `width` spaces (at most
// a screen row).
void erase_at(std::int32_t row, std::int32_t column, std::size_t width, std::uint32_t line);

// ---- number prompts -----------------------------------------------------------------------

// The number input alone: one single read; the program thread parks if a stop began meanwhile.
void read_number(float& variable);

// A number prompt without a text of its own: "? " and one number.
void input_number(float& variable, std::uint32_t line);

// The prompts of one statement differ in how their text is printed: a fitted prompt prints it
// as a print item (on the next row when it does not fit in this one), a plain prompt prints it
// as it stands. "? " and the number follow. A prompt whose text is a statement of its own is
// print(text, line, line_end::semicolon), then input_number.
void fitted_prompt(std::string_view text, float& variable, std::uint32_t line);
void plain_prompt(std::string_view text, float& variable, std::uint32_t line);

// ---- counting loops -----------------------------------------------------------------------

// A counting loop's bounds: from first to last, by step.
struct for_range {
    extended first;
    extended last;
    extended step = 1;
};

// The line numbers of the checks after the loop's start and after each round's step.
struct for_lines {
    std::uint32_t for_line;
    std::uint32_t next_line;
};

// A body that may leave its loop early returns what comes next; a body returning nothing always
// goes on to the step.
enum class loop_step { next, exit_for };

namespace detail {
template <class Body>
loop_step run_for(float& counter, const for_range& range, const for_lines* lines, Body& body) {
    counter = single(range.first);
    if (lines != nullptr)
        statement_check(lines->for_line);
    while (range.step >= 0 ? counter <= range.last : counter >= range.last) {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
        } else if (body() == loop_step::exit_for) {
            return loop_step::exit_for;
        }
        counter = single(extended{counter} + range.step);
        if (lines != nullptr)
            statement_check(lines->next_line);
    }
    return loop_step::next;
}
}  // namespace detail

// A counting loop: the counter is a single; the bounds and the step are taken once; the test comes
// before every round (counter <= last for a step of 0 or more, counter >= last for a negative
// one) and the end of each round adds the step, so the counter ends one step past the last round.
// Returns loop_step::exit_for when the body left the loop, loop_step::next when its rounds ran out.
template <class Body>
loop_step for_next(float& counter, for_range range, for_lines lines, Body&& body) {
    return detail::run_for(counter, range, &lines, body);
}

// The same loop where neither its start nor its steps take a check: the counting is not a statement
// of its own but part of the statements around it.
template <class Body>
loop_step for_next(float& counter, for_range range, Body&& body) {
    return detail::run_for(counter, range, nullptr, body);
}

// ---- sub-routine calls --------------------------------------------------------------------

// A sub-routine call of the game routine: the return point is on gosub_return_stack while the
// sub-routine runs.
class gosub {
  public:
    explicit gosub(std::uint32_t return_point) { return_stack().push(return_point); }
    ~gosub() { return_stack().pop(); }
    gosub(const gosub&) = delete;
    gosub& operator=(const gosub&) = delete;
};

// A sub-routine call: runs the sub-routine with its return point on the return stack. The return
// points of a game are a named enum, one per call site.
template <class Sub>
decltype(auto) call(std::uint32_t return_point, Sub&& sub) {
    gosub frame(return_point);
    return std::forward<Sub>(sub)();
}

// A sub-routine call statement: the call, then the statement's check once the sub-routine has
// returned.
template <class Sub>
void call(std::uint32_t return_point, std::uint32_t line, Sub&& sub) {
    call(return_point, std::forward<Sub>(sub));
    statement_check(line);
}

// ---- the routine and its stages -----------------------------------------------------------

// The stages of a game are labels reached by jumps: each stage function returns the stage to go
// on with, and `stages` lists the functions in the order of the Stage enum.
template <class Stage, std::size_t Count>
[[noreturn]] void run_stages(Stage (*const (&stages)[Count])(), Stage first) {
    for (Stage next = first;;)
        next = stages[static_cast<std::size_t>(next)]();
}

// Where a game keeps its routine's data: run_game_routine makes it, zero-filled, in the program
// arena when the routine starts, and it stays for tests after the run.
template <class Data>
class routine_data {
  public:
    Data* operator()() const { return data_; }  // nullptr before the first run
    void make() { data_ = &static_new<Data>(); }

  private:
    Data* data_ = nullptr;
};

// A game routine from its first step: the opening steps, the game's data made, the start-up,
// then the stages for ever. The game ends through end_program.
template <class Data, class StartUp, class Stage, std::size_t Count>
[[noreturn]] void run_game_routine(routine_data<Data>& data, StartUp start_up,
                                   Stage (*const (&stages)[Count])(), Stage first) {
    begin_game_routine();
    data.make();
    start_up();
    run_stages(stages, first);
}

}  // namespace console
