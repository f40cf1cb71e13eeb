#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.hpp"
#include "console/program.hpp"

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

// Runs a game routine on the calling thread with virtual time. Keys are typed into the key ring
// through key_down, either when the routine waits at a number prompt or the end statement
// (`type`), or at an exact inkey poll (`at_poll`). Message boxes are recorded and answered from
// a queue (Yes when the queue is empty).
class scripted_host final : public host {
  public:
    scripted_host();  // resets the runtime (screen, flags, strings, ring, arena, rnd) and installs
                      // itself
    ~scripted_host() override;

    // Text typed at the next waits: each character is one key press; "\r" is Enter, "\b"
    // Backspace. `type_line("12")` types "12\r".
    void type(std::string_view keys);
    void type_line(std::string_view keys) { type(std::string(keys) + "\r"); }
    // A key code (console::key) pressed at the next wait.
    void press(int code);
    // An action run just before inkey poll number `poll` (counted from 1 over the run).
    void at_poll(std::uint64_t poll, std::function<void()> action);
    // An action run before every inkey poll (observers of long training runs).
    void every_poll(std::function<void()> action);
    void answer_next_box(box_answer answer);
    // Called from an action: ends the run at once (run returns ending::stopped).
    [[noreturn]] void stop_run();

    // Runs the routine until it parks, exits or runs out of script. Returns how it ended.
    enum class ending { parked, exited, script_exhausted, stopped };
    ending run(game_routine routine);

    // State after (or during, from an action) the run.
    std::array<std::string, 25> screen() const;  // 25 rows of 80 characters
    std::string row(int row) const;              // 1-based
    const std::vector<recorded_box>& boxes() const { return boxes_; }
    std::uint64_t polls() const { return polls_; }
    std::uint64_t virtual_ms() const { return now_ms_; }
    int exit_code() const { return exit_code_; }

    // host
    void sleep_ms(std::uint32_t ms) override;
    void yield() override;
    box_answer message_box(std::string_view caption, std::string_view text,
                           box_buttons buttons) override;
    lock_state lock_keys() override { return {}; }
    [[noreturn]] void exit_process(int code) override;
    [[noreturn]] void park_program_thread() override;

  private:
    std::deque<int> pending_keys_;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> poll_actions_;
    std::vector<std::function<void()>> every_poll_;
    std::deque<box_answer> answers_;
    std::vector<recorded_box> boxes_;
    std::uint64_t polls_ = 0;
    std::uint64_t now_ms_ = 0;
    int exit_code_ = -1;
};

}  // namespace console::testing
