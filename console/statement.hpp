#pragma once

#include <cstdint>
#include <utility>

#include "console/console_string.hpp"
#include "console/end_program.hpp"
#include "console/flags.hpp"
#include "console/keyboard.hpp"
#include "console/numeric.hpp"
#include "console/program.hpp"
#include "console/program_arena.hpp"
#include "console/return_stack.hpp"

namespace console {

// The step after every statement of a game routine: its temporaries are released, and when
// event_flag is set the events are polled with the statement's line number.
void statement_check(std::uint32_t line);

// An IF condition: one that failed with a run-time error counts as true.
inline bool when(bool condition) {
    return condition || pending_error() != 0;
}

// A number prompt reading one single; the program thread parks if a stop began meanwhile.
void read_number(float& variable);

// A sub-routine call of the game routine: the return point is on gosub_return_stack while the
// sub-routine runs.
class gosub {
  public:
    explicit gosub(std::uint32_t return_point) { return_stack().push(return_point); }
    ~gosub() { return_stack().pop(); }
    gosub(const gosub&) = delete;
    gosub& operator=(const gosub&) = delete;
};

// An IF statement: its check (which may show the error dialog) comes between the condition and
// the branch, which a condition that failed with an error takes.
inline bool condition(bool value, std::uint32_t line) {
    bool taken = when(value);
    statement_check(line);
    return taken;
}

// A GOSUB: runs the sub-routine with its return point on the return stack.
template <class Sub>
decltype(auto) call(std::uint32_t return_point, Sub&& sub) {
    gosub frame(return_point);
    return std::forward<Sub>(sub)();
}

// A GOSUB statement: the call, then the statement's check once the sub-routine has returned.
template <class Sub>
void call(std::uint32_t return_point, std::uint32_t line, Sub&& sub) {
    call(return_point, std::forward<Sub>(sub));
    statement_check(line);
}

// FOR counter = first TO last ... NEXT: the bounds are taken once, the body runs while the
// counter is within them, and the counter ends one step past the last round.
template <class Body>
void for_next(float& counter, extended first, extended last, std::uint32_t for_line,
              std::uint32_t next_line, Body&& body) {
    counter = static_cast<float>(first);
    statement_check(for_line);
    while (counter <= last) {
        body();
        counter = static_cast<float>(extended{counter} + 1);
        statement_check(next_line);
    }
}

}  // namespace console
