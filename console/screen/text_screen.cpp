/*
 * Keeps a page of character cells with its cursor and carries out the print operations on it. A
 * print statement hands its items one by one to a print_line, which copies each into its work
 * string, starts a new row if it would not fit, and prints it. print_text first settles a wrap
 * left by the text before, then a text_printer walks the bytes, storing glyph runs and obeying
 * control bytes. The operations share the page chosen by destination(), its cursor and
 * pending_wrap. A pending error turns print_text, print_next_zone, locate and cls into no-ops.
 */
#include "console/screen/text_screen.hpp"

#include <algorithm>

#include "console/runtime/flags.hpp"
#include "console/runtime/host.hpp"
#include "console/screen/control_bytes.hpp"
#include "console/screen/number_text.hpp"

namespace console {

namespace {

constexpr auto relaxed = std::memory_order_relaxed;
constexpr std::uint8_t blank = ' ';
constexpr std::uint8_t start_attribute = 7;

text_screen* current_destination = nullptr;

// A console string that is never registered: the one space of print_next_zone.
console_string* one_space() {
    static console_string* space = string_constant(" ", 1);
    return space;
}

bool inside(int row, int column) {
    return row >= 1 && row <= screen_height && column >= 1 && column <= screen_width;
}

// Row 2, column 3 gives (80 + 2) * 2 = 164, with the attribute at 165. Nothing is checked here, so
// the position must lie on the screen.
int cell_index(int row, int column) {
    return ((row - 1) * screen_width + (column - 1)) * 2;
}

int row_of(const text_screen& s) {
    return s.cursor_row.load(relaxed);
}
int column_of(const text_screen& s) {
    return s.cursor_column.load(relaxed);
}
void set_row(text_screen& s, int row) {
    s.cursor_row.store(static_cast<std::int16_t>(row), relaxed);
}
void set_column(text_screen& s, int column) {
    s.cursor_column.store(static_cast<std::int16_t>(column), relaxed);
}
bool wrap_pending(const text_screen& s) {
    return s.pending_wrap.load(relaxed) != 0;
}
void set_wrap(text_screen& s, bool on) {
    s.pending_wrap.store(on ? 1 : 0, relaxed);
}

// The area rows clamped to the screen, so that no cursor or area value can reach outside it.
int area_top(const text_screen& s) {
    return s.scroll_top < 1 ? 1 : (s.scroll_top > screen_height ? screen_height : s.scroll_top);
}
// A bottom above the top becomes the top, so the area has at least one row: 5 and 3 give row 5
// alone.
int area_bottom(const text_screen& s) {
    int top = area_top(s);
    return s.scroll_bottom < top
               ? top
               : (s.scroll_bottom > screen_height ? screen_height : s.scroll_bottom);
}

void blank_row(text_screen& s, int row, std::uint8_t attribute) {
    for (int i = cell_index(row, 1), end = i + screen_width * 2; i < end; i += 2) {
        s.cells[i].store(blank, relaxed);
        s.cells[i + 1].store(attribute, relaxed);
    }
}

// Rows outside the area keep their text, except that the last screen row is blanked even when it
// lies below the area. The cursor goes to the area's first row.
void clear_screen(text_screen& s) {
    std::uint8_t attribute = s.attribute();
    int top = area_top(s);
    int bottom = area_bottom(s);
    set_row(s, top);
    set_column(s, 1);
    for (int row = top; row <= bottom; ++row)
        blank_row(s, row, attribute);
    if (bottom < screen_height)
        blank_row(s, screen_height, attribute);
}

// Moves to column 1 of the next row and scrolls only when that row would lie below the area. With
// the area 1 to 24, row 10 leads to row 11, while rows 24 and 25 both scroll and end on row 24.
void new_line(text_screen& s) {
    int row = row_of(s) + 1;
    set_column(s, 1);
    int top = area_top(s);
    int bottom = area_bottom(s);
    if (row <= bottom) {
        set_row(s, row);
        return;
    }
    // Rows top+1..bottom move up as one block; the bottom row is blanked.
    for (int i = cell_index(top, 1), end = cell_index(bottom, 1); i < end; ++i)
        s.cells[i].store(s.cells[i + screen_width * 2].load(relaxed), relaxed);
    // The copy runs from the lowest index up, so each source byte, one row further on, is read
    // before it is overwritten. The bottom row has no source inside the area and must be blanked.
    blank_row(s, bottom, s.attribute());
    set_row(s, bottom);
}

void put_char(text_screen& s, std::uint8_t byte) {
    int row = row_of(s);
    int column = column_of(s);
    if (!inside(row, column))
        return;
    int i = cell_index(row, column);
    s.cells[i].store(byte, relaxed);
    s.cells[i + 1].store(s.attribute(), relaxed);
}

// A wrap left pending by the text before: carried out ahead of a non-empty text; an empty text
// with the new-line flag only clears it, as its own new line follows. False: nothing to print.
bool settle_pending_wrap(text_screen& s, bool empty, std::int32_t new_line_flag) {
    if (!wrap_pending(s))
        return true;
    if (!empty) {
        set_wrap(s, false);
        new_line(s);
        return true;
    }
    if (new_line_flag == 1) {
        set_wrap(s, false);
        return true;
    }
    // An empty text without a new line leaves the wrap pending for whatever prints next.
    return false;
}

// One print_text call: a handler for each control byte and one for a run of glyphs. Each takes
// the byte at next_ (a run the bytes after it as well) and moves next_ past what it took.
class text_printer {
  public:
    text_printer(text_screen& s, std::string_view bytes, std::int32_t new_line_flag)
        : s_(s),
          bytes_(bytes),
          new_line_flag_(new_line_flag),
          top_(area_top(s)),
          bottom_(area_bottom(s)) {}

    void run() {
        while (next_ < bytes_.size()) {
            // Cleared before each take, so only a wrap caused by the last byte or run suppresses
            // the closing new line. With flag 1, 80 glyphs from column 1 thus end one row down,
            // not two.
            wrap_mark_ = false;
            take(static_cast<std::uint8_t>(bytes_[next_]));
        }
        if (new_line_flag_ == 1 && !wrap_mark_)
            new_line(s_);
    }

  private:
    void take(std::uint8_t byte) {
        switch (byte) {
            case control::bell:
                return bell();
            case control::tab:
                return tab();
            case control::line_feed:
            case control::carriage_return:
                return line_feed();
            case control::home:
                return home();
            case control::form_feed:
                return form_feed();
            case control::cursor_right:
                return cursor_right();
            case control::cursor_left:
                return cursor_left();
            case control::cursor_up:
                return cursor_up();
            case control::cursor_down:
                return cursor_down();
            default:
                return glyphs();
        }
    }

    void bell() {
        current_host().sleep_ms(250);
        ++next_;
    }

    // The tab is taken again until the cursor has passed a multiple of 8.
    void tab() {
        // From column 1 the tab stores blanks in columns 1 to 8 and ends in column 9. Only the
        // take at column 8 steps past it, and does so before after_glyph, which compares next_
        // with the text's end.
        const int column = column_of(s_);
        if ((column & 7) == 0)
            ++next_;
        put_char(s_, blank);
        after_glyph(column + 1);
    }

    void line_feed() {
        new_line(s_);
        ++next_;
    }

    void home() {
        set_column(s_, 1);
        set_row(s_, top_);
        ++next_;
    }

    void form_feed() {
        clear_screen(s_);
        ++next_;
    }

    void cursor_right() {
        int row = row_of(s_);
        int column = column_of(s_);
        // Column 80 leads to column 1 of the next row, but on the area's bottom row the cursor
        // stays: moving right never scrolls.
        if (row < bottom_ || column < screen_width) {
            if (++column > screen_width) {
                ++row;
                column = 1;
            }
            set_row(s_, row);
            set_column(s_, column);
        }
        ++next_;
    }

    void cursor_left() {
        int row = row_of(s_);
        int column = column_of(s_);
        if ((row != top_ && row <= bottom_) || column != 1) {
            if (--column < 1) {
                --row;
                column = screen_width;
            }
            set_row(s_, row);
            set_column(s_, column);
        }
        ++next_;
    }

    void cursor_up() {
        const int row = row_of(s_);
        if (top_ < row && row <= bottom_)
            set_row(s_, row - 1);
        ++next_;
    }

    void cursor_down() {
        const int row = row_of(s_);
        if (top_ <= row && row < bottom_)
            set_row(s_, row + 1);
        ++next_;
    }

    // A run of glyphs that fits in the row is stored in one pass.
    void glyphs() {
        const int row = row_of(s_);
        const int column = column_of(s_);
        // With no cell to store into, the byte must still be taken, or run would never end.
        if (!inside(row, column)) {
            ++next_;
            after_glyph(column + 1);
            return;
        }
        const std::size_t start = next_;
        // The run stops at the row's end: from column 75 it takes at most 80 - 75 + 1 = 6 bytes,
        // so after_glyph gets at most column 81.
        const std::size_t limit =
            std::min(bytes_.size(), next_ + static_cast<std::size_t>(screen_width - column + 1));
        const std::uint8_t attribute = s_.attribute();
        int cell = cell_index(row, column);
        do {
            s_.cells[cell].store(static_cast<std::uint8_t>(bytes_[next_]), relaxed);
            s_.cells[cell + 1].store(attribute, relaxed);
            cell += 2;
        } while (++next_ < limit && !control::is_control(static_cast<std::uint8_t>(bytes_[next_])));
        after_glyph(column + static_cast<int>(next_ - start));
    }

    // After a glyph: the cursor moves on, or waits in column 80 after the text's last byte.
    void after_glyph(int column) {
        // next_ must already be past the glyph, because reaching the text's end decides between
        // waiting and wrapping. Waiting keeps a text that just fills the bottom row from scrolling
        // until more is printed.
        if (column <= screen_width) {
            set_column(s_, column);
        } else if (new_line_flag_ == 0 && next_ == bytes_.size()) {
            set_column(s_, screen_width);
            set_wrap(s_, true);
        } else {
            new_line(s_);
            wrap_mark_ = true;
        }
    }

    text_screen& s_;
    const std::string_view bytes_;
    const std::int32_t new_line_flag_;
    const int top_;
    const int bottom_;
    std::size_t next_ = 0;
    bool wrap_mark_ = false;
};

}  // namespace

text_screen::text_screen() {
    reset();
}

// The start attribute 7 equals what attribute() gives for colours 7 on 0. The area ends at 24, so
// scrolling leaves row 25 alone.
void text_screen::reset() {
    for (std::size_t i = 0; i < cells.size(); i += 2) {
        cells[i].store(blank, relaxed);
        cells[i + 1].store(start_attribute, relaxed);
    }
    cursor_row.store(1, relaxed);
    cursor_column.store(1, relaxed);
    pending_wrap.store(0, relaxed);
    cursor_visible.store(0, relaxed);
    cursor_start_line = 4;
    cursor_stop_line = 4;
    foreground_colour = 7;
    background_colour = 0;
    scroll_top = 1;
    scroll_bottom = 24;
}

// The cursor's visibility and its start and stop lines stay as this page had them.
void text_screen::copy_from(const text_screen& other) {
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i].store(other.cells[i].load(relaxed), relaxed);
    cursor_row.store(other.cursor_row.load(relaxed), relaxed);
    cursor_column.store(other.cursor_column.load(relaxed), relaxed);
    pending_wrap.store(other.pending_wrap.load(relaxed), relaxed);
    foreground_colour = other.foreground_colour;
    background_colour = other.background_colour;
    scroll_top = other.scroll_top;
    scroll_bottom = other.scroll_bottom;
}

// Foreground bit 4 moves up to bit 7, and the background keeps only three bits. Foreground 30 on
// background 1 gives 14 + 16 + 128 = 158.
std::uint8_t text_screen::attribute() const {
    return static_cast<std::uint8_t>((foreground_colour & 15) | ((background_colour & 7) << 4) |
                                     ((foreground_colour & 16) << 3));
}

std::uint8_t text_screen::char_at(int row, int column) const {
    return inside(row, column) ? cells[cell_index(row, column)].load(relaxed) : 0;
}

std::uint8_t text_screen::attr_at(int row, int column) const {
    return inside(row, column) ? cells[cell_index(row, column) + 1].load(relaxed) : 0;
}

std::string text_screen::row_text(int row) const {
    std::string text;
    if (row < 1 || row > screen_height)
        return text;
    text.resize(screen_width);
    for (int column = 1; column <= screen_width; ++column)
        text[column - 1] = static_cast<char>(char_at(row, column));
    return text;
}

text_screen& display_page() {
    static text_screen page;
    return page;
}

text_screen& destination() {
    return current_destination != nullptr ? *current_destination : display_page();
}

// Only the pointer is kept, so the page must stay alive until another call replaces it.
void set_destination(text_screen* page) {
    current_destination = page;
}

void put_char(std::uint8_t byte) {
    put_char(destination(), byte);
}

void new_line() {
    new_line(destination());
}

// Flag 1 ends the line after the text, flag 0 leaves the cursor there. If the item before filled
// column 80, an empty text with flag 1 clears the waiting wrap and makes just one new line.
void print_text(console_string* text, std::int32_t new_line_flag) {
    if (pending_error() != 0)
        return;
    text_screen& s = destination();
    std::string_view bytes = string_bytes(text);
    if (settle_pending_wrap(s, bytes.empty(), new_line_flag))
        text_printer(s, bytes, new_line_flag).run();
}

void print_fit(console_string* item) {
    text_screen& s = destination();
    if (wrap_pending(s))
        return;
    std::int64_t column = column_of(s);
    if (column == 1)
        return;
    // From column 75 an item of 6 bytes ends in column 80 and stays; one of 7 would reach 81 and
    // gets a new row first.
    if (column + string_length(item) - 1 > screen_width)
        new_line(s);
}

void print_next_zone() {
    if (pending_error() != 0)
        return;
    text_screen& s = destination();
    if (wrap_pending(s)) {
        new_line(s);
        set_wrap(s, false);
        return;
    }
    for (;;) {
        print_text(one_space(), 0);
        // The stops are columns 15, 29, 43 and 57. Testing after the space makes a cursor already
        // on 15 go on to 29. Past 57 the spaces run until the cursor stands in column 80.
        int column = column_of(s);
        if (column == 1 || ((column - 1) % 14 == 0 && column <= 67) || column >= screen_width)
            return;
    }
}

void locate(std::int32_t row, std::int32_t column, std::int32_t cursor_flag, std::int32_t start,
            std::int32_t stop, std::uint32_t given_mask) {
    if (pending_error() != 0)
        return;
    text_screen& s = destination();
    // Each mask bit marks an argument as given. All given values are tested before any is stored,
    // so a refused call leaves the page unchanged.
    const bool row_given = (given_mask & 1) != 0;
    const bool column_given = (given_mask & 2) != 0;
    const bool flag_given = (given_mask & 4) != 0;
    const bool start_given = (given_mask & 8) != 0;
    const bool stop_given = (given_mask & 16) != 0;
    // Rows outside the screen are refused as well, so the cursor never leaves it.
    if ((row_given && (row < area_top(s) || row > screen_height)) ||
        (column_given && (column < 1 || column > screen_width)) ||
        (flag_given && (cursor_flag < 0 || cursor_flag > 1)) ||
        (start_given && (start < 0 || start > 31)) || (stop_given && (stop < 0 || stop > 31))) {
        raise_error(error::illegal_function_call);
        return;
    }
    if (row_given) {
        set_row(s, row);
        // Otherwise the next text would first make a new line and leave the position just set.
        set_wrap(s, false);
    }
    if (column_given) {
        set_column(s, column);
        set_wrap(s, false);
    }
    if (flag_given)
        s.cursor_visible.store(static_cast<std::uint8_t>(cursor_flag), relaxed);
    if (start_given)
        s.cursor_start_line = static_cast<std::uint8_t>(start);
    if (stop_given)
        s.cursor_stop_line = static_cast<std::uint8_t>(stop);
}

void cls(std::int32_t, std::uint32_t, std::int32_t) {
    // The games clear with nothing given; a mode or colour is not acted on.
    if (pending_error() != 0)
        return;
    clear_screen(destination());
}

// A code outside 0 to 255 raises the error but still returns string_new's result.
console_string* chr(std::int32_t code) {
    if (code < 0 || code > 255) {
        raise_error(error::illegal_function_call);
        return string_new(0, 1);
    }
    console_string* s = string_new(1, 1);
    if (s != nullptr)
        string_data(s)[0] = static_cast<char>(code);
    return s;
}

print_line::print_line() : work_string_(string_new(0, 0)) {}

print_line::~print_line() {
    string_free(work_string_);
}

print_line& print_line::operator<<(print_item it) {
    // Once set, stopped_ holds for the rest of the line, even if the error is cleared meanwhile.
    if (stopped_ || pending_error() != 0) {
        stopped_ = true;
        return *this;
    }
    if (it.what == print_item::kind::zone) {
        print_next_zone();
        return *this;
    }
    console_string* value = it.string;
    // The space belongs to the item, so print_fit counts it: a number of 5 characters needs 6
    // columns.
    if (it.what == print_item::kind::number)
        value = string_concat(format_single(it.value), string_from_cstr(" "));
    string_assign(work_string_, value);
    if (pending_error() != 0) {
        stopped_ = true;
        return *this;
    }
    print_fit(work_string_);
    print_text(work_string_, 0);
    return *this;
}

void print_line::finish(line_end end) {
    if (stopped_ || pending_error() != 0 || end == line_end::semicolon)
        return;
    print_text(nullptr, 1);
}

// The loop needs no early exit, as the print_line skips the remaining items and the closing new
// line after an error.
void print_statement(std::initializer_list<print_item> items, line_end end) {
    print_line line;
    for (const print_item& it : items)
        line << it;
    line.finish(end);
}

}  // namespace console
