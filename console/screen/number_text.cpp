#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/screen/number_text.hpp"

namespace console {

namespace {

console_string* temporary_copy(const char* bytes, int size) {
    console_string* s = string_new(static_cast<std::uint32_t>(size), 1);
    if (s != nullptr && size > 0)
        std::memcpy(string_data(s), bytes, static_cast<std::size_t>(size));
    return s;
}

// The seven digits of "% .6E" and what they stand for.
struct rounded_digits {
    char sign;  // ' ' or '-'
    char digits[7];
    int count;  // without the trailing zeros: 0 only for a zero value
    int exponent;
};

// e_form: sign, digit, point, six digits, "E", exponent sign, two or three digits (`length`
// bytes in all). The exponent is read by hand: strtol would cost a fifth of the whole.
rounded_digits read_e_form(const char* e_form, int length) {
    int magnitude = 0;
    for (int i = 11; i < length; ++i)
        magnitude = magnitude * 10 + (e_form[i] - '0');
    rounded_digits r{e_form[0],
                     {e_form[1], e_form[3], e_form[4], e_form[5], e_form[6], e_form[7], e_form[8]},
                     7,
                     e_form[10] == '-' ? -magnitude : magnitude};
    while (r.count > 0 && r.digits[r.count - 1] == '0')
        --r.count;
    return r;
}

// The writers below take the place to write at and return the place after what they wrote.

// "1.234568E+07": the digits, then the exponent in two digits (three from 100 on).
char* put_e_form(char* out, const rounded_digits& r) {
    *out++ = r.digits[0];
    if (r.count > 1) {
        *out++ = '.';
        for (int i = 1; i < r.count; ++i)
            *out++ = r.digits[i];
    }
    *out++ = 'E';
    *out++ = r.exponent < 0 ? '-' : '+';
    const int magnitude = std::abs(r.exponent);
    if (magnitude >= 100)
        *out++ = static_cast<char>('0' + magnitude / 100);
    *out++ = static_cast<char>('0' + magnitude / 10 % 10);
    *out++ = static_cast<char>('0' + magnitude % 10);
    return out;
}

// A magnitude below 1: ".000123", no 0 before the point.
char* put_fraction(char* out, const rounded_digits& r) {
    *out++ = '.';
    for (int i = r.exponent + 1; i < 0; ++i)
        *out++ = '0';
    for (int i = 0; i < r.count; ++i)
        *out++ = r.digits[i];
    return out;
}

// A magnitude of 1 or more: "19683", "2.5", the digits padded with zeros up to the point.
char* put_fixed(char* out, const rounded_digits& r) {
    for (int i = 0; i <= r.exponent; ++i)
        *out++ = i < r.count ? r.digits[i] : '0';
    if (r.count > r.exponent + 1) {
        *out++ = '.';
        for (int i = r.exponent + 1; i < r.count; ++i)
            *out++ = r.digits[i];
    }
    return out;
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

    const rounded_digits r = read_e_form(e_form, length);
    if (r.count == 0)
        return string_literal(" 0", 2);
    char text[48];
    text[0] = r.sign;
    char* end = nullptr;
    if (r.exponent >= 7 || r.exponent - r.count < -8)
        end = put_e_form(text + 1, r);
    else if (r.exponent < 0)
        end = put_fraction(text + 1, r);
    else
        end = put_fixed(text + 1, r);
    return temporary_copy(text, static_cast<int>(end - text));
}

}  // namespace console
