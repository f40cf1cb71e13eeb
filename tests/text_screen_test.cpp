/*
 * Checks a text console of 25 rows by 80 columns by printing to it and comparing the rows and
 * cursor left behind, then checks the console's own string type. The fixtures hold a fake host,
 * and the screen tests read cells and cursor back from the display page. Console calls share
 * state: the cursor with its pending wrap, the pending error, the colours, the scrolling area and
 * the stack of temporary strings. A pending error turns later print calls into no-ops, so loops
 * over failing calls build a new fake host per round. The replaced allocation operators feed a
 * counter that the last test reads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/screen/number_text.hpp"
#include "console/screen/text_screen.hpp"
#include "console/testing/screen_rows.hpp"
#include "fake_host.hpp"

using namespace console;
using console::testing::padded;
using console_test::row;

// Counts heap allocations, so that a test can show a print path allocates nothing.
namespace {
// Atomic because the operators below serve the whole program, whatever thread allocates. Relaxed
// order is enough, as the count guards no other data.
std::atomic<std::uint64_t> allocations{0};
}  // namespace

// A request for 0 bytes is raised to 1, because malloc(0) may return null and that would be taken
// here for a failed allocation.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, which does the counting, so an array allocation adds 1 and
// not 2.
void* operator new[](std::size_t size) {
    return operator new(size);
}
// Reports failure by returning null instead of throwing, and counts the attempt just as the
// throwing form does.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// The memory comes from malloc, so the matching deletes must use free. The sized forms are
// replaced as well, since the language may pick either form for a delete expression.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// Exactly one row wide: printed from column 1 it ends in column 80 with the wrap pending, the edge
// case that many tests need.
const std::string eighty(80, 'x');

// With flag 0 the cursor stays behind the last byte; flag 1 adds a new line. The string made by
// text() is a temporary that lasts until free_temp_strings releases it, so loops must do that
// themselves.
void print(std::string_view s, int flag = 0) {
    print_text(text(s), flag);
}

// Rows and columns count from 1. With wrap set, column 80 has been written but the move to the
// next row is still owed, so {5, 80, true} differs from a cursor merely placed at column 80.
struct cursor_state {
    int row;
    int column;
    bool wrap;
};

class TextScreen : public ::testing::Test {
  protected:
    // Must stay above screen: members are built in the order they are declared, so the host exists
    // before the display page is asked for.
    console_test::fake_host host;
    text_screen& screen = display_page();

    cursor_state cursor() const {
        return {screen.cursor_row.load(), screen.cursor_column.load(),
                screen.pending_wrap.load() != 0};
    }
    // Rows 1..25 labelled with their number, for watching a scroll.
    void label_rows() {
        // Printing with flag 0 matters on the last row: a new line from row 25 would scroll the
        // labels that the tests are about to compare.
        for (int r = 1; r <= 25; ++r) {
            locate(r, 1);
            print("row " + std::to_string(r));
        }
    }
};

// Uses EXPECT, not ASSERT, so one run reports a wrong row, column and wrap together.
void expect_cursor(const cursor_state& actual, const cursor_state& expected) {
    EXPECT_EQ(actual.row, expected.row);
    EXPECT_EQ(actual.column, expected.column);
    EXPECT_EQ(actual.wrap, expected.wrap);
}

// A sequence of console calls and the screen rows and cursor it must leave.
struct print_case {
    const char* name;
    std::function<void()> actions;
    // Only the rows listed are compared, so a case must list a blank row if it matters that
    // nothing was written there.
    std::vector<std::pair<int, std::string>> rows;
    cursor_state cursor;
};

// Runs a table of cases, each on a new fake host, so a case without a locate can count on a blank
// screen with the cursor at row 1, column 1. To add a rule, add an entry; the loop at the end
// needs no change.
TEST_F(TextScreen, PrintRules) {
    const print_case cases[] = {
        {"80-character item fills its row and moves down once",
         [] {
             // The 80th character leaves the wrap pending and the statement's own new line uses it
             // up, so the cursor ends on row 6 and not on row 7.
             locate(5, 1);
             print_statement({item(eighty)});
         },
         {{5, eighty}, {6, padded("")}},
         {6, 1, false}},
        {"pending wrap is carried out before the next item",
         [] {
             // The wrap is carried out when AB arrives: AB lands on row 6, and the closing new
             // line then moves to row 7.
             locate(5, 1);
             print_statement({item(eighty), item("AB")});
         },
         {{5, eighty}, {6, padded("AB")}, {7, padded("")}},
         {7, 1, false}},
        {"80-character item with a semicolon leaves the wrap pending",
         [] {
             locate(5, 1);
             print_statement({item(eighty)}, line_end::semicolon);
         },
         {{5, eighty}, {6, padded("")}},
         {5, 80, true}},
        {"locate clears the pending wrap",
         [] {
             locate(5, 1);
             print_statement({item(eighty)}, line_end::semicolon);
             // Placing the cursor at column 80 again drops the owed move, so Z overwrites the last
             // x instead of starting row 6. Z then makes the wrap pending anew.
             locate(5, 80);
             print_statement({item("Z")}, line_end::semicolon);
         },
         {{5, eighty.substr(0, 79) + "Z"}, {6, padded("")}},
         {5, 80, true}},
        {"cls keeps the pending wrap: the next text starts on row 2",
         [] {
             locate(5, 1);
             print_statement({item(eighty)}, line_end::semicolon);
             // Clearing moves the cursor home but the owed move survives, so A goes to row 2,
             // column 1 and the cursor ends at column 3.
             cls();
             print_statement({item("AB")}, line_end::semicolon);
         },
         {{1, padded("")}, {2, padded("AB")}, {5, padded("")}},
         {2, 3, false}},
        {"empty text with flag 1 ends a pending wrap with one new line",
         [] {
             locate(5, 1);
             print_statement({item(eighty)}, line_end::semicolon);
             print_text(text(""), 1);
         },
         {{5, eighty}, {6, padded("")}},
         {6, 1, false}},
        {"empty text with flag 0 changes nothing, even with the wrap pending",
         [] {
             locate(5, 1);
             print_statement({item(eighty)}, line_end::semicolon);
             print_text(text(""), 0);
         },
         {{5, eighty}},
         {5, 80, true}},
        {"a text whose last byte wraps ends with one new line",
         [] {
             locate(5, 1);
             print_text(text(eighty), 1);
         },
         {{5, eighty}, {6, padded("")}},
         {6, 1, false}},
        {"a tab that reaches column 80 as the last byte leaves the wrap pending",
         [] {
             // The next tab stop after column 78 would be 81, beyond the row. The tab fills
             // columns 78 to 80 with spaces and stops there with the wrap pending.
             locate(1, 78);
             print("\t");
         },
         {{1, padded("")}},
         {1, 80, true}},
        {"a text longer than a row wraps inside print_text",
         [] {
             locate(3, 1);
             print_statement({item(eighty + "12")});
         },
         {{3, eighty}, {4, padded("12")}},
         {5, 1, false}},
        {"print_fit: an item of 6 characters stays at column 75",
         [] {
             // The exact fit: 6 characters from column 75 take columns 75 to 80.
             locate(3, 75);
             print_statement({item("abcdef")}, line_end::semicolon);
         },
         {{3, padded(std::string(74, ' ') + "abcdef")}},
         {3, 80, true}},
        {"print_fit: a number item of 7 characters moves to the next row",
         [] {
             // One more than fits: the number prints as 7 characters with its sign place and
             // trailing space, and 75 + 7 - 1 = 81 is past the row. The value needs a named
             // variable because a statement list refuses a computed float.
             const float code = 19683;
             locate(3, 75);
             print_statement({item(code)}, line_end::semicolon);
         },
         {{3, padded("")}, {4, padded(" 19683 ")}},
         {4, 8, false}},
        {"print_fit does not split an item that starts at column 1",
         [] {
             // At column 1 a move down would gain no room, so the 81 characters start on row 3 and
             // wrap in the ordinary way, leaving the last one on row 4.
             locate(3, 1);
             print_statement({item(eighty + "!")}, line_end::semicolon);
         },
         {{2, padded("")}, {3, eighty}, {4, padded("!")}},
         {4, 2, false}},
        {"print_fit: a length whose sum with the column passes 32 bits still moves down",
         [] {
             // Only the length is read: the view is never printed.
             static const char byte = 'x';
             // In 32 bits, 10 + 4294967295 wraps round to 9, which would look like an item that
             // fits. The sum has to be made in a wider type or avoided.
             locate(3, 10);
             print_fit(string_literal(&byte, UINT32_MAX));
         },
         {{3, padded("")}},
         {4, 1, false}},
        {"number items are followed by one space",
         [] {
             // A number that is not negative has a blank where the minus would stand. The three
             // items are therefore " 0 ", "-1 " and " .5 ", which gives two spaces before .5.
             const float zero = 0, minus_one = -1, half = 0.5f;
             print_statement({item(zero), item(minus_one), item(half)});
         },
         {{1, padded(" 0 -1  .5 ")}},
         {2, 1, false}},
        {"zones start at 15, 29, 43 and 57, then run to column 80",
         [] {
             // The e in zone 57 is followed by a jump to column 80, not to a further zone. The f
             // there leaves the wrap pending, so the closing new line moves down just once.
             print_statement({item("a"), zone, item("b"), zone, item("c"), zone, item("d"), zone,
                              item("e"), zone, item("f")});
         },
         {{1,
           [] {
               // String indexes count from 0, so r[14] is column 15 and r[79] is column 80.
               std::string r(80, ' ');
               r[0] = 'a', r[14] = 'b', r[28] = 'c', r[42] = 'd', r[56] = 'e', r[79] = 'f';
               return r;
           }()},
          {2, padded("")}},
         {2, 1, false}},
        {"a text and a zone after it stop at the row's end",
         [] {
             locate(2, 1);
             print_statement({item(std::string(70, '-')), zone, item("z")});
         },
         {{2, std::string(70, '-') + std::string(9, ' ') + "z"}, {3, padded("")}},
         {3, 1, false}},
        {"tab stops: columns 9, 9 and 17",
         [] {
             // Stops lie 8 columns apart. After 7 characters the cursor is at column 8 and the tab
             // adds one space; after 8 characters it is already on stop 9, so the tab runs on to
             // 17.
             print("\t1\n");
             print("1234567\t2\n");
             print("12345678\t3");
         },
         {{1, padded("        1")}, {2, padded("1234567 2")}, {3, padded("12345678        3")}},
         {3, 18, false}},
        {"a tab at column 80 prints one space and leaves the wrap pending",
         [] {
             locate(1, 80);
             print("\t");
         },
         {{2, padded("")}},
         {1, 80, true}},
        {"bytes 10 and 13 make new lines, 11 goes home",
         [] {
             // Byte 13 moves down as well as back to column 1, just like byte 10. Byte 11 only
             // moves the cursor, so the rows already printed stay.
             locate(4, 10);
             print("a\rb\nc\vd");
         },
         {{1, padded("d")},
          {4, padded(std::string(9, ' ') + "a")},
          {5, padded("b")},
          {6, padded("c")}},
         {1, 2, false}},
        {"byte 12 clears the screen and goes home",
         [] {
             // Row 25 is filled first to show that byte 12 clears it too, although it lies outside
             // the usual scrolling area.
             locate(25, 1);
             print("bottom");
             locate(7, 7);
             print("x\fy");
         },
         {{1, padded("y")}, {7, padded("")}, {25, padded("")}},
         {1, 2, false}},
        {"bytes 28 and 29 move right and left across row ends",
         [] {
             // The literals are split because a hex escape takes every hex digit that follows:
             // "\x1ca" would be read as one escape and not as byte 28 and the letter a.
             locate(3, 80);
             print(
                 "\x1c"
                 "a");
             locate(6, 1);
             print(
                 "\x1d"
                 "b");
         },
         {{4, padded("a")}, {5, padded(std::string(79, ' ') + "b")}, {6, padded("")}},
         {5, 80, true}},
        {"bytes 28 and 29 stay at the ends of the scrolling area",
         [] {
             // The area is rows 1 to 24 here. Moves that would leave it at either end are ignored,
             // and from row 25 the cursor cannot step back into row 24.
             locate(1, 1);
             print(
                 "\x1d"
                 "a");
             locate(24, 80);
             print(
                 "\x1c"
                 "b");
             locate(25, 1);
             print(
                 "\x1d"
                 "c");
         },
         {{1, padded("a")}, {24, padded(std::string(79, ' ') + "b")}, {25, padded("c")}},
         {25, 2, false}},
        {"bytes 30 and 31 move up and down inside the scrolling area",
         [] {
             locate(1, 1);
             print(
                 "\x1e"
                 "a");
             locate(24, 1);
             print(
                 "\x1f"
                 "b");
             locate(25, 1);
             print(
                 "\x1e"
                 "c");
             // Up to row 9, then down twice to row 11, which shows that the moves do work away
             // from the edges.
             locate(10, 1);
             print(
                 "\x1e\x1f\x1f"
                 "d");
         },
         {{1, padded("a")}, {11, padded("d")}, {24, padded("b")}, {25, padded("c")}},
         {11, 2, false}},
        {"bell sleeps and draws nothing",
         [] { print("a\ab"); },
         {{1, padded("ab")}},
         {1, 3, false}},
        {"bytes without a control meaning print as glyphs",
         [] { print(std::string("\0\x01\x08\x1b\x7f\xb3\xff", 7)); },
         {{1, padded(std::string("\0\x01\x08\x1b\x7f\xb3\xff", 7))}},
         {1, 8, false}},
        {"print_next_zone from column 80 prints into column 80",
         [] {
             locate(1, 80);
             print_next_zone();
         },
         {{1, padded("")}, {2, padded("")}},
         {1, 80, true}},
        {"print_next_zone with the wrap pending only makes the new line",
         [] {
             // The q in column 80 leaves the wrap pending. The zone step is used up by that new
             // line, so the cursor stays at column 1 and does not go on to 15.
             locate(1, 80);
             print("q");
             print_next_zone();
         },
         {{1, padded(std::string(79, ' ') + "q")}, {2, padded("")}},
         {2, 1, false}},
    };
    for (const print_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the console between cases while the fixture's own host is still alive. Without
        // it, rows, wrap and errors from one case would leak into the next.
        console_test::fake_host fresh;
        c.actions();
        for (const auto& [r, expected] : c.rows)
            EXPECT_EQ(row(r), expected) << "row " << r;
        expect_cursor(cursor(), c.cursor);
        EXPECT_EQ(pending_error(), 0u);
        // Releases the temporaries the case made, so they do not pile up over the table.
        free_temp_strings(0, 0);
    }
}

TEST_F(TextScreen, EveryByteOutsideTheControlListPrintsAsItsGlyph) {
    // Has no zero byte inside, and find looks only at the string's own characters, so code 0 is
    // not skipped and is tested as a glyph.
    const std::string controls("\a\t\n\v\f\r\x1c\x1d\x1e\x1f");
    for (int code = 0; code < 256; ++code) {
        if (controls.find(static_cast<char>(code)) != std::string::npos)
            continue;
        SCOPED_TRACE(code);
        locate(12, 40);
        print_text(chr(code), 0);
        // Compared as a number from 0 to 255: for codes from 128 up a sign-extended char would
        // come back negative and fail.
        EXPECT_EQ(screen.char_at(12, 40), code);
        expect_cursor(cursor(), {12, 41, false});
        free_temp_strings(0, 0);
    }
}

TEST_F(TextScreen, NextZoneStopsAtTheZoneStarts) {
    // A cursor already on a zone start moves to the next one, as 15 to 29 shows. From 57 onwards
    // the only goal left is column 80.
    const std::pair<int, int> moves[] = {{1, 15},  {2, 15},  {14, 15}, {15, 29}, {28, 29},
                                         {43, 57}, {56, 57}, {57, 80}, {68, 80}, {79, 80}};
    for (auto [from, to] : moves) {
        SCOPED_TRACE(from);
        locate(10, from);
        print_next_zone();
        expect_cursor(cursor(), {10, to, false});
    }
}

TEST_F(TextScreen, NewLineFromRow24ScrollsAndKeepsRow25) {
    // The text "last" covers the first four characters of "row 24", giving "last24". The new line
    // then scrolls rows 1 to 24 up by one, which puts it on row 23.
    label_rows();
    locate(24, 1);
    print_text(text("last"), 1);
    EXPECT_EQ(row(1), padded("row 2"));
    EXPECT_EQ(row(22), padded("row 23"));
    EXPECT_EQ(row(23), padded("last24"));
    EXPECT_EQ(row(24), padded(""));
    EXPECT_EQ(row(25), padded("row 25"));
    expect_cursor(cursor(), {24, 1, false});
}

TEST_F(TextScreen, TextWrappingPastRow25ContinuesOnRow24) {
    label_rows();
    // Six characters fill columns 75 to 80 of row 25. The seventh carries out the wrap: the area
    // above scrolls, row 25 stays, and the text goes on at row 24, column 1.
    locate(25, 75);
    print(std::string(6, 'w') + "next");
    EXPECT_EQ(row(23), padded("row 24"));
    EXPECT_EQ(row(24), padded("next"));
    EXPECT_EQ(row(25), "row 25" + std::string(68, ' ') + "wwwwww");
    EXPECT_EQ(row(1), padded("row 2"));
    expect_cursor(cursor(), {24, 5, false});
}

TEST_F(TextScreen, ClsBlanksEveryRowWithTheColourAttribute) {
    label_rows();
    // Adding 16 to a foreground colour asks for blinking, which becomes bit 0x80 of the attribute.
    // The background goes in from bit 4 up, so 1 gives 0x10.
    screen.foreground_colour = 16 + 14;
    screen.background_colour = 1;
    cls();
    for (int r = 1; r <= 25; ++r) {
        EXPECT_EQ(row(r), padded(""));
        EXPECT_EQ(screen.attr_at(r, 40), 0x80 | 0x10 | 14);
    }
    expect_cursor(cursor(), {1, 1, false});
}

TEST_F(TextScreen, PrintedCellsTakeTheColourAttribute) {
    print("a");
    EXPECT_EQ(screen.attr_at(1, 1), 7);
    screen.foreground_colour = 20;  // blink, colour 4
    screen.background_colour = 2;
    print("b");
    EXPECT_EQ(screen.attr_at(1, 2), 0x80 | 0x20 | 4);
}

TEST_F(TextScreen, LocateRefusesRowsAndColumnsOutsideTheScreen) {
    locate(25, 1);
    expect_cursor(cursor(), {25, 1, false});

    // 65537 and 65541 become 1 and 5 when cut to 16 bits before the test.
    const std::pair<int, int> refused[] = {{0, 1},     {1, 81},        {1, 0},
                                           {26, 1},    {-5, 200},      {65537, 1},
                                           {1, 65541}, {INT32_MIN, 1}, {1, INT32_MAX}};
    for (auto [r, c] : refused) {
        SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
        console_test::fake_host fresh;
        // Starts from a cursor with the wrap pending, so the check shows that a refused locate
        // leaves the wrap alone as well as the position.
        locate(3, 80);
        print("q");  // leaves the wrap pending
        locate(r, c);
        EXPECT_EQ(pending_error(), 5u);
        expect_cursor(cursor(), {3, 80, true});
    }
}

TEST_F(TextScreen, LocateTestsTheOtherValuesOnlyWhenGiven) {
    // The last argument is a bit mask of the values given: 1 for the row, 2 for the column, 4 for
    // the third value. With mask 3 the 7, 99 and -1 are not looked at.
    locate(2, 3, 7, 99, -1, 3);
    EXPECT_EQ(pending_error(), 0u);
    expect_cursor(cursor(), {2, 3, false});
    // The row 4 is valid but the third value 2 is not. All given values are tested before any
    // takes effect, so the cursor stays on row 2.
    locate(4, 5, 2, 0, 0, 1 | 4);
    EXPECT_EQ(pending_error(), 5u);
    expect_cursor(cursor(), {2, 3, false});
}

TEST_F(TextScreen, LocateWithOnlyAColumnKeepsTheRow) {
    locate(7, 1);
    // Mask 2 gives only the column, so the row argument 0 is neither refused nor used.
    locate(0, 33, 0, 0, 0, 2);
    expect_cursor(cursor(), {7, 33, false});
}

TEST_F(TextScreen, NothingHappensWhileAnErrorIsPending) {
    print("keep");
    // The first error stays pending: the calls below neither print, move nor clear, and none of
    // them replaces the 9.
    raise_error(9);
    print_text(text("lost"), 1);
    print_next_zone();
    locate(10, 10);
    cls();
    EXPECT_EQ(row(1), padded("keep"));
    expect_cursor(cursor(), {1, 5, false});
    EXPECT_EQ(pending_error(), 9u);
}

// A list is built whole before its statement prints anything, so it takes only values that are
// there already; an item computed where it stands goes through print_line.
template <class Value>
concept fits_a_list = requires(Value&& value) {
    print_statement({item(std::forward<Value>(value))});
};
static_assert(fits_a_list<const char (&)[2]> && fits_a_list<std::string_view>);
static_assert(fits_a_list<float&> && fits_a_list<const float&>);
static_assert(fits_a_list<console_string*&> && fits_a_list<console_string* const&>);
static_assert(!fits_a_list<float> && !fits_a_list<console_string*>);

TEST_F(TextScreen, AComputedItemIsComputedAfterTheItemsBeforeItHavePrinted) {
    int column_when_computed = 0;
    auto computed = [&] {
        // Column 2 proves that A is already on the screen. Operands of << are evaluated left to
        // right, so the lambda runs after the first item has been printed.
        column_when_computed = screen.cursor_column.load();
        // Code 300 is out of range, so chr raises error 5. That also keeps B and the closing new
        // line from having any effect, and the cursor stays at column 2.
        return chr(300);
    };
    {
        print_line line;
        line << item("A") << item(computed()) << item("B");
        line.finish(line_end::new_line);
    }
    EXPECT_EQ(column_when_computed, 2);
    EXPECT_EQ(row(1), padded("A"));
    EXPECT_EQ(row(2), padded(""));
    expect_cursor(cursor(), {1, 2, false});
    EXPECT_EQ(pending_error(), 5u);
}

TEST_F(TextScreen, PrintStatementStopsAtTheItemThatFailed) {
    {
        print_line line;
        line << item("before") << item(chr(300)) << item("after");
        line.finish(line_end::new_line);
    }
    EXPECT_EQ(row(1), padded("before"));
    EXPECT_EQ(row(2), padded(""));
    expect_cursor(cursor(), {1, 7, false});
    EXPECT_EQ(pending_error(), 5u);
}

TEST_F(TextScreen, ChrGivesOneByteOrAnEmptyStringWithError5) {
    // The length is given explicitly, since a view made from the plain literal would stop at the
    // zero byte and be empty.
    EXPECT_EQ(string_bytes(chr(0)), std::string_view("\0", 1));
    EXPECT_EQ(string_bytes(chr(218)), "\xda");
    EXPECT_EQ(pending_error(), 0u);
    // 321 is 65 in its low byte.
    for (int code : {256, -1, 321, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(code);
        // Clears the error left by the previous code, so the 5 checked below belongs to this call.
        console_test::fake_host fresh;
        console_string* s = chr(code);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(string_length(s), 0u);
        EXPECT_EQ(pending_error(), 5u);
    }
}

TEST_F(TextScreen, BellSleepsAQuarterSecond) {
    print("\a\a");
    EXPECT_EQ(host.slept_ms, 500u);
    expect_cursor(cursor(), {1, 1, false});
}

TEST_F(TextScreen, PrintingGoesToTheDestinationPage) {
    text_screen copy;
    // The cursor travels with the cells. The copy back at the end depends on this: it leaves the
    // display page's cursor on row 2, where printing on the copy had put it.
    copy.copy_from(screen);
    set_destination(&copy);
    print_text(text("on the copy"), 1);
    // Must come before copy goes out of scope, or the destination would point to a dead object.
    // Null selects the display page again.
    set_destination(nullptr);
    EXPECT_EQ(row(1), padded(""));
    EXPECT_EQ(copy.row_text(1), padded("on the copy"));
    screen.copy_from(copy);
    EXPECT_EQ(row(1), padded("on the copy"));
    expect_cursor(cursor(), {2, 1, false});
}

TEST_F(TextScreen, AScrollingAreaOfRow25AloneLeavesTheRowsAbove) {
    label_rows();
    screen.scroll_top = 25;  // as the end statement sets it
    screen.scroll_bottom = 25;
    locate(25, 1);
    print_text(text("Press a key"), 0);
    EXPECT_EQ(row(25), padded("Press a key"));
    // The cursor is at column 12, so 69 of the 80 x fill the row. The wrap scrolls row 25 alone
    // and blanks it, and the other 11 x and the tail are printed there.
    print_text(text(eighty + "tail"), 0);
    EXPECT_EQ(row(25), padded(std::string(11, 'x') + "tail"));
    EXPECT_EQ(row(24), padded("row 24"));
    EXPECT_EQ(row(1), padded("row 1"));
}

// Whatever the bytes, flags and positions, the cursor stays on the screen and nothing outside
// the cells is written (the sanitizer builds watch the latter).
TEST_F(TextScreen, AnyBytesAtAnyPositionKeepTheCursorOnTheScreen) {
    // A fixed seed repeats the same sequence on each run of a build, so a failing round can be
    // reproduced.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 200), row_pick(1, 25),
        column_pick(1, 80), flag(0, 1);
    for (int round = 0; round < 3000; ++round) {
        // In the other rounds printing goes on from wherever the last text ended, including a
        // pending wrap or row 25.
        if (round % 7 == 0)
            locate(row_pick(random), column_pick(random));
        std::string bytes(length(random), '\0');
        for (char& b : bytes)
            b = static_cast<char>(byte(random) == 7 ? 'x' : byte(random));
        print_text(text(bytes), flag(random));
        if (round % 5 == 0)
            print_next_zone();
        auto c = cursor();
        ASSERT_GE(c.row, 1);
        ASSERT_LE(c.row, 25);
        ASSERT_GE(c.column, 1);
        ASSERT_LE(c.column, 80);
        // An error left pending would turn the remaining rounds into no-ops that pass without
        // testing anything.
        ASSERT_EQ(pending_error(), 0u);
        free_temp_strings(0, 0);
    }
}

class ConsoleString : public ::testing::Test {
  protected:
    console_test::fake_host host;
};

TEST_F(ConsoleString, ConcatWithAnEmptyOperandReturnsTheOtherItself) {
    console_string* word = text("word");
    console_string* empty = string_new(0, 1);
    // Compares pointers, not text: with one empty operand no new string is made, so the result is
    // the caller's own operand.
    EXPECT_EQ(string_concat(word, empty), word);
    EXPECT_EQ(string_concat(empty, word), word);
    console_string* both = string_concat(text("ab"), text("cd"));
    EXPECT_EQ(string_bytes(both), "abcd");
}

TEST_F(ConsoleString, ConcatOfAStringWithItself) {
    // A null operand counts as an empty string, so this gives the A back. The next line passes one
    // temporary as both operands, which concat must read twice before it lets go of it.
    console_string* twice = string_concat(chr(65), nullptr);
    twice = string_concat(twice, twice);
    EXPECT_EQ(string_bytes(twice), "AA");
    // The second argument tells the kinds apart: 0 makes a variable that outlives
    // free_temp_strings, 1 a temporary. The release below shows that the variable keeps its text.
    console_string* kept = string_new(0, 0);
    string_assign(kept, twice);
    free_temp_strings(0, 0);
    EXPECT_EQ(string_bytes(kept), "AA");
}

TEST_F(ConsoleString, LiteralsAreViewsOfTheirText) {
    static const char constant[] = "constant";
    console_string* view = string_from_cstr(constant);
    // The same address means that the bytes are not copied, so the text behind such a view has to
    // outlive it.
    EXPECT_EQ(string_bytes(view).data(), constant);
    EXPECT_EQ(string_length(view), 8u);
    EXPECT_EQ(string_length(string_from_cstr(nullptr)), 0u);
    EXPECT_EQ(string_bytes(string_literal("a\0b", 3)), std::string_view("a\0b", 3));
}

TEST_F(ConsoleString, AssignCopiesAndConsumesTemporaries) {
    console_string* variable = string_new(0, 0);
    console_string* other = string_new(0, 0);
    string_assign(other, text("permanent"));
    // Assigning from another variable copies: both hold the text afterwards, and the call returns
    // its target.
    EXPECT_EQ(string_assign(variable, other), variable);
    EXPECT_EQ(string_bytes(variable), "permanent");
    EXPECT_EQ(string_bytes(other), "permanent");

    std::string long_text(1000, 'L');
    // Grows the variable to 1001 bytes and then shrinks it to 1 and to 0, to show that no old
    // length or bytes remain.
    string_assign(variable, string_concat(text(long_text), text("!")));
    EXPECT_EQ(string_bytes(variable), long_text + "!");
    string_assign(variable, chr(66));
    EXPECT_EQ(string_bytes(variable), "B");
    string_assign(variable, string_new(0, 1));
    EXPECT_EQ(string_length(variable), 0u);
    string_free(other);
    string_free(variable);
}

TEST_F(ConsoleString, FreeTempStringsReleasesBackToTheMarkAndPassesTheValue) {
    console_string* variable = string_new(0, 0);
    string_assign(variable, text("stays"));
    // A mark is a position on the stack of temporaries. Releasing back to it drops only the
    // strings made later.
    std::uint32_t mark = temp_string_mark();
    format_single(1.0f);
    chr(1);
    console_string* consumed = text("x");
    string_assign(variable, consumed);
    EXPECT_GT(temp_string_mark(), mark);
    // The second argument is simply handed back, so a statement's result can be passed through the
    // release.
    EXPECT_EQ(free_temp_strings(mark, -7), -7);
    EXPECT_EQ(temp_string_mark(), mark);
    EXPECT_EQ(string_bytes(variable), "x");
}

TEST_F(ConsoleString, StringsOfAReleasedStatementAreReused) {
    std::uint32_t mark = temp_string_mark();
    console_string* first = chr(1);
    free_temp_strings(mark, 0);
    // Same pointer as before: a released string is handed out again, so a pointer to a temporary
    // must not be used after its statement has been released.
    EXPECT_EQ(chr(2), first);
    EXPECT_EQ(string_bytes(first), "\x02");
}

TEST_F(TextScreen, PrintingAllocatesNothingPerCharacterOrPerStatement) {
    // Built outside the lambda, so its own allocation falls before the counted stretch.
    const std::string line(80, '=');
    const float sticks = 7, quarter = -0.25f;
    auto statement = [&] {
        std::uint32_t mark = temp_string_mark();
        print_statement({item("Sticks left:"), item(sticks), zone, item(quarter)});
        {
            print_line computed;
            // These items are computed, which a statement list refuses, so the test covers both
            // ways of printing.
            computed << item(chr(179)) << item(sticks + 1) << zone;
            computed.finish(line_end::new_line);
        }
        print_text(text(line), 0);
        free_temp_strings(mark, 0);
    };
    // One run first, so that storage set up on first use is in place before counting starts. The
    // 1000 runs after it print far more than 25 rows and so cover scrolling too.
    statement();
    std::uint64_t before = allocations.load();
    for (int i = 0; i < 1000; ++i)
        statement();
    EXPECT_EQ(allocations.load() - before, 0u);
}

}  // namespace
