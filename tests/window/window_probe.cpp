// A small program on the console runtime for the real-window tests, independent of the games.
// Modes (first argument):
//   screen  shows the known screen and waits at statement checks
//   prompt  reads numbers at "? " prompts; writes "value <n>" for each
//   keys    polls keys; writes "key <code>" for each and counts its polls on row 1
//   error   raises error 9; after Yes writes "continued" and polls keys as above
//   critical  raises the critical error 11 (division by zero)
//   pause   shows the known screen; once paused, adds the line of probe::put_during_pause and
//           writes "changed" when a frame of it has been built, then waits at statement checks
// Each mode writes "ready" once its screen stands. With a second argument "hold", a stop is
// announced with "stopping" and waits for a line on standard input before the thread parks, so
// that a test can look at the window while the stop is under way.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "console/input/keyboard.hpp"
#include "console/render/frame_builder.hpp"
#include "console/runtime/flags.hpp"
#include "console/runtime/host.hpp"
#include "console/runtime/statement.hpp"
#include "console/screen/text_screen.hpp"
#include "console/window/run_program.hpp"
#include "probe_screen.hpp"

namespace {

std::string mode;
bool hold = false;

void say(const std::string& line) {
    std::string text = line + "\n";
    (void)!write(STDOUT_FILENO, text.data(), text.size());
}

void check(std::uint32_t line) {
    if (hold && console::flags().stop_now.load() != 0) {
        say("stopping");
        char c = 0;
        while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
        }
    }
    console::statement_check(line);
}

// Polls keys for ever: each key read is written as "key <codes>", the polls are counted on row 1.
[[noreturn]] void report_keys(std::uint32_t first_line) {
    for (std::uint32_t polls = 1;; ++polls) {
        probe::put(console::display_page(), 1, 1, "polls " + std::to_string(polls));
        std::string codes;
        for (char c : console::string_bytes(console::inkey())) {
            if (!codes.empty())
                codes += ' ';
            codes += std::to_string(static_cast<unsigned char>(c));
        }
        if (!codes.empty())
            say("key " + codes);
        console::current_host().sleep_ms(20);
        check(first_line + polls);
    }
}

[[noreturn]] void probe_main() {
    console::text_screen& page = console::display_page();
    if (mode == "screen") {
        probe::fill_known_screen(page);
        say("ready");
        for (std::uint32_t line = 1;; ++line) {
            console::current_host().sleep_ms(10);
            check(line);
        }
    }
    if (mode == "prompt") {
        say("ready");
        for (std::uint32_t line = 1;; ++line) {
            float value = 0;
            console::print_statement({console::item("? ")}, console::line_end::semicolon);
            console::read_number(value);
            say("value " + std::to_string(static_cast<long long>(value)));
            check(line);
        }
    }
    if (mode == "keys") {
        say("ready");
        report_keys(1);
    }
    if (mode == "error") {
        probe::put(page, 1, 1, "before the error");
        say("ready");
        console::raise_error(9);
        check(10);
        say("continued");
        report_keys(20);
    }
    if (mode == "pause") {
        probe::fill_known_screen(page);
        say("ready");
        // No statement check until the screen has changed: the window holds its picture while
        // frames of the newer screen go on being built.
        while ((console::flags().pause_flag.load() & 1) == 0)
            console::current_host().sleep_ms(10);
        probe::put_during_pause(page);
        std::uint64_t after_change = console::frames().next_frame_number.load();
        while (console::frames().published.load() < after_change)
            console::current_host().sleep_ms(10);
        say("changed");
        for (std::uint32_t line = 1;; ++line) {
            console::current_host().sleep_ms(10);
            check(line);
        }
    }
    if (mode == "critical") {
        say("ready");
        console::raise_error(11);  // ends the process once the box is answered
    }
    console::end_program();
}

}  // namespace

int main(int argc, char** argv) {
    mode = argc > 1 ? argv[1] : "screen";
    hold = argc > 2 && std::strcmp(argv[2], "hold") == 0;
    return console::window::run_program(argc, argv, &probe_main);
}
