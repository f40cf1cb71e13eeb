#include <gtest/gtest.h>

#include "console/flags.hpp"
#include "fake_host.hpp"

using namespace console;

namespace {

class Errors : public ::testing::Test {
  protected:
    console_test::fake_host host;
};

TEST_F(Errors, SubscriptErrorDialogReadsByteForByte) {
    raise_error(9);
    set_error_line(23);
    report_error();
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "Unhandled Error #9");
    EXPECT_EQ(host.boxes[0].text, "Line: 23 (in main module)\nSubscript out of range\nContinue?");
    EXPECT_EQ(host.boxes[0].buttons, box_buttons::yes_no);
    EXPECT_EQ(pending_error(), 0u);
}

}  // namespace
