#pragma once

#include <array>
#include <cstdint>

namespace console::control {

// The bytes that print_text acts on instead of drawing their glyphs. The number prompt reads
// the same codes as keys: Enter arrives as carriage_return, Tab as tab, Ctrl+G as bell.
inline constexpr std::uint8_t bell = 7;              // a 250 ms pause
inline constexpr std::uint8_t tab = 9;               // spaces to the next column 8k+1
inline constexpr std::uint8_t line_feed = 10;        // a new line
inline constexpr std::uint8_t home = 11;             // column 1 of the area's top row
inline constexpr std::uint8_t form_feed = 12;        // the screen cleared
inline constexpr std::uint8_t carriage_return = 13;  // a new line
inline constexpr std::uint8_t cursor_right = 28;
inline constexpr std::uint8_t cursor_left = 29;
inline constexpr std::uint8_t cursor_up = 30;
inline constexpr std::uint8_t cursor_down = 31;

inline constexpr std::array<std::uint8_t, 10> all = {
    bell,         tab,         line_feed, home,       form_feed, carriage_return,
    cursor_right, cursor_left, cursor_up, cursor_down};

// Not one of them: print_text draws it as a glyph, the number prompt takes it as Backspace.
inline constexpr std::uint8_t backspace = 8;

namespace detail {
inline constexpr std::array<bool, 256> table = [] {
    std::array<bool, 256> t{};
    for (std::uint8_t byte : all)
        t[byte] = true;
    return t;
}();
}  // namespace detail

constexpr bool is_control(std::uint8_t byte) {
    return detail::table[byte];
}

}  // namespace console::control
