#include <gtest/gtest.h>

#include "console/text_screen.hpp"
#include "fake_host.hpp"

using namespace console;
using console_test::padded;
using console_test::row;

namespace {

class TextScreen : public ::testing::Test {
  protected:
    console_test::fake_host host;
    text_screen& screen = display_page();
    int cursor_row() const { return screen.cursor_row.load(); }
    int cursor_column() const { return screen.cursor_column.load(); }
    bool wrap() const { return screen.pending_wrap.load() != 0; }
};

TEST_F(TextScreen, PrintStatementOfTextAndNumbers) {
    print_statement({item("Sticks:"), item(8.0f), item(-1.0f)});
    EXPECT_EQ(row(1), padded("Sticks: 8 -1 "));
    EXPECT_EQ(cursor_row(), 2);
    EXPECT_EQ(cursor_column(), 1);
}

}  // namespace
