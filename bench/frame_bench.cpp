// Frame building against a plain copy of a frame, and the window's CPU cost while a prompt waits.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/render/frame_builder.hpp"
#include "console/testing/scripted_host.hpp"

extern char** environ;

namespace {

void fill_with_text(console::text_screen& page) {
    for (int i = 0; i < console::screen_width * console::screen_height; ++i) {
        // The characters run from '!' (33) to '~' (126) and start again at cell 94, so no cell is
        // blank. Each cell is two bytes, the character and then its attribute.
        page.cells[i * 2].store(static_cast<std::uint8_t>('!' + i % 94));
        page.cells[i * 2 + 1].store(7);
    }
}

void BM_CopyOfOneFrame(benchmark::State& state) {
    std::vector<console::pixel> from(console::frame_pixels, 0xFFAAAAAA), to(console::frame_pixels);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), console::frame_pixels * sizeof(console::pixel));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * console::frame_pixels * sizeof(console::pixel));
}
BENCHMARK(BM_CopyOfOneFrame);

// A builder with its own slots and a screen full of text.
struct full_screen_builder {
    console::testing::scripted_host host;
    console::frame_exchange exchange;
    // The builder is given the exchange when it is constructed, so the exchange must be declared
    // before it.
    console::frame_builder builder{exchange};
    console::text_screen page;

    full_screen_builder() { fill_with_text(page); }
    void build() {
        builder.build(page, console::default_palette(), 0);
        // Showing each frame frees the slots with older ones, as a window would, so the next build
        // finds a free slot. The blink counter stays 0, so no build renders cells merely because
        // the blink phase flipped.
        console::show_newest(exchange);
    }
};

// A frame with no earlier frame: every cell rendered.
void BM_FullRenderOfAFullScreen(benchmark::State& state) {
    full_screen_builder b;
    for (auto _ : state) {
        b.builder.invalidate();
        b.build();
    }
}
BENCHMARK(BM_FullRenderOfAFullScreen);

// One cell changes between frames, as when a digit is typed at a prompt.
void BM_OneChangedCell(benchmark::State& state) {
    full_screen_builder b;
    // The first build has to render every cell; doing it here leaves the timed builds with one
    // changed cell.
    b.build();
    std::uint8_t digit = '0';
    for (auto _ : state) {
        // The cell is row 12, column 41 counted from 1. The digit steps from '0' to '9' and round
        // again, so each build sees a value different from the last.
        b.page.cells[2 * (11 * 80 + 40)].store(digit = digit == '9' ? '0' : digit + 1);
        b.build();
    }
}
BENCHMARK(BM_OneChangedCell);

// ---- CPU of a program whose window waits ---------------------------------------------------

std::filesystem::path build_dir() {
    // Goes up two levels from the executable: for build/bench/frame_bench the result is build.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// The processor time that the process has used so far, in seconds, from its stat line in /proc.
double cpu_seconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The second field is the program name in parentheses and may itself hold spaces or
    // parentheses, so counting starts after the last ')'. The text kept begins with field 3.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Fields 14 and 15 are the user and system time in clock ticks; at 100 ticks a second, 250
    // ticks give 2.5 seconds.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The share of one core that the program uses over `seconds` after it has settled.
std::optional<double> core_share(std::vector<std::string> args, double seconds) {
    if (!std::filesystem::exists(args[0]))
        return std::nullopt;
    // The pointers lead into the strings of args, which is this function's own copy, so args must
    // not change until the program has been spawned.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return std::nullopt;
    std::this_thread::sleep_for(std::chrono::seconds(2));  // start-up is not the waiting cost
    double cpu_before = cpu_seconds(pid);
    auto wall_before = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    double cpu = cpu_seconds(pid) - cpu_before;
    // The wall time is measured because a sleep may last longer than asked.
    double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
    // The program is still waiting and would not end by itself. Reaping it as well ensures that it
    // is gone before the next program is measured.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return cpu / wall;
}

void BM_WindowWaitingAtAPromptAgainstItsFloor(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X display (run under xvfb-run)");
        return;
    }
    std::string window_dir = (build_dir() / "tests" / "window").string();
    std::optional<double> program, floor_share;
    // The two programs run one after the other, about 12 seconds each with the settling time,
    // which is why the benchmark is held to one iteration.
    for (auto _ : state) {
        program = core_share({window_dir + "/window_probe", "prompt"}, 10);
        floor_share = core_share({window_dir + "/bare_window"}, 10);
    }
    if (!program || !floor_share) {
        state.SkipWithError("window_probe or bare_window not built (window tests off)");
        return;
    }
    state.counters["program_core_percent"] = *program * 100;
    state.counters["floor_core_percent"] = *floor_share * 100;
    // The floor may use less than one clock tick and read as 0; the ratio is then reported as 0
    // instead of dividing by it.
    state.counters["ratio"] = *floor_share > 0 ? *program / *floor_share : 0;
}
BENCHMARK(BM_WindowWaitingAtAPromptAgainstItsFloor)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
