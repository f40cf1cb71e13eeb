/*
 * Times the console's printing and number formatting, and sets plain loops beside print_text and
 * format_single so that their overhead can be read as a ratio. Each loop that makes temporary
 * strings takes a mark first and frees back to it, so temporaries do not pile up over the
 * iterations; print_text_line reuses one string and frees it after its loop. The printing loops go
 * back to the same cell before each print, so every iteration does the same work.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "console/screen/number_text.hpp"
#include "console/screen/text_screen.hpp"
#include "console/values/console_string.hpp"

namespace {

// The byte counts and the loop bound below repeat this length as 80, so they must change with it.
const std::string line(80, 'x');

void print_text_line(benchmark::State& state) {
    console::console_string* s = console::text(line);
    for (auto _ : state) {
        console::locate(1, 1);
        console::print_text(s, 0);
    }
    console::free_temp_strings(0, 0);
    state.SetBytesProcessed(state.iterations() * 80);
}
BENCHMARK(print_text_line);

// The reference for print_text: the same 80 bytes stored into a plain cell array.
void plain_byte_loop(benchmark::State& state) {
    std::array<std::uint8_t, console::screen_cell_bytes> cells{};
    for (auto _ : state) {
        for (int i = 0; i < 80; ++i) {
            cells[i * 2] = static_cast<std::uint8_t>(line[i]);
            cells[i * 2 + 1] = 7;
        }
        benchmark::DoNotOptimize(cells.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 80);
}
BENCHMARK(plain_byte_loop);

void print_statement_number(benchmark::State& state) {
    float value = 12.5f;
    for (auto _ : state) {
        std::uint32_t mark = console::temp_string_mark();
        console::locate(1, 1);
        console::print_statement({console::item(value)}, console::line_end::semicolon);
        console::free_temp_strings(mark, 0);
    }
}
BENCHMARK(print_statement_number);

void format_single_value(benchmark::State& state) {
    float value = 0.7055475f;
    for (auto _ : state) {
        std::uint32_t mark = console::temp_string_mark();
        benchmark::DoNotOptimize(console::format_single(value));
        console::free_temp_strings(mark, 0);
    }
}
BENCHMARK(format_single_value);

// The reference for format_single: its first step alone.
void snprintf_e_form(benchmark::State& state) {
    // The float literal is widened, so the digits are those of the single value: the text is "
    // 7.055475E-01".
    double value = 0.7055475f;
    char text[32];
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "% .6E", value));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(snprintf_e_form);

}  // namespace

BENCHMARK_MAIN();
