// Sticks16 speed: training from the start with no key pressed, each poll yielding the processor
// through the real program's host. Training is paced by its key waits of 40,000 polls, so
// beside the games per second the run times every whole key wait and, in the same run, 40,000
// bare processor yields; their ratio (medians) says what the game adds to the yields (goal:
// under 1.3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "console/runtime/host.hpp"
#include "console/runtime/program.hpp"
#include "console/runtime/real_host.hpp"
#include "sticks16/sticks16.hpp"

namespace {

using clock_type = std::chrono::steady_clock;

constexpr std::uint64_t polls_per_wait = 40000;

struct training_done {};

double bare_yields_seconds() {
    auto start = clock_type::now();
    for (std::uint64_t i = 0; i < polls_per_wait; ++i)
        std::this_thread::yield();
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// The real host, timing every key wait and ending the run after its games. In training from the
// start the waits follow one another: wait n takes polls 40000 (n - 1) + 1 to 40000 n, with a
// move or a game end between two of them. Every tenth wait is preceded by 40,000 bare yields,
// timed apart, so both figures see the same load on the machine.
class timed_host final : public console::real_host {
  public:
    explicit timed_host(float games) : games_(games) {}

    void yield() override {
        console::real_host::yield();
        if (polls_++ % polls_per_wait != 0)
            return;
        auto now = clock_type::now();
        if (polls_ > 1)
            waits.push_back(std::chrono::duration<double>(now - wait_start_).count());
        const sticks16::game_data* d = sticks16::current_data();
        if (d->computer_wins + d->player_wins >= games_)
            throw training_done{};
        if (waits.size() % 10 == 0)
            bare_yields.push_back(bare_yields_seconds());
        wait_start_ = clock_type::now();
    }

    std::vector<double> waits;
    std::vector<double> bare_yields;

  private:
    float games_;
    std::uint64_t polls_ = 0;
    clock_type::time_point wait_start_;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double sum(const std::vector<double>& values) {
    double total = 0;
    for (double v : values)
        total += v;
    return total;
}

void training_games(benchmark::State& state) {
    const auto games = static_cast<float>(state.range(0));
    console::host& previous = console::current_host();
    double seconds = 0;
    std::vector<double> waits;
    std::vector<double> yields;
    for (auto _ : state) {
        timed_host host(games);
        console::set_host(host);
        console::reset_runtime();
        auto start = clock_type::now();
        try {
            console::begin_game_routine();
            sticks16::sticks16_main();
        } catch (const training_done&) {
        }
        double round = std::chrono::duration<double>(clock_type::now() - start).count() -
                       sum(host.bare_yields);
        state.SetIterationTime(round);
        seconds += round;
        waits.insert(waits.end(), host.waits.begin(), host.waits.end());
        yields.insert(yields.end(), host.bare_yields.begin(), host.bare_yields.end());
        console::set_host(previous);
    }
    double wait = median(waits);
    double bare = median(yields);
    state.counters["games_per_second"] =
        static_cast<double>(games) * static_cast<double>(state.iterations()) / seconds;
    state.counters["key_wait_ms"] = wait * 1e3;
    state.counters["bare_40000_yields_ms"] = bare * 1e3;
    state.counters["key_wait_per_bare_yields"] = wait / bare;
}
BENCHMARK(training_games)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
