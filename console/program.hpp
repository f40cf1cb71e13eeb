#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace console {

using game_routine = void (*)();

// Memory for the game routine's data; never given back. Blocks come zero-filled.
void* static_alloc(std::size_t size);
template <class T>
T& static_new() {
    return *new (static_alloc(sizeof(T))) T{};
}
inline constexpr std::size_t first_arena_block = 1048576;
void reset_program_arena();  // start-up and tests: a fresh first block of 1 MiB

// Pause, stop and the run-time error dialog, after a statement that found event_flag set.
void poll_events(std::uint32_t line, std::uint32_t procedure_line, const char* procedure_name);

// The return points of the game routine's sub-routine calls.
class gosub_return_stack {
  public:
    static constexpr std::size_t initial_room = 16384;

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

// The state of a fresh run: screen of spaces with attribute 7 and the cursor hidden, printing to
// page 0, flags clear, no strings, empty key ring and no held keys, a fresh arena, an empty
// return stack, the random generator at its seed. Start-up and the scripted host begin here.
void reset_runtime();

// Start-up steps 1 and 2: set up the runtime (reset_runtime, then the lock keys that are on
// now into held_keys) and start the program, event-timer and housekeeping threads, in that
// order. The host must be set before. The caller then becomes the window thread.
void start_program(game_routine routine);

// The thread function of the program thread: the routine; a routine that returns ends through
// end_program.
[[noreturn]] void program_thread(game_routine routine);

// The game routine's opening steps, its first statement: floating-point mode and fault handler.
void begin_game_routine();

// One pass of the housekeeping thread, and the stop sequence it runs on a stop request.
void housekeeping_pass(std::uint32_t pass_number);
[[noreturn]] void stop_sequence();

}  // namespace console
