#pragma once

// Expected screens for whole-row comparisons with the page's text (scripted_host::screen and
// row, text_screen::row_text): every row is a string of exactly 80 characters.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "console/screen/text_screen.hpp"

namespace console::testing {

// Row 1 first.
using screen_rows = std::array<std::string, screen_height>;

inline std::string blank_row() {
    return std::string(screen_width, ' ');
}

// `text` padded with spaces to a whole row.
inline std::string padded(std::string text) {
    text.resize(screen_width, ' ');
    return text;
}

// `row` with each text written over it from its 1-based column, in turn.
inline std::string written_over(std::string row,
                                std::initializer_list<std::pair<int, std::string>> texts) {
    for (const auto& [column, text] : texts)
        row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return row;
}

// A blank row with each text at its 1-based column.
inline std::string row_of(std::initializer_list<std::pair<int, std::string>> texts) {
    return written_over(blank_row(), texts);
}

// A blank screen with each text, padded, on its 1-based row.
inline screen_rows screen_of(std::initializer_list<std::pair<int, std::string>> rows) {
    screen_rows screen;
    screen.fill(blank_row());
    for (const auto& [row, text] : rows)
        screen[static_cast<std::size_t>(row - 1)] = padded(text);
    return screen;
}

// A screen whose first rows are `lines`, each padded, and the rest blank.
inline screen_rows screen_from_top(const std::vector<std::string>& lines) {
    screen_rows screen;
    screen.fill(blank_row());
    for (std::size_t r = 0; r < lines.size(); ++r)
        screen[r] = padded(lines[r]);
    return screen;
}

}  // namespace console::testing
