// The pace of the games' training: a poll of the form the games use (inkey, a comparison with a
// one-letter literal, the statement check) against the bare processor yield that is its floor.
#include <benchmark/benchmark.h>

#include <thread>

#include "console/input/keyboard.hpp"
#include "console/runtime/program.hpp"
#include "console/runtime/real_host.hpp"
#include "console/runtime/statement.hpp"
#include "console/testing/scripted_host.hpp"

namespace {

constexpr int polls_per_round = 40000;

void bare_yields(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < polls_per_round; ++i)
            std::this_thread::yield();
    }
}
BENCHMARK(bare_yields)->Unit(benchmark::kMillisecond);

void game_polls() {
    for (int i = 0; i < polls_per_round; ++i) {
        benchmark::DoNotOptimize(console::strings_equal(console::inkey(), console::text("p")));
        console::statement_check(120);
    }
}

void game_polls_real_host(benchmark::State& state) {
    console::real_host host;
    console::set_host(host);
    console::reset_runtime();
    for (auto _ : state)
        game_polls();
}
BENCHMARK(game_polls_real_host)->Unit(benchmark::kMillisecond);

// The same polls in the tests' host: what a long training test pays per poll.
void game_polls_scripted_host(benchmark::State& state) {
    console::testing::scripted_host host;
    for (auto _ : state)
        game_polls();
}
BENCHMARK(game_polls_scripted_host)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
