// The number prompt: keys taken from the ring, refused as they are typed when they cannot extend
// a valid single-precision entry, echoed on the screen, and the value stored at Enter.

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "console/flags.hpp"
#include "console/host.hpp"
#include "console/input_line.hpp"
#include "console/keyboard.hpp"
#include "console/text_screen.hpp"

namespace console {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Compares the first up to 7 significant digits with a limit's digits: < 0 when the entry's
// digits are smaller at the first difference, > 0 when greater, 0 when they run out equal.
int compare_with_limit(std::string_view significant, std::string_view limit) {
    for (std::size_t i = 0; i < significant.size() && i < limit.size(); ++i)
        if (significant[i] != limit[i])
            return significant[i] < limit[i] ? -1 : 1;
    return 0;
}

bool based_entry_passes(std::string_view s) {
    // s[0] is the ampersand.
    if (s.size() == 1)
        return true;
    const char base = s[1];
    const std::string_view digits = s.substr(2);
    if (base == 'H' || base == 'h') {
        if (digits.size() > 16)
            return false;
        for (char c : digits)
            if (!is_digit(c) && !(c >= 'A' && c <= 'F') && !(c >= 'a' && c <= 'f'))
                return false;
        return true;
    }
    if (base == 'O' || base == 'o') {
        if (digits.size() > 22 || (digits.size() == 22 && digits[0] > '1'))
            return false;
        for (char c : digits)
            if (c < '0' || c > '7')
                return false;
        return true;
    }
    return false;
}

bool decimal_entry_passes(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-')
        ++i;

    int before_point = 0;       // d
    int after_point = 0;        // f
    int zeros_after_point = 0;  // z
    bool point = false;
    bool leading_zero = false;
    bool nonzero = false;
    std::string significant;  // first digits from the first one other than 0

    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (is_digit(c)) {
            const bool first_digit = before_point == 0 && !point && !leading_zero;
            if (first_digit && c == '0') {
                // A leading 0 ends the entry or is followed by the point.
                if (i + 1 < s.size() && s[i + 1] != '.')
                    return false;
                leading_zero = true;
                continue;
            }
            if (c != '0')
                nonzero = true;
            if (point) {
                if (after_point == zeros_after_point && c == '0')
                    ++zeros_after_point;
                ++after_point;
            } else {
                ++before_point;
            }
            if (nonzero && significant.size() < 7)
                significant += c;
        } else if (c == '.') {
            if (point)
                return false;
            point = true;
        } else {
            break;
        }
    }
    if (leading_zero && !point)
        before_point = 1;  // "0" or "-0": a digit, but never a digit other than 0

    int exponent = 0;
    if (i < s.size()) {
        const char c = s[i];
        if (c != 'E' && c != 'e')
            return false;
        // The letter needs a digit other than 0 before it and a digit right before it.
        if (!nonzero || !is_digit(s[i - 1]))
            return false;
        ++i;
        int sign = 1;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
            sign = s[i] == '-' ? -1 : 1;
            ++i;
        }
        if (i < s.size() && s[i] == '0' && i + 1 < s.size())
            return false;
        for (; i < s.size(); ++i) {
            if (!is_digit(s[i]))
                return false;
            if (exponent < 100000)
                exponent = exponent * 10 + (s[i] - '0');
        }
        exponent *= sign;
    }

    if (zeros_after_point == 1 && after_point == 1)
        zeros_after_point = after_point = 0;
    if (zeros_after_point >= 44)
        return false;
    if (!nonzero)
        return true;

    const int p = before_point > 0 ? before_point + exponent : exponent - zeros_after_point;
    if (p > 39 || (p == 39 && compare_with_limit(significant, "3402823") > 0))
        return false;
    if (after_point > 0) {
        if (before_point > 0 ? before_point + after_point > 8 : after_point - zeros_after_point > 8)
            return false;
    }
    if (p < -44 || (p == -44 && compare_with_limit(significant, "1401298") < 0))
        return false;
    return true;
}

// The text that holds the number: the entry itself, or what stands between its quotes.
bool number_text_of(std::string_view entry, std::string_view& number) {
    if (!entry.empty() && entry[0] == '"') {
        const std::size_t close = entry.find('"', 1);
        if (close != std::string_view::npos && close + 1 != entry.size())
            return false;  // nothing may follow the closing quote
        number =
            entry.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        return true;
    }
    number = entry;
    return entry.find('"') == std::string_view::npos;
}

}  // namespace

bool single_entry_passes(std::string_view entry) {
    std::string_view number;
    if (!number_text_of(entry, number))
        return false;
    if (number.find(',') != std::string_view::npos)
        return false;
    if (!number.empty() && number[0] == '&')
        return based_entry_passes(number);
    return decimal_entry_passes(number);
}

float single_entry_value(std::string_view entry) {
    std::string_view number;
    number_text_of(entry, number);
    if (!number.empty() && number[0] == '&') {
        if (number.size() <= 2)
            return 0;
        const int base = number[1] == 'H' || number[1] == 'h' ? 16 : 8;
        std::uint64_t value = 0;
        for (char c : number.substr(2)) {
            const int digit = is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
            value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        }
        return static_cast<float>(value);
    }
    bool digit = false;
    for (char c : number)
        digit = digit || is_digit(c);
    if (!digit)
        return 0;
    const std::string text(number);
    return std::strtof(text.c_str(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The variable table and the prompt.

namespace {

constexpr std::uint32_t single_type_word = 4;  // a single-precision float of 4 bytes

struct input_variable {
    std::uint32_t type_word = 0;
    void* address = nullptr;
};
input_variable variable_table[1];

class number_prompt {
  public:
    number_prompt(text_screen& snapshot, text_screen& working, float& variable)
        : snapshot_(snapshot), working_(working), variable_(variable) {}

    // Returns false when the stop sequence ended the wait.
    bool read() {
        for (;;) {
            std::uint8_t character = 0;
            std::uint8_t scan = 0;
            if (!wait_for_key(character, scan))
                return false;
            if (character == 0 && scan != 0)
                continue;  // extended keys do nothing here
            const std::uint32_t mark = temp_string_mark();
            const bool finished = act_on(character);
            free_temp_strings(mark, 0);
            if (finished)
                return true;
        }
    }

  private:
    bool wait_for_key(std::uint8_t& character, std::uint8_t& scan) {
        for (;;) {
            if (flags().stop_now.load() != 0)
                return false;
            if (keyboard_ring().pop(character, scan))
                return true;
            current_host().sleep_ms(10);
        }
    }

    bool act_on(std::uint8_t character) {
        switch (character) {
            case 13:
                return true;
            case 8:
                if (!entry_.empty()) {
                    entry_.pop_back();
                    redraw();
                    validate();
                }
                return false;
            case 9:
                for (std::size_t n = 8 - entry_.size() % 8; n > 0; --n)
                    type(' ');
                return false;
            case 7:
                print_text(chr(7), 0);
                return false;
            case 10:
            case 11:
            case 12:
            case 28:
            case 29:
            case 30:
            case 31:
                return false;
            default:
                type(character);
                return false;
        }
    }

    void type(std::uint8_t character) {
        if (entry_.size() >= 255)
            return;
        entry_.push_back(static_cast<char>(character));
        print_text(chr(character), 0);
        if (!validate()) {
            entry_.pop_back();
            redraw();
            validate();
        }
    }

    bool validate() {
        if (!single_entry_passes(entry_))
            return false;
        variable_ = single_entry_value(entry_);
        return true;
    }

    // The page as it was when the prompt started, with the entry printed again from the
    // prompt's cursor: a refused key never shows, and Backspace removes the last character.
    void redraw() {
        working_.copy_from(snapshot_);
        set_destination(&working_);
        for (char c : entry_)
            print_text(chr(static_cast<std::uint8_t>(c)), 0);
        set_destination(nullptr);
        display_page().copy_from(working_);
        display_page().cursor_visible.store(1, std::memory_order_relaxed);  // still waiting
    }

    text_screen& snapshot_;
    text_screen& working_;
    float& variable_;
    std::string entry_;
};

}  // namespace

void set_input_variable(float* variable) {
    variable_table[0] = {single_type_word, variable};
}

void input_line(std::int32_t count, std::int32_t new_line_flag) {
    if (pending_error() != 0)
        return;
    // The games read exactly one single per prompt; nothing else is supported.
    if (count != 1 || variable_table[0].type_word != single_type_word ||
        variable_table[0].address == nullptr)
        return;

    std::unique_ptr<text_screen> snapshot(new (std::nothrow) text_screen);
    if (!snapshot) {
        raise_error(error::prompt_snapshot_out_of_memory);  // critical: ends the process
        return;
    }
    std::unique_ptr<text_screen> working(new (std::nothrow) text_screen);
    if (!working) {
        raise_error(error::prompt_screen_out_of_memory);
        return;
    }

    text_screen& page = display_page();
    snapshot->copy_from(page);
    working->copy_from(page);
    const std::uint8_t cursor_before = page.cursor_visible.load(std::memory_order_relaxed);
    page.cursor_visible.store(1, std::memory_order_relaxed);

    float& variable = *static_cast<float*>(variable_table[0].address);
    variable = 0;
    number_prompt prompt(*snapshot, *working, variable);
    if (!prompt.read())
        return;  // the stop sequence: no new line, nothing restored; the game parks

    if (new_line_flag != 0)
        print_text(string_literal("", 0), 1);
    page.cursor_visible.store(cursor_before, std::memory_order_relaxed);
}

}  // namespace console
