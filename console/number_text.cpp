#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/number_text.hpp"

namespace console {

namespace {

console_string* temporary_copy(const char* bytes, int size) {
    console_string* s = string_new(static_cast<std::uint32_t>(size), 1);
    if (s != nullptr && size > 0)
        std::memcpy(string_data(s), bytes, static_cast<std::size_t>(size));
    return s;
}

}  // namespace

// The number text: the seven digits of "% .6E" without their trailing zeros, in E form for a
// large exponent or a long fraction, otherwise in fixed form without the 0 before the point.
//
// The fixed form is laid out from the same seven rounded digits instead of a second "% .*f"
// pass: that pass rounds the same exact value at the same place, or at a coarser one where the
// rounded digits are zeros, so both give the same text (the tests hold them side by side).
console_string* format_single(float value) {
    char e_form[48];
    auto wide = static_cast<double>(value);
    int length = std::snprintf(e_form, sizeof e_form, "% .6E", wide);
    if (!std::isfinite(wide) || length < 13)
        return temporary_copy(e_form, length);

    // e_form: sign, digit, point, six digits, "E", exponent sign, two or three digits.
    const char digits[7] = {e_form[1], e_form[3], e_form[4], e_form[5],
                            e_form[6], e_form[7], e_form[8]};
    int count = 7;
    while (count > 0 && digits[count - 1] == '0')
        --count;
    if (count == 0)
        return string_literal(" 0", 2);
    const int exponent = std::atoi(e_form + 10);

    char text[48];
    int size = 0;
    text[size++] = e_form[0];
    if (exponent >= 7 || exponent - count < -8) {
        text[size++] = digits[0];
        if (count > 1) {
            text[size++] = '.';
            for (int i = 1; i < count; ++i)
                text[size++] = digits[i];
        }
        text[size++] = 'E';
        text[size++] = exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(exponent);
        if (magnitude >= 100)
            text[size++] = static_cast<char>('0' + magnitude / 100);
        text[size++] = static_cast<char>('0' + magnitude / 10 % 10);
        text[size++] = static_cast<char>('0' + magnitude % 10);
    } else if (exponent < 0) {
        text[size++] = '.';
        for (int i = exponent + 1; i < 0; ++i)
            text[size++] = '0';
        for (int i = 0; i < count; ++i)
            text[size++] = digits[i];
    } else {
        for (int i = 0; i <= exponent; ++i)
            text[size++] = i < count ? digits[i] : '0';
        if (count > exponent + 1) {
            text[size++] = '.';
            for (int i = exponent + 1; i < count; ++i)
                text[size++] = digits[i];
        }
    }
    return temporary_copy(text, size);
}

}  // namespace console
