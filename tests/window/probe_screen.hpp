#pragma once

#include <cstdint>
#include <string_view>

#include "console/screen/text_screen.hpp"

// The known screen that the probe program shows and the window tests expect: text, the line
// characters and a few colours, no blinking cell and no cursor, so that every frame of it is
// the same picture.
namespace probe {

inline void put(console::text_screen& page, int row, int column, std::string_view text,
                std::uint8_t attribute = 7) {
    for (char c : text) {
        int index = ((row - 1) * console::screen_width + (column - 1)) * 2;
        page.cells[index].store(static_cast<std::uint8_t>(c), std::memory_order_relaxed);
        page.cells[index + 1].store(attribute, std::memory_order_relaxed);
        ++column;
    }
}

inline void fill_known_screen(console::text_screen& page) {
    put(page, 1, 1,
        "Known screen: 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz");
    put(page, 3, 5, "\xDA\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xBF");
    put(page, 4, 5, "\xB3 1 \xB3 2 \xB3");
    put(page, 5, 5, "\xC3\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xB4");
    put(page, 6, 5, "\xB3 3 \xB3 4 \xB3");
    put(page, 7, 5, "\xC0\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xD9");
    put(page, 10, 30, " white on blue ", 0x1F);
    put(page, 11, 30, " red on cyan ", 0x34);
    put(page, 25, 60, "bottom right corner!");
    page.cursor_visible.store(0, std::memory_order_relaxed);
}

// What the pause mode adds to the known screen while the program is paused.
inline void put_during_pause(console::text_screen& page) {
    put(page, 20, 1, "changed during the pause");
}

}  // namespace probe
