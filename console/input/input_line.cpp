// The number prompt: keys taken from the ring, refused as they are typed when they cannot extend
// a valid single-precision entry, echoed on the screen, and the value stored at Enter.

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "console/input/input_line.hpp"
#include "console/input/keyboard.hpp"
#include "console/runtime/flags.hpp"
#include "console/runtime/host.hpp"
#include "console/screen/control_bytes.hpp"
#include "console/screen/text_screen.hpp"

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

// A decimal entry cut into its parts: [-] mantissa [letter [sign] exponent digits].
struct decimal_entry {
    std::string_view mantissa;                           // digits and at most one point
    std::size_t point = std::string_view::npos;          // in the mantissa
    std::size_t first_nonzero = std::string_view::npos;  // the first digit other than 0
    bool letter = false;
    bool negative_exponent = false;
    std::string_view exponent_digits;
};

// The shape: an optional minus sign, digits with at most one point, then optionally the letter
// E or e, a sign and digits.
bool cut_decimal(std::string_view s, decimal_entry& entry) {
    if (!s.empty() && s[0] == '-')
        s.remove_prefix(1);
    std::size_t end = 0;
    for (; end < s.size(); ++end) {
        const char c = s[end];
        if (c == '.') {
            if (entry.point != std::string_view::npos)
                return false;
            entry.point = end;
        } else if (!is_digit(c)) {
            break;
        } else if (c != '0' && entry.first_nonzero == std::string_view::npos) {
            entry.first_nonzero = end;
        }
    }
    entry.mantissa = s.substr(0, end);
    s.remove_prefix(end);
    if (s.empty())
        return true;
    if (s[0] != 'E' && s[0] != 'e')
        return false;
    entry.letter = true;
    s.remove_prefix(1);
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        entry.negative_exponent = s[0] == '-';
        s.remove_prefix(1);
    }
    for (char c : s)
        if (!is_digit(c))
            return false;
    entry.exponent_digits = s;
    return true;
}

bool has_nonzero_digit(const decimal_entry& entry) {
    return entry.first_nonzero != std::string_view::npos;
}

// A 0 that is the first digit ends the entry or is followed by the point.
bool leading_zero_passes(const decimal_entry& entry) {
    const std::string_view m = entry.mantissa;
    if (m.empty() || m[0] != '0')
        return true;
    return m.size() > 1 ? m[1] == '.' : !entry.letter;
}

// The exponent letter needs a digit right before it and a digit other than 0 somewhere before.
bool exponent_letter_passes(const decimal_entry& entry) {
    const std::string_view m = entry.mantissa;
    return !entry.letter || (has_nonzero_digit(entry) && is_digit(m.back()));
}

// An exponent whose first digit is 0 ends there.
bool exponent_digits_pass(const decimal_entry& entry) {
    const std::string_view e = entry.exponent_digits;
    return e.size() < 2 || e[0] != '0';
}

// The exponent's value; past 100000 it is far beyond every limit and stops growing, so that no
// count of digits can overflow it.
int exponent_of(const decimal_entry& entry) {
    int e = 0;
    for (char c : entry.exponent_digits)
        if (e < 100000)
            e = e * 10 + (c - '0');
    return entry.negative_exponent ? -e : e;
}

// The first up to 7 digits from the first one other than 0, across the point.
std::string significant_digits(const decimal_entry& entry) {
    std::string digits;
    for (char c : entry.mantissa.substr(entry.first_nonzero))
        if (c != '.' && digits.size() < 7)
            digits += c;
    return digits;
}

// The size: d digits before the point (a leading 0 before the point counts none), f after it,
// z zeros right after the point (a lone 0 after the point counts for neither), e the exponent
// and p the place of the first digit other than 0; the limits of a single, in digits.
bool size_passes(const decimal_entry& entry) {
    const std::string_view m = entry.mantissa;
    const bool point = entry.point != std::string_view::npos;
    const std::string_view whole = m.substr(0, entry.point);
    const std::string_view fraction = point ? m.substr(entry.point + 1) : std::string_view();
    const int d = point && whole == "0" ? 0 : static_cast<int>(whole.size());
    int f = static_cast<int>(fraction.size());
    int z = 0;
    while (z < f && fraction[static_cast<std::size_t>(z)] == '0')
        ++z;
    if (z == 1 && f == 1)
        z = f = 0;
    if (z >= 44)
        return false;
    if (!has_nonzero_digit(entry))
        return true;

    const int e = exponent_of(entry);
    const int p = d > 0 ? d + e : e - z;
    if (p > 39 || (p == 39 && compare_with_limit(significant_digits(entry), "3402823") > 0))
        return false;
    if (f > 0 && (d > 0 ? d + f > 8 : f - z > 8))
        return false;
    if (p < -44 || (p == -44 && compare_with_limit(significant_digits(entry), "1401298") < 0))
        return false;
    return true;
}

// The rules of a decimal entry, in their order.
bool decimal_entry_passes(std::string_view s) {
    decimal_entry entry;
    return cut_decimal(s, entry) && leading_zero_passes(entry) && exponent_letter_passes(entry) &&
           exponent_digits_pass(entry) && size_passes(entry);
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
            case control::carriage_return:  // Enter
                return true;
            case control::backspace:
                if (!entry_.empty()) {
                    entry_.pop_back();
                    redraw();
                    validate();
                }
                return false;
            case control::tab:
                for (std::size_t n = 8 - entry_.size() % 8; n > 0; --n)
                    type(' ');
                return false;
            case control::bell:
                print_text(chr(control::bell), 0);
                return false;
            default:
                if (!control::is_control(character))  // the other control bytes do nothing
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
