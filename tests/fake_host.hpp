#pragma once

// A small host for the tests that call the console's operations one by one, with no game
// routine to run: sleeps only counted, recorded boxes answered from a queue, and exit or parking
// thrown as exceptions so a test can catch where the program ends. A whole routine with keys
// typed in virtual time runs in console::testing::scripted_host instead; both begin from the
// same reset.

#include <deque>
#include <string>
#include <vector>

#include "console/runtime/flags.hpp"
#include "console/runtime/host.hpp"
#include "console/runtime/program.hpp"
#include "console/screen/text_screen.hpp"
#include "console/values/console_string.hpp"
#include "console/values/numeric.hpp"

namespace console_test {

struct exited {
    int code;
};
struct parked {};

struct shown_box {
    std::string caption;
    std::string text;
    console::box_buttons buttons;
};

class fake_host final : public console::host {
  public:
    fake_host() : previous_(&console::current_host()) {
        console::set_host(*this);
        console::reset_runtime();
    }
    ~fake_host() override { console::set_host(*previous_); }
    fake_host(const fake_host&) = delete;
    fake_host& operator=(const fake_host&) = delete;

    std::vector<shown_box> boxes;
    std::deque<console::box_answer> answers;
    std::uint64_t slept_ms = 0;

    void sleep_ms(std::uint32_t ms) override { slept_ms += ms; }
    void yield() override {}
    console::box_answer message_box(std::string_view caption, std::string_view text,
                                    console::box_buttons buttons) override {
        boxes.push_back({std::string(caption), std::string(text), buttons});
        if (buttons == console::box_buttons::ok)
            return console::box_answer::ok;
        if (answers.empty())
            return console::box_answer::yes;
        console::box_answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    console::lock_state lock_keys() override { return {}; }
    [[noreturn]] void exit_process(int code) override { throw exited{code}; }
    [[noreturn]] void park_program_thread() override { throw parked{}; }

  private:
    console::host* previous_;
};

// The 25 rows of page 0 as text, for whole-row comparisons.
inline std::string row(int r) {
    return console::display_page().row_text(r);
}

}  // namespace console_test
