/*
 * Checks the text that format_single gives for single-precision numbers, and how such numbers look
 * when printed. Two tables hold values with their literal texts. A sweep of 300000 values then
 * compares format_single with reference_text, a second implementation built on snprintf, which the
 * table of awkward values has itself been checked against. Values that are not finite are tested
 * apart, because reference_text handles finite ones only.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "console/screen/number_text.hpp"
#include "console/screen/text_screen.hpp"
#include "console/testing/screen_rows.hpp"
#include "fake_host.hpp"

using namespace console;
using console::testing::padded;

namespace {

std::string number_text(float value) {
    return std::string(string_bytes(format_single(value)));
}

// The number text built the long way, step by step: "% .6E" with its exponent widened
// to three digits, the digit count from the scan of positions 8 to 1, then the E form or the
// "% .*f" fixed form without its leading 0.
std::string reference_text(float value) {
    auto wide = static_cast<double>(value);
    char e_form[32];
    std::snprintf(e_form, sizeof e_form, "% .6E", wide);
    if (std::strlen(e_form) == 13) {  // a two-digit exponent: widen it to three
        // Moves the two exponent digits and the terminating null one place right, so "E+07"
        // becomes "E+007". Every exponent then starts at position 10 with its sign.
        std::memmove(e_form + 12, e_form + 11, 3);
        e_form[11] = '0';
    }
    std::string e(e_form);
    // Counts significant digits by dropping trailing zeros from seven. " 2.500000E+000" leaves 2.
    // Only a zero value loses its leading digit too and reaches 0, which also takes the sign off
    // -0.
    int d = 7;
    for (int position = 8; position >= 1; --position) {
        if (e[position] == '.')
            continue;
        if (e[position] != '0')
            break;
        --d;
    }
    if (d == 0)
        return " 0";
    int exponent = std::atoi(e.c_str() + 10);
    // The fixed form needs d - exponent - 1 decimals, and the second condition is true when that
    // exceeds 7. 1E-07 has d = 1 and needs 7, so it stays fixed; 1.5E-07 has d = 2, needs 8 and
    // takes the E form.
    if (exponent >= 7 || exponent - d < -8) {
        std::string out = e.substr(0, 2);
        if (d > 1)
            out.append(".").append(e, 3, d - 1);
        char tail[16];
        std::snprintf(tail, sizeof tail, "E%c%02d", e[10], std::abs(exponent));
        return out + tail;
    }
    char fixed[64];
    // For 10, d - exponent - 1 is -1. Without the max, printf would take a negative precision as
    // none given and print six decimals.
    std::snprintf(fixed, sizeof fixed, "% .*f", std::max(0, d - exponent - 1), wide);
    std::string out(fixed);
    if (out[1] == '0')
        out.erase(1, 1);
    return out;
}

struct number_case {
    float value;
    const char* text;
};

class FormatSingle : public ::testing::Test {
  protected:
    // Made anew for each test, so the runtime is reset before it and the previous host restored
    // after it.
    console_test::fake_host host;
};

TEST_F(FormatSingle, GivesTheTextsOfTheTable) {
    const number_case cases[] = {
        {0.0f, " 0"},
        {1.0f, " 1"},
        {3.0f, " 3"},
        {10.0f, " 10"},
        {16.0f, " 16"},
        {19683.0f, " 19683"},
        {-1.0f, "-1"},
        {0.5f, " .5"},
        {-0.25f, "-.25"},
        {2.5f, " 2.5"},
        {9999999.0f, " 9999999"},
        {10000000.0f, " 1E+07"},
        {12345678.0f, " 1.234568E+07"},
        {0.000001f, " .000001"},
        {0.00000001f, " 1E-08"},
    };
    for (const number_case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(number_text(c.value), c.text);
    }
}

TEST_F(FormatSingle, AwkwardValues) {
    const number_case cases[] = {
        {-0.0f, " 0"},
        {0.1234567f, " .1234567"},       // 7 digits after the point: plain
        {0.01234567f, " 1.234567E-02"},  // would need 8: E form
        {0.0000015f, " .0000015"},
        {0.00000015f, " 1.5E-07"},
        {0.0000001f, " .0000001"},
        {-0.00000001f, "-1E-08"},
        {123456.7f, " 123456.7"},
        {1234567.0f, " 1234567"},
        {1000000.0f, " 1000000"},
        {16777216.0f, " 1.677722E+07"},
        {0.99999994f, " .9999999"},
        {1.0f / 3.0f, " .3333333"},
        {2.0f / 3.0f, " .6666667"},
        {0.3f, " .3"},
        {FLT_MAX, " 3.402823E+38"},
        {-FLT_MAX, "-3.402823E+38"},
        {FLT_MIN, " 1.175494E-38"},
        {FLT_TRUE_MIN, " 1.401298E-45"},
        {1e38f, " 1E+38"},
        {1.5e-40f, " 1.500006E-40"},  // denormal
    };
    for (const number_case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(number_text(c.value), c.text);
        // Checks the reference against literal texts too, since the sweep below relies on it.
        EXPECT_EQ(reference_text(c.value), c.text);
    }
}

TEST_F(FormatSingle, AgreesWithTheStepsAcrossTheSingleRange) {
    std::vector<float> values;
    for (int e = -45; e <= 38; ++e) {
        float power = std::strtof(("1e" + std::to_string(e)).c_str(), nullptr);
        // Tries both neighbours of each power of ten, where the digit count and exponent change.
        // Products too large for a float become infinite and are dropped.
        for (float v : {power, std::nextafter(power, 0.0f), std::nextafter(power, FLT_MAX),
                        power * 9.999999f, power * 1.5f, power * 9.9999995f})
            if (std::isfinite(v))
                values.insert(values.end(), {v, -v});
    }
    for (float v : {9999999.0f, 9999998.5f, 8388607.5f, 8388608.0f, 999999.94f, 0.99999994f})
        values.insert(values.end(), {v, -v});
    std::mt19937 random(2024);
    std::uniform_int_distribution<std::uint32_t> bits;
    while (values.size() < 300000) {
        // Random bit patterns spread over the exponents evenly, so tiny and huge values come up as
        // often as ordinary ones.
        float v = std::bit_cast<float>(bits(random));
        if (std::isfinite(v))
            values.push_back(v);
    }
    int mismatches = 0;
    for (float v : values) {
        std::string got = number_text(v);
        std::string expected = reference_text(v);
        if (got != expected && ++mismatches <= 10)
            ADD_FAILURE() << "value " << std::hexfloat << v << ": " << got << " vs " << expected;
        // Both texts are std::string copies by now, so they do not depend on the temporaries.
        free_temp_strings(0, 0);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(FormatSingle, ValuesThatAreNotFiniteKeepThePlatformText) {
    EXPECT_EQ(number_text(INFINITY), " INF");
    EXPECT_EQ(number_text(-INFINITY), "-INF");
    // The sign printed for a NaN can vary, so the first character is left out.
    EXPECT_EQ(number_text(NAN).substr(1), "NAN");
}

TEST_F(FormatSingle, NumberItemsPrintWithOneSpaceAfter) {
    const float zero = 0, minus_one = -1, large = 12345678;
    print_statement({item(zero), item("|"), item(minus_one), item("|"), item(large)},
                    line_end::semicolon);
    EXPECT_EQ(console_test::row(1), padded(" 0 |-1 | 1.234568E+07 "));
}

}  // namespace
