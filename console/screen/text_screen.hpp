#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "console/values/console_string.hpp"

namespace console {

inline constexpr int screen_width = 80;
inline constexpr int screen_height = 25;
inline constexpr int screen_cell_bytes = screen_width * screen_height * 2;

// One page of 80 x 25 cells. The program thread is its only writer; the housekeeping thread
// reads cells, cursor, pending_wrap and cursor_visible while they change, so those are relaxed
// atomics and a frame may catch a print half done.
class text_screen {
  public:
    text_screen();

    // Cell bytes, row-major: character then attribute.
    // Aligned so that the frame builder can read them eight at a time.
    alignas(8) std::array<std::atomic<std::uint8_t>, screen_cell_bytes> cells;
    std::atomic<std::int16_t> cursor_row{1};
    std::atomic<std::int16_t> cursor_column{1};
    std::atomic<std::uint8_t> pending_wrap{0};
    std::atomic<std::uint8_t> cursor_visible{0};
    std::uint8_t cursor_start_line = 4;
    std::uint8_t cursor_stop_line = 4;
    std::int32_t foreground_colour = 7;
    std::int32_t background_colour = 0;
    std::int16_t scroll_top = 1;
    std::int16_t scroll_bottom = 24;

    void reset();
    void copy_from(const text_screen& other);  // cells, cursor, wrap, colours, area
    std::uint8_t attribute() const;            // from the current colours
    std::uint8_t char_at(int row, int column) const;
    std::uint8_t attr_at(int row, int column) const;
    std::string row_text(int row) const;  // the 80 character bytes of a row (1-based)
};

// Page 0: the page that is written and shown.
text_screen& display_page();
// Where printing goes: page 0, except inside input_line's redraw.
text_screen& destination();
void set_destination(text_screen* page);  // nullptr: page 0

// The screen steps shared by the printing operations (no pending-error test).
void put_char(std::uint8_t byte);
void new_line();

void print_text(console_string* text, std::int32_t new_line_flag);
void print_fit(console_string* item);
void print_next_zone();
void locate(std::int32_t row, std::int32_t column, std::int32_t cursor_flag, std::int32_t start,
            std::int32_t stop, std::uint32_t given_mask);
void cls(std::int32_t mode, std::uint32_t colour, std::int32_t given_mask);
console_string* chr(std::int32_t code);

// The games' forms: locate(row, column) with mask 3, cls() with nothing given.
inline void locate(std::int32_t row, std::int32_t column) {
    locate(row, column, 0, 0, 0, 3);
}
inline void cls() {
    cls(0, 0, 0);
}

// One item of a print statement: a text, a number, or the comma between two items.
struct print_item {
    enum class kind { text, number, zone };
    kind what;
    console_string* string = nullptr;
    float value = 0;
};
inline constexpr print_item zone{print_item::kind::zone};

// An item whose value is computed where it stands: a chr, an array element, any expression.
// Computing it may raise an error, which must come after the items before it have printed, so
// it goes only to a print_line, which takes its items one by one; a print_statement list,
// built whole before anything prints, refuses it.
struct computed_item {
    print_item item;
};

// Values that are there already: a literal, a string or number variable.
inline print_item item(std::string_view literal) {
    return {print_item::kind::text, text(literal)};
}
inline print_item item(console_string* const& variable) {
    return {print_item::kind::text, variable};
}
inline print_item item(const float& variable) {
    return {print_item::kind::number, nullptr, variable};
}
// Values computed in the statement.
inline computed_item item(console_string*&& computed) {
    return {{print_item::kind::text, computed}};
}
inline computed_item item(float&& computed) {
    return {{print_item::kind::number, nullptr, computed}};
}

enum class line_end { new_line, semicolon };

// The print statement step by step: `line << a << b` computes b only once a has printed. Once
// an error is pending the later items are still computed (the first error stays the pending
// one) but neither stored nor printed.
class print_line {
  public:
    print_line();   // work_string = string_new(0, 0)
    ~print_line();  // string_free(work_string)
    print_line(const print_line&) = delete;
    print_line& operator=(const print_line&) = delete;

    print_line& operator<<(print_item it);  // skipped once an error is pending
    print_line& operator<<(computed_item it) { return *this << it.item; }
    void finish(line_end end);  // the closing new line, unless stopped or semicolon

  private:
    console_string* work_string_;
    bool stopped_ = false;
};

// One print statement of values that are there already (see computed_item): each item through
// print_fit and print_text, a zone as print_next_zone, stopping at the first item after which
// an error is pending; with line_end::new_line the line is ended. Allocates nothing once the
// string pool is warm.
void print_statement(std::initializer_list<print_item> items, line_end end = line_end::new_line);

}  // namespace console
