// What a key poll costs over its floor, the processor yield: rounds of 40000 inkey polls (the
// temporaries released after each, as at a statement's end) and of 40000 bare yields, timed in
// turn within one run so that both see the same machine load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "console/input/keyboard.hpp"
#include "console/runtime/program.hpp"
#include "console/runtime/real_host.hpp"
#include "console/values/console_string.hpp"

namespace {

constexpr int polls_per_round = 40000;

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

void inkey_polls_against_yields(benchmark::State& state) {
    console::real_host host;
    console::set_host(host);
    console::reset_runtime();
    const std::uint32_t mark = console::temp_string_mark();

    double yield_seconds = 0;
    double inkey_seconds = 0;
    for (auto _ : state) {
        auto start = clock_type::now();
        for (int i = 0; i < polls_per_round; ++i)
            std::this_thread::yield();
        yield_seconds += seconds_since(start);

        start = clock_type::now();
        for (int i = 0; i < polls_per_round; ++i) {
            benchmark::DoNotOptimize(console::inkey());
            console::free_temp_strings(mark, 0);
        }
        inkey_seconds += seconds_since(start);
    }
    const double rounds = static_cast<double>(state.iterations());
    state.counters["yields_ms"] = 1000 * yield_seconds / rounds;
    state.counters["inkey_ms"] = 1000 * inkey_seconds / rounds;
    state.counters["ratio"] = inkey_seconds / yield_seconds;
}
BENCHMARK(inkey_polls_against_yields)->Unit(benchmark::kMillisecond);

// A round in which every poll finds a key: the writer's side and the two-byte read as well.
void inkey_polls_with_keys(benchmark::State& state) {
    console::real_host host;
    console::set_host(host);
    console::reset_runtime();
    const std::uint32_t mark = console::temp_string_mark();
    for (auto _ : state) {
        for (int i = 0; i < polls_per_round; ++i) {
            console::key_down('p');
            benchmark::DoNotOptimize(console::strings_equal(console::inkey(), console::text("p")));
            console::free_temp_strings(mark, 0);
        }
    }
}
BENCHMARK(inkey_polls_with_keys)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
