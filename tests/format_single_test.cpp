#include <gtest/gtest.h>

#include "console/text_screen.hpp"
#include "fake_host.hpp"

using namespace console;

namespace {

std::string number_text(float value) {
    return std::string(string_bytes(format_single(value)));
}

struct number_case {
    float value;
    const char* text;
};

class FormatSingle : public ::testing::Test {
  protected:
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

}  // namespace
