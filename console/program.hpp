#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace console {

using game_routine = void (*)();

// Memory for the game routine's data; never given back.
void* static_alloc(std::size_t size);
template <class T>
T& static_new() {
    return *new (static_alloc(sizeof(T))) T{};
}
void reset_program_arena();  // tests only

// Pause, stop and the run-time error dialog, after a statement that found event_flag set.
void poll_events(std::uint32_t line, std::uint32_t procedure_line, const char* procedure_name);

// The return points of the game routine's sub-routine calls.
class gosub_return_stack {
  public:
    gosub_return_stack();
    void push(std::uint32_t return_point);
    std::uint32_t pop();
    std::uint32_t count() const { return count_; }
    std::size_t room() const { return entries_.size(); }
    void grow();  // grow_return_stack

  private:
    std::vector<std::uint32_t> entries_;
    std::uint32_t count_ = 0;
};
gosub_return_stack& return_stack();

// The end statement: "Press any key to continue" on row 25, a key, the stop.
[[noreturn]] void end_program();

// Set the lowest bit of close_requested (the window's close button).
void close_hook();

// Hooks the housekeeping thread calls: a frame pass every second pass, the lock keys on the
// others. Set by the window layer before start_program.
struct housekeeping_hooks {
    void (*frame_pass)() = nullptr;
    void (*watch_lock_keys)() = nullptr;
};
void set_housekeeping_hooks(housekeeping_hooks hooks);

// Start-up steps 1 and 2: set up the runtime and start the program, event-timer and
// housekeeping threads. The caller then becomes the window thread.
void start_program(game_routine routine);

// The game routine's opening steps: floating-point mode and fault handler.
void begin_game_routine();

// One housekeeping pass and the stop sequence (also driven by the scripted host).
void housekeeping_pass(std::uint32_t pass_number);
void stop_sequence();

}  // namespace console
