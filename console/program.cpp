#include "console/program.hpp"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <thread>

#include "console/console_string.hpp"
#include "console/flags.hpp"
#include "console/host.hpp"
#include "console/keyboard.hpp"
#include "console/numeric.hpp"
#include "console/text_screen.hpp"

namespace console {

// ---- program_arena ----------------------------------------------------------------------------

namespace {

struct arena_block {
    std::unique_ptr<std::byte, decltype(&std::free)> memory{nullptr, &std::free};
    std::size_t size = 0;
};

struct program_arena {
    std::vector<arena_block> blocks;  // every block ever taken; the last is the current one
    std::size_t used = 0;             // bytes taken from the current block
};

program_arena& arena() {
    static program_arena instance;
    return instance;
}

constexpr std::size_t arena_granule = 8;

// A new current block; false when the heap refuses.
bool take_block(program_arena& a, std::size_t size) {
    auto* memory = static_cast<std::byte*>(std::calloc(size, 1));
    if (memory == nullptr)
        return false;
    a.blocks.push_back({{memory, &std::free}, size});
    a.used = 0;
    return true;
}

}  // namespace

void reset_program_arena() {
    program_arena& a = arena();
    a.blocks.clear();
    if (!take_block(a, first_arena_block))
        raise_error(error::arena_out_of_memory);
}

void* static_alloc(std::size_t size) {
    program_arena& a = arena();
    if (a.blocks.empty())
        reset_program_arena();
    const std::size_t limit = std::numeric_limits<std::size_t>::max();
    if (size > limit - (arena_granule - 1)) {
        raise_error(error::arena_out_of_memory);
        return nullptr;
    }
    size = (size + arena_granule - 1) / arena_granule * arena_granule;
    if (a.blocks.back().size - a.used < size) {
        // The rest of the old block is abandoned; the new one leaves room for growth.
        std::size_t previous = a.blocks.back().size;
        bool fits = previous <= (limit - size) / 2;
        if (!fits || !take_block(a, size + 2 * previous)) {
            raise_error(error::arena_out_of_memory);
            return nullptr;
        }
    }
    void* result = a.blocks.back().memory.get() + a.used;
    a.used += size;
    return result;
}

// ---- gosub_return_stack -----------------------------------------------------------------------

gosub_return_stack::gosub_return_stack() : entries_(initial_room) {}

void gosub_return_stack::push(std::uint32_t return_point) {
    if (count_ >= entries_.size())
        return;  // only after a failed grow, whose critical error ends the process
    entries_[count_] = return_point;
    ++count_;
    if (count_ == entries_.size())
        grow();
}

std::uint32_t gosub_return_stack::pop() {
    if (count_ == 0)
        return 0;  // every return follows its call; never read below the stack
    --count_;
    return entries_[count_];
}

void gosub_return_stack::grow() {
    try {
        if (entries_.size() > std::numeric_limits<std::uint32_t>::max() / 2)
            throw std::bad_alloc();
        entries_.resize(entries_.size() * 2);
    } catch (const std::exception&) {
        raise_error(error::out_of_stack_space);
    }
}

gosub_return_stack& return_stack() {
    static gosub_return_stack instance;
    return instance;
}

// ---- poll_events ------------------------------------------------------------------------------

void poll_events(std::uint32_t line, std::uint32_t, const char*) {
    shared_flags& f = flags();
    // Sequentially consistent with the setters, which raise their flag before event_flag: a
    // clear that overwrites their event_flag is followed by a load that sees their flag.
    f.event_flag.store(0);
    while ((f.pause_flag.load() & 1) != 0 || f.stop_now.load() != 0) {
        if (f.stop_now.load() != 0)
            stop_program_thread();
        current_host().sleep_ms(10);
    }
    if (pending_error() != 0) {
        set_error_line(line);
        report_error();
    }
    // The games register no timed or key events: nothing else to serve.
}

// ---- end_program ------------------------------------------------------------------------------

namespace {

bool stop_now_set() {
    return flags().stop_now.load(std::memory_order_acquire) != 0;
}

// One inkey poll; its temporary is released at once, since the end statement is one statement.
bool key_waiting() {
    std::uint32_t mark = temp_string_mark();
    bool got = string_length(inkey()) != 0;
    free_temp_strings(mark, 0);
    return got;
}

}  // namespace

void end_program() {
    set_destination(nullptr);
    text_screen& page = display_page();
    page.scroll_top = screen_height;
    page.scroll_bottom = screen_height;
    page.cursor_row.store(screen_height, std::memory_order_relaxed);
    page.cursor_column.store(1, std::memory_order_relaxed);
    page.pending_wrap.store(0, std::memory_order_relaxed);

    print_text(text(""), 1);
    print_text(text("Press any key to continue"), 0);

    // Keys typed before the end statement do not end its wait.
    while (key_waiting()) {
    }
    for (;;) {
        if (stop_now_set())
            stop_program_thread();
        if (key_waiting())
            break;
        current_host().sleep_ms(100);
    }
    flags().stop_requested.store(1, std::memory_order_release);
    stop_program_thread();
}

// ---- close hook, housekeeping, event timer, stop sequence -------------------------------------

void close_hook() {
    flags().close_requested.fetch_or(1, std::memory_order_acq_rel);
}

namespace {

std::atomic<void (*)()> frame_pass_hook{nullptr};
std::atomic<void (*)()> lock_keys_hook{nullptr};

void run_hook(const std::atomic<void (*)()>& hook) {
    if (auto* function = hook.load(std::memory_order_acquire))
        function();
}

void event_timer_thread() {
    // Timed events are never registered by the games: the thread only waits for the stop.
    while (!stop_now_set())
        current_host().sleep_ms(1);
    flags().threads_finished.fetch_or(shared_flags::event_timer_ended, std::memory_order_acq_rel);
}

[[noreturn]] void housekeeping_thread() {
    for (std::uint32_t pass = 0;; ++pass)
        housekeeping_pass(pass);
}

}  // namespace

void set_housekeeping_hooks(housekeeping_hooks hooks) {
    frame_pass_hook.store(hooks.frame_pass, std::memory_order_release);
    lock_keys_hook.store(hooks.watch_lock_keys, std::memory_order_release);
}

void housekeeping_pass(std::uint32_t pass_number) {
    shared_flags& f = flags();
    if (f.close_requested.load(std::memory_order_acquire) != 0)
        stop_sequence();
    current_host().sleep_ms(15);
    current_host().sleep_ms(1);
    if (f.stop_requested.load(std::memory_order_acquire) != 0)
        stop_sequence();
    run_hook(pass_number % 2 == 0 ? frame_pass_hook : lock_keys_hook);
}

void stop_sequence() {
    shared_flags& f = flags();
    f.stop_now.store(1);
    f.event_flag.store(1);
    while (f.threads_finished.load(std::memory_order_acquire) != shared_flags::all_finished)
        current_host().sleep_ms(16);
    // The games open no files: nothing to close.
    current_host().exit_process(0);
    std::abort();  // not reached: exit_process does not return
}

// ---- start-up ---------------------------------------------------------------------------------

void reset_runtime() {
    reset_program_arena();
    reset_keyboard();
    display_page().reset();
    set_destination(nullptr);
    flags().reset();
    reset_strings();
    return_stack() = gosub_return_stack();
    reset_rnd();
}

void begin_game_routine() {
    enter_game_routine_numerics();
}

void program_thread(game_routine routine) {
    routine();
    end_program();
}

void start_program(game_routine routine) {
    reset_runtime();
    lock_state locks = current_host().lock_keys();
    if (locks.num_lock)
        key_down(key::num_lock);
    if (locks.caps_lock)
        key_down(key::caps_lock);

    std::thread(program_thread, routine).detach();
    std::thread(event_timer_thread).detach();
    std::thread(housekeeping_thread).detach();
}

}  // namespace console
