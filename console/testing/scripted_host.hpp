#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/runtime/host.hpp"
#include "console/runtime/program.hpp"

namespace console::testing {

// Thrown out of the game routine when the run ends: the program thread parked, the process
// exited, or the script ran out of keys where the game waits for one.
struct program_parked {};
struct process_exit {
    int code;
};
struct script_exhausted {};
struct run_stopped {};

struct recorded_box {
    std::string caption;
    std::string text;
    box_buttons buttons;
};

// The host of the game and program-frame tests: runs a game routine on the calling thread with
// virtual time. No thread of its own: the
// housekeeping thread is simulated, so a stop request (stop_requested, close_requested) is
// noticed at the next sleep or inkey poll and begins the stop sequence (stop_now and
// event_flag); when the routine then parks, the sequence completes with exit code 0.
//
// Keys are typed into the key ring as the window would type them (character_event, key_down,
// key_up), either one key per sleep while the routine waits (`type`, `press`: the number
// prompt's 10 ms sleeps, the end statement's wait, a pause), or at an exact inkey poll
// (`at_poll`). A sleep with no key left to type and no poll action left ends the run with
// script_exhausted. Message boxes are recorded and answered from a queue (Yes, or OK, when the
// queue is empty).
class scripted_host final : public host {
  public:
    scripted_host();  // installs itself and resets the runtime (reset_runtime)
    ~scripted_host() override;
    scripted_host(const scripted_host&) = delete;
    scripted_host& operator=(const scripted_host&) = delete;

    // Text typed at the next waits: each character is one key press; "\r" is Enter, "\b"
    // Backspace. `type_line("12")` types "12\r".
    void type(std::string_view keys);
    void type_line(std::string_view keys) { type(std::string(keys) + "\r"); }
    // A key code (console::key) pressed at the next wait.
    void press(int code);
    // Keys held together at the next wait: pressed in order, released in reverse order
    // (`press_chord({key::left_alt, key::f4})`).
    void press_chord(std::vector<int> codes);
    // An action run at the next wait, in turn with the keys (the close button at a prompt).
    void at_next_wait(std::function<void()> action);
    // An action run just before inkey poll number `poll` (counted from 1 over the run).
    void at_poll(std::uint64_t poll, std::function<void()> action);
    // An action run before every inkey poll (observers of long training runs).
    void every_poll(std::function<void()> action);
    // Called at a wait when no key is left to type: it may type more (a player that answers
    // what the screen asks) or stop the run; when it types nothing the run ends with
    // script_exhausted.
    void when_out_of_keys(std::function<void()> action);
    void answer_next_box(box_answer answer);
    // The lock keys that the host reports from now on (none on at first).
    void set_lock_keys(lock_state locks) { locks_ = locks; }
    // Called from an action: ends the run at once (run returns ending::stopped).
    [[noreturn]] void stop_run();

    // Runs the routine until it parks, exits or runs out of script.
    // Returns how it ended (returned: a test routine that simply returned).
    enum class ending { parked, exited, script_exhausted, stopped, returned };
    ending run(game_routine routine);

    // State after (or during, from an action) the run.
    std::array<std::string, 25> screen() const;  // 25 rows of 80 characters
    std::string row(int row) const;              // 1-based
    const std::vector<recorded_box>& boxes() const { return boxes_; }
    std::uint64_t polls() const { return polls_; }
    std::uint64_t virtual_ms() const { return now_ms_; }
    int exit_code() const { return exit_code_; }
    std::size_t keys_left() const { return pending_keys_.size(); }
    int full_screen_steps() const { return full_screen_steps_; }  // Alt+Enter presses

    // host
    void sleep_ms(std::uint32_t ms) override;
    void yield() override {
        // The fast path of the games' polling loops: one count and one comparison.
        if (++polls_ >= next_slow_poll_)
            slow_poll();
    }
    box_answer message_box(std::string_view caption, std::string_view text,
                           box_buttons buttons) override;
    lock_state lock_keys() override { return locks_; }
    [[noreturn]] void exit_process(int code) override;
    [[noreturn]] void park_program_thread() override;
    void full_screen_step() override { ++full_screen_steps_; }

  private:
    static constexpr std::uint64_t never = std::numeric_limits<std::uint64_t>::max();

    // One key of the script: the events of one press, in order (code, down).
    struct key_step {
        std::vector<std::pair<int, bool>> events;
        bool characters = false;       // through character_event rather than key_down/key_up
        std::function<void()> action;  // instead of key events
    };

    void slow_poll();
    void notice_stop_requests();
    void schedule_next_slow_poll();
    void deliver(const key_step& step);

    std::deque<key_step> pending_keys_;
    std::multimap<std::uint64_t, std::function<void()>> poll_actions_;
    std::vector<std::function<void()>> every_poll_;
    std::function<void()> out_of_keys_;
    std::deque<box_answer> answers_;
    std::vector<recorded_box> boxes_;
    std::uint64_t polls_ = 0;
    std::uint64_t next_slow_poll_ = never;
    std::uint64_t now_ms_ = 0;
    std::uint64_t polls_at_last_sleep_ = 0;
    int exit_code_ = -1;
    int full_screen_steps_ = 0;
    lock_state locks_;
    host* previous_host_;
};

}  // namespace console::testing
