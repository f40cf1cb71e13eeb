/*
 * Replaces the current host so that a test can drive a game routine with scripted keys, box
 * answers and a clock that moves on only when the routine sleeps. A sleep delivers at most one
 * queued key step, while slow_poll runs the actions tied to poll numbers. A run ends when the
 * routine returns or when one of the host's exceptions unwinds it, which run turns into an ending.
 */
#include "console/testing/scripted_host.hpp"

#include <algorithm>
#include <utility>

#include "console/input/keyboard.hpp"
#include "console/runtime/flags.hpp"
#include "console/screen/text_screen.hpp"

namespace console::testing {

// The previous host is remembered before set_host replaces it and is put back by the destructor,
// so nested hosts must be destroyed in reverse order.
scripted_host::scripted_host() : previous_host_(&current_host()) {
    set_host(*this);
    reset_runtime();
}

scripted_host::~scripted_host() {
    set_host(*previous_host_);
}

void scripted_host::type(std::string_view keys) {
    for (char c : keys) {
        // Through unsigned char the byte 0xE9 becomes 233; a signed char would give -23.
        int code = static_cast<unsigned char>(c);
        pending_keys_.push_back({{{code, true}, {code, false}}, true, {}});
    }
}

void scripted_host::press(int code) {
    pending_keys_.push_back({{{code, true}, {code, false}}, false, {}});
}

void scripted_host::press_chord(std::vector<int> codes) {
    key_step step;
    for (int code : codes)
        step.events.emplace_back(code, true);
    // Releases run backwards: codes 1 and 2 give 1 down, 2 down, 2 up, 1 up, all in a single step
    // and so within one sleep.
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        step.events.emplace_back(*it, false);
    pending_keys_.push_back(std::move(step));
}

// The action is queued among the keys, so it runs only after the steps already scripted.
void scripted_host::at_next_wait(std::function<void()> action) {
    key_step step;
    step.action = std::move(action);
    pending_keys_.push_back(std::move(step));
}

void scripted_host::at_poll(std::uint64_t poll, std::function<void()> action) {
    poll_actions_.emplace(poll, std::move(action));
    schedule_next_slow_poll();
}

void scripted_host::every_poll(std::function<void()> action) {
    every_poll_.push_back(std::move(action));
    schedule_next_slow_poll();
}

void scripted_host::when_out_of_keys(std::function<void()> action) {
    out_of_keys_ = std::move(action);
}

void scripted_host::answer_next_box(box_answer answer) {
    answers_.push_back(answer);
}

void scripted_host::stop_run() {
    throw run_stopped{};
}

scripted_host::ending scripted_host::run(game_routine routine) {
    try {
        routine();
        return ending::returned;
    } catch (const program_parked&) {
        return ending::parked;
    } catch (const process_exit&) {
        return ending::exited;
    } catch (const script_exhausted&) {
        return ending::script_exhausted;
    } catch (const run_stopped&) {
        return ending::stopped;
    }
}

std::array<std::string, 25> scripted_host::screen() const {
    std::array<std::string, 25> rows;
    for (int r = 1; r <= screen_height; ++r)
        rows[r - 1] = display_page().row_text(r);
    return rows;
}

std::string scripted_host::row(int row) const {
    return display_page().row_text(row);
}

// The housekeeping thread's check of its passes: a request begins the stop sequence.
void scripted_host::notice_stop_requests() {
    shared_flags& f = flags();
    if (f.stop_now.load() != 0)
        return;
    if (f.close_requested.load() != 0 || f.stop_requested.load() != 0) {
        // stop_now goes first, so that a reader acting on event_flag already finds it set.
        f.stop_now.store(1);
        f.event_flag.store(1);
    }
}

// A poll number already passed is moved to the next poll: at poll 10, an action for 3 runs at 11
// and one for 50 at 50.
void scripted_host::schedule_next_slow_poll() {
    if (!every_poll_.empty())
        next_slow_poll_ = polls_ + 1;
    else if (!poll_actions_.empty())
        next_slow_poll_ = std::max(poll_actions_.begin()->first, polls_ + 1);
    else
        next_slow_poll_ = never;
}

void scripted_host::slow_poll() {
    notice_stop_requests();
    bool acted = false;
    while (!poll_actions_.empty() && poll_actions_.begin()->first <= polls_) {
        // Taken out of the container before the call, because the action may itself add entries
        // with at_poll.
        auto action = std::move(poll_actions_.begin()->second);
        poll_actions_.erase(poll_actions_.begin());
        action();
        acted = true;
    }
    // By index: an observer may add another.
    for (std::size_t i = 0; i < every_poll_.size(); ++i)
        every_poll_[i]();
    schedule_next_slow_poll();
    if (acted)
        next_slow_poll_ = polls_ + 1;  // a stop request of the action is noticed next poll
}

void scripted_host::deliver(const key_step& step) {
    if (step.action)
        step.action();
    for (auto [code, down] : step.events) {
        if (step.characters)
            character_event(code, down);
        else if (down)
            key_down(code);
        else
            key_up(code);
    }
}

void scripted_host::sleep_ms(std::uint32_t ms) {
    now_ms_ += ms;
    notice_stop_requests();
    if (flags().stop_now.load() != 0)
        return;  // the routine parks at its next check
    // Poll actions come due only if the routine polls. With no keys left, two sleeps without a
    // poll between them could go on forever, so the run ends as exhausted.
    bool polled_since_last_sleep = polls_ != polls_at_last_sleep_;
    polls_at_last_sleep_ = polls_;
    if (pending_keys_.empty() && out_of_keys_)
        out_of_keys_();
    if (!pending_keys_.empty()) {
        // Removed from the queue before delivery, since the step's action may queue more keys or
        // throw.
        key_step step = std::move(pending_keys_.front());
        pending_keys_.pop_front();
        deliver(step);
        next_slow_poll_ = polls_ + 1;
        return;
    }
    // Poll actions still to come keep the run going only while the routine polls.
    if (poll_actions_.empty() || !polled_since_last_sleep)
        throw script_exhausted{};
}

box_answer scripted_host::message_box(std::string_view caption, std::string_view text,
                                      box_buttons buttons) {
    boxes_.push_back({std::string(caption), std::string(text), buttons});
    if (!answers_.empty()) {
        box_answer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    return buttons == box_buttons::ok ? box_answer::ok : box_answer::yes;
}

void scripted_host::exit_process(int code) {
    exit_code_ = code;
    throw process_exit{code};
}

void scripted_host::park_program_thread() {
    // The housekeeping thread sees the request that came with the park, the event timer ends,
    // and with both threads finished the stop sequence ends the process.
    notice_stop_requests();
    shared_flags& f = flags();
    if (f.stop_now.load() != 0) {
        // Exit code 0 is recorded only if the other bits of all_finished were set before; the
        // throw follows in either case.
        f.threads_finished.fetch_or(shared_flags::event_timer_ended);
        if (f.threads_finished.load() == shared_flags::all_finished)
            exit_code_ = 0;
    }
    throw program_parked{};
}

}  // namespace console::testing
