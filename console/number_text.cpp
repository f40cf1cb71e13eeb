#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/text_screen.hpp"

namespace console {

// The number text: "% .6E" of the value, trailing zeros dropped from its seven digits, then the
// E form for large exponents or long fractions and the fixed form without its leading 0 otherwise.
console_string* format_single(float value) {
    char text[48];
    auto wide = static_cast<double>(value);
    int length = std::snprintf(text, sizeof text, "% .6E", wide);
    if (!std::isfinite(wide) || length < 13) {
        console_string* s = string_new(static_cast<std::uint32_t>(length), 1);
        if (s != nullptr)
            std::memcpy(string_data(s), text, length);
        return s;
    }
    if (length == 13) {  // two exponent digits: widen to three
        std::memmove(text + 12, text + 11, 2);
        text[11] = '0';
        text[14] = '\0';
    }

    int digits = 7;
    for (int position = 8; position >= 1; --position) {
        if (text[position] == '.')
            continue;
        if (text[position] != '0')
            break;
        --digits;
    }
    if (digits == 0)
        return string_literal(" 0", 2);

    int exponent = std::atoi(text + 10);
    char result[48];
    int size = 0;
    if (exponent >= 7 || exponent - digits < -8) {
        result[size++] = text[0];
        result[size++] = text[1];
        if (digits > 1) {
            result[size++] = '.';
            std::memcpy(result + size, text + 3, digits - 1);
            size += digits - 1;
        }
        size += std::snprintf(result + size, sizeof result - size, "E%c%02d", text[10],
                              std::abs(exponent));
    } else {
        int after_point = digits - exponent - 1;
        if (after_point < 0)
            after_point = 0;
        size = std::snprintf(result, sizeof result, "% .*f", after_point, wide);
        if (result[1] == '0') {
            std::memmove(result + 1, result + 2, size - 1);
            --size;
        }
    }
    console_string* s = string_new(static_cast<std::uint32_t>(size), 1);
    if (s != nullptr)
        std::memcpy(string_data(s), result, size);
    return s;
}

}  // namespace console
