#pragma once

// Start-up: the fresh state of a run and the threads that run it.
namespace console {

using game_routine = void (*)();

// Every piece of runtime state as a fresh run has it: flags clear and no error line, a fresh
// arena, an empty return stack, no strings, the random generator at its seed, page 0 of spaces
// with attribute 7 and the cursor hidden, printing to page 0, the default palette, an empty key
// ring and no held keys, no input variable, the lock watch at its first look, all frame slots
// free with the counters at start and the frame builder without an earlier frame. Start-up and
// the test hosts begin here. The host is not state but the seam: set it before.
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

}  // namespace console
