#pragma once

#include <cstdint>
#include <string_view>

namespace console {

enum class box_buttons { ok, yes_no };
enum class box_answer { ok, yes, no };

struct lock_state {
    bool caps_lock = false;
    bool num_lock = false;
};

// Everything that differs between the real program and the tests. The runtime reaches the
// platform only through this interface, so the scripted host can run a game with virtual time.
// It is the one seam: what the housekeeping thread does on its passes (frames, the lock-key
// watch) is the runtime's own, and only the lock keys' state comes from here.
class host {
  public:
    virtual ~host() = default;

    // Suspends the calling thread for about `ms` milliseconds. Called by every runtime thread:
    // the program thread (number prompt, end wait, pause, parking), the housekeeping and the
    // event-timer threads (their periods).
    virtual void sleep_ms(std::uint32_t ms) = 0;

    // Gives up the processor once. Called by `inkey` on the program thread, once per poll; must
    // not sleep, since the games poll in loops of many thousand rounds.
    virtual void yield() = 0;

    // Shows a system-modal message box and blocks the calling thread until it is answered.
    // Called on the program thread (error dialogs, critical errors) and on the housekeeping or
    // window thread ("Alert" boxes). While it is open no key may reach the game.
    virtual box_answer message_box(std::string_view caption, std::string_view text,
                                   box_buttons buttons) = 0;

    // The state of Caps Lock and Num Lock now. Called on the housekeeping thread.
    virtual lock_state lock_keys() = 0;

    // Ends the process with `code`. Called on the housekeeping thread at the end of the stop
    // sequence, and on whichever thread raised a critical error.
    [[noreturn]] virtual void exit_process(int code) = 0;

    // Parks the program thread for good (stop_program_thread). The real host sleeps until the
    // process ends; the scripted host unwinds the game routine instead.
    [[noreturn]] virtual void park_program_thread() = 0;

    // Alt+Enter: one step of the full-screen cycle. Called on the window thread by key_down,
    // which never queues that key. Without a window there is nothing to step.
    virtual void full_screen_step() {}
};

// The host in force. Set once by program start-up (or by a test) before any runtime thread runs.
host& current_host();
void set_host(host& h);

}  // namespace console
