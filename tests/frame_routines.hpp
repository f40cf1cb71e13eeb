#pragma once

// Small game routines shared by the frame and scripted-host tests.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/input/keyboard.hpp"
#include "console/runtime/statement.hpp"
#include "console/screen/text_screen.hpp"

namespace frame_routines {

inline void print_at(int row, std::string_view text) {
    console::locate(row, 1);
    console::print_statement({console::item(text)}, console::line_end::semicolon);
}

// Keeps running statements and polling keys, as the games' key waits do; records what it reads.
inline std::vector<std::string> keys_read;
[[noreturn]] inline void polling_loop() {
    for (std::uint32_t line = 1;; ++line) {
        std::string_view key = console::string_bytes(console::inkey());
        if (!key.empty())
            keys_read.emplace_back(key);
        console::statement_check(line);
    }
}

}  // namespace frame_routines
