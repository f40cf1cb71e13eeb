#pragma once

#include <cstdint>

#include "console/console_string.hpp"
#include "console/flags.hpp"
#include "console/keyboard.hpp"
#include "console/program.hpp"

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

}  // namespace console
