// Sticks8 speed and memory: runs of 1,000 games in the scripted host, the person's moves (1 or 2
// at random, fixed seed) typed at the prompts. Reports games per second, the heap in use at
// game 10 and how much it grew by game 1,000 (the game must add nothing per game), and the
// process's peak resident memory.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstddef>
#include <random>
#include <string>

#include "console/testing/scripted_host.hpp"
#include "testing/sticks8_player.hpp"

namespace {

using console::testing::scripted_host;

constexpr int games_per_run = 1000;

std::size_t heap_in_use() {
    return mallinfo2().uordblks;
}

void thousand_games(benchmark::State& state) {
    std::size_t heap_at_game_10 = 0;
    std::size_t heap_at_last_game = 0;
    for (auto _ : state) {
        scripted_host host;
        std::mt19937 generator(1);
        sticks8_testing::player person(host, [&generator](float) {
            return std::to_string(std::uniform_int_distribution<int>(1, 2)(generator));
        });
        person.after_each_game([&](int game) {
            if (game == 10)
                heap_at_game_10 = heap_in_use();
            if (game == games_per_run)
                heap_at_last_game = heap_in_use();
        });
        if (person.play(games_per_run) != scripted_host::ending::stopped ||
            !person.broken_rules().empty()) {
            state.SkipWithError("the run did not play its games");
            return;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["games_per_second"] = benchmark::Counter(
        static_cast<double>(games_per_run) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    state.counters["heap_at_game_10_bytes"] = static_cast<double>(heap_at_game_10);
    state.counters["heap_growth_10_to_1000_bytes"] =
        static_cast<double>(heap_at_last_game) - static_cast<double>(heap_at_game_10);
    state.counters["peak_rss_kib"] = static_cast<double>(usage.ru_maxrss);
}
BENCHMARK(thousand_games)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
