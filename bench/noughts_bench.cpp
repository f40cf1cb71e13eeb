// Noughts speed: the table build at start-up, and training games per second with no key
// pressed, in the scripted host (each poll's processor yield either a counter only, or a real
// yield as in the program).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "console/testing/scripted_host.hpp"
#include "noughts/noughts.hpp"
#include "testing/noughts_games.hpp"

namespace {

using console::testing::scripted_host;
using noughts_testing::first_game_poll;
using clock_type = std::chrono::steady_clock;

// Each iteration is a whole run of the program, cut off at the first poll of a game, so the time
// covers everything from the start up to that poll.
void table_build(benchmark::State& state, bool real_yields) {
    for (auto _ : state) {
        scripted_host host;
        // The line is queued before the run starts, so the program's input finds it waiting.
        host.type_line("0");
        if (real_yields)
            host.every_poll([] { std::this_thread::yield(); });
        host.at_poll(first_game_poll, [&] { host.stop_run(); });
        host.run(noughts::noughts_main);
    }
}
BENCHMARK_CAPTURE(table_build, counted_yields, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(table_build, real_yields, true)->Unit(benchmark::kMillisecond);

// Games counted as the learning leaves them.
void training_games(benchmark::State& state, bool real_yields) {
    const std::int64_t games_per_round = state.range(0);
    double seconds = 0;
    for (auto _ : state) {
        scripted_host host;
        host.type_line("0");
        clock_type::time_point start;
        std::int64_t games = 0;
        bool finished_before = false;
        // The clock starts at the first game poll, so the table build at start-up is left out of
        // the time that is reported.
        host.at_poll(first_game_poll, [&] { start = clock_type::now(); });
        host.every_poll([&] {
            // Polls before this one belong to the start-up, and the game data is not looked at
            // until they are over.
            if (host.polls() < first_game_poll)
                return;
            if (real_yields)
                std::this_thread::yield();
            const noughts::game_data& d = *noughts::current_data();
            bool finished = noughts_testing::game_ended(d);
            // A finished game may stay on the board for several polls, so only the change from
            // unfinished to finished counts. Polls that read no, yes, yes, no, yes give two games.
            // The increment comes last in the condition so that it runs on such a change alone.
            if (finished && !finished_before && ++games == games_per_round) {
                double round = std::chrono::duration<double>(clock_type::now() - start).count();
                state.SetIterationTime(round);
                seconds += round;
                host.stop_run();
            }
            finished_before = finished;
        });
        host.run(noughts::noughts_main);
    }
    // The sum of the timed rounds is the divisor, so start-up does not lower the figure.
    state.counters["games_per_second"] =
        static_cast<double>(games_per_round * state.iterations()) / seconds;
}
BENCHMARK_CAPTURE(training_games, counted_yields, false)
    ->Arg(5000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(training_games, real_yields, true)
    ->Arg(5000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
