/*
 * Drives the console's number prompt with scripted keys and checks the page, the cursor and the
 * stored float. Tests queue steps on typing_host, and each 10 ms sleep inside input_line runs one
 * of them, so keys arrive on the prompt's own thread in a fixed order. Once the queue is empty the
 * host sets stop_now, which tells a prompt that ran dry from one that saw Enter. The later tests
 * compare the prompt with a separate model of the entry rules under random typing with fixed
 * seeds. Page, flags and key ring are shared by the whole program, so rounds within a test call
 * SetUp again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iterator>
#include <new>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "console/input/input_line.hpp"
#include "console/input/keyboard.hpp"
#include "console/runtime/flags.hpp"
#include "console/runtime/host.hpp"
#include "console/runtime/program.hpp"
#include "console/screen/control_bytes.hpp"
#include "console/screen/text_screen.hpp"
#include "console/testing/screen_rows.hpp"
#include "console/values/console_string.hpp"

namespace {

// Refuses the page copies of the prompt when asked: the n-th screen-sized allocation from now.
int screen_allocations_until_failure = 0;

}  // namespace

// Replaces the global nothrow new for the whole test program, but fails only requests of exactly
// the size of a text_screen while the counter is armed. A counter of 1 fails the next such
// request, 2 lets one through and fails the second, and 0 switches the failure off. The countdown
// stops at 0, so an armed counter causes one failure at most.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (size == sizeof(console::text_screen) && screen_allocations_until_failure > 0 &&
        --screen_allocations_until_failure == 0)
        return nullptr;
    try {
        // Goes through the ordinary throwing new, so the memory can be released by the ordinary
        // delete; its exception has to be caught here because this overload is noexcept and
        // reports failure as null.
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

using namespace console;

// Thrown by typing_host::exit_process, which is noreturn and so must not come back to the runtime.
// The exception unwinds through input_line to the test, which can then check the exit code.
struct process_exit {
    int code;
};

// Types the script one key per wait of the prompt (its 10 ms sleeps) and starts the stop
// sequence when the script has run out, so a prompt that never sees Enter still returns.
class typing_host final : public host {
  public:
    // Steps still to run, one per 10 ms wait. A step may deliver one key or a whole burst of them,
    // which is how a test types faster than the prompt reads.
    std::deque<std::function<void()>> script;
    // Total of every sleep, the bell's included, whereas waits counts the 10 ms sleeps alone.
    // Comparing the two shows whether anything but key waits slept.
    std::uint64_t slept_ms = 0;
    int waits = 0;
    bool cursor_shown_while_waiting = true;

    void sleep_ms(std::uint32_t ms) override {
        slept_ms += ms;
        if (ms != 10)
            return;  // the bell's pause, not a wait for a key
        ++waits;
        // Once one wait finds the cursor hidden this stays false for the life of the host, so a
        // single check after the prompt covers all of its waits.
        cursor_shown_while_waiting =
            cursor_shown_while_waiting && display_page().cursor_visible.load() == 1;
        if (script.empty()) {
            flags().stop_now.store(1);
            return;
        }
        // The step is run before it is popped, because pop_front destroys the function object and
        // its captured keys. For the same reason a step must not remove entries from the script
        // itself.
        script.front()();
        script.pop_front();
    }
    void yield() override {}
    std::vector<std::string> boxes;  // caption, then text
    // Each box adds two entries, so a test can compare the whole vector and notice an extra box as
    // well as a wrong text.
    box_answer message_box(std::string_view caption, std::string_view text, box_buttons) override {
        boxes.emplace_back(caption);
        boxes.emplace_back(text);
        return box_answer::ok;
    }
    lock_state lock_keys() override { return {}; }
    [[noreturn]] void exit_process(int code) override { throw process_exit{code}; }
    [[noreturn]] void park_program_thread() override { std::abort(); }

    // Queues one step per character, with press and release in the same step. The cast to unsigned
    // char keeps bytes above 127 from reaching character_event as negative codes.
    void type(std::string_view keys) {
        for (char c : keys)
            script.push_back([c] {
                character_event(static_cast<unsigned char>(c), true);
                character_event(static_cast<unsigned char>(c), false);
            });
    }
    // Sends a key code through key_down and key_up instead of a character event; keys without a
    // character, such as the arrows or Pause, can only be typed this way.
    void press(int code) {
        script.push_back([code] {
            key_down(code);
            key_up(code);
        });
    }
};

using console::testing::padded;

class NumberPrompt : public ::testing::Test {
  protected:
    // Also called by tests in mid-body to start a round on a fresh runtime. It does not touch
    // host_ itself: the script, the wait count and the recorded boxes carry over, which
    // expect_prompt_keeps relies on.
    void SetUp() override {
        set_host(host_);
        reset_runtime();
    }
    void TearDown() override { reset_runtime(); }

    // Prints the prompt's "? " at (row, column) and reads one number.
    float prompt_at(int row, int column, float before = -7) {
        locate(row, column);
        print_text(text("? "), 0);
        // The default of -7 is a result that no row of the entry table expects, so a prompt that
        // returns without storing anything cannot pass there by chance.
        float value = before;
        set_input_variable(&value);
        input_line(1, 1);
        free_temp_strings(0, 0);
        return value;
    }
    static std::string row(int r) { return display_page().row_text(r); }
    static int cursor_row() { return display_page().cursor_row.load(); }
    static int cursor_column() { return display_page().cursor_column.load(); }
    void expect_prompt_keeps(int prompt_row, int prompt_column, const std::string& accepted);

    typing_host host_;
};

struct entry_case {
    std::string keys;   // typed after the prompt; "\r" is Enter, "\b" Backspace
    std::string shown;  // what stays after "? "
    float value;
};

std::string zeros(int n) {
    return std::string(static_cast<std::size_t>(n), '0');
}

// Each key is judged against the entry accepted so far, and a refused key is dropped while typing
// goes on. For "35E37" the prompt keeps "35E3", because a final 7 would make 3.5e38, above the
// largest single, and the result is 35000. For "-E5" the E has no digit before it and is dropped,
// which leaves "-5". For "1234567.89" the 9 would be a ninth digit, so "1234567.8" remains.
const std::vector<entry_case>& entry_cases() {
    static const std::vector<entry_case> cases = {
        {"12.5\r", "12.5", 12.5f},
        {"99\r", "99", 99},
        {"\r", "", 0},
        {"a\r", "", 0},
        {"-\r", "-", 0},
        {"-3\r", "-3", -3},
        {"+5\r", "5", 5},
        {"--1\r", "-1", -1},
        {"1-\r", "1", 1},
        {"05\r", "0", 0},
        {"005.5\r", "0.5", 0.5f},
        {"1.2.3\r", "1.23", 1.23f},
        {".5\r", ".5", 0.5f},
        {"1,2\r", "12", 12},
        {"1 2\r", "12", 12},
        {"1\t2\r", "12", 12},
        {"12\b\r", "1", 1},
        {"\b\b7\r", "7", 7},
        {"1.5\b\b\r", "1", 1},
        {"&H10\r", "&H10", 16},
        {"&hff\r", "&hff", 255},
        {"&O17\r", "&O17", 15},
        {"&o8\r", "&o", 0},
        {"&\r", "&", 0},
        {"&X1\r", "&", 0},
        {"&H" + std::string(17, 'F') + "\r", "&H" + std::string(16, 'F'), 18446744073709551615.0f},
        {"&O2" + std::string(21, '7') + "\r", "&O2" + std::string(20, '7'), 3458764513820540928.0f},
        {"&O1" + std::string(21, '7') + "\r", "&O1" + std::string(21, '7'),
         18446744073709551615.0f},
        {"1&\r", "1", 1},
        {"123456789\r", "123456789", 123456792},
        {"12345678.0\r", "12345678.0", 12345678},
        {"1234567.89\r", "1234567.8", 1234567.8f},
        {"0.123456789\r", "0.12345678", 0.12345678f},
        {"0.000000001234567891\r", "0.0000000012345678", 0.0000000012345678f},
        // The largest magnitudes: 39 digits up to 3402823..., never 40.
        {"3402823" + zeros(33) + "\r", "3402823" + zeros(32), 3.402823e38f},
        {"3402824" + zeros(32) + "\r", "3402824" + zeros(31), 3.402824e37f},
        {"-34E37\r", "-34E37", -3.4e38f},
        {"35E37\r", "35E3", 35000},
        {"1E39\r", "1E3", 1000},
        {"0.1E40\r", "0.1E4", 1000},
        // The smallest: about 1.401298E-45.
        {"1E-45\r", "1E-45", 1.401298e-45f},
        {"1E-46\r", "1E-4", 1e-4f},
        {"1.4E-45\r", "1.4E-45", 1.401298e-45f},
        {"1.3E-45\r", "1.3E-4", 1.3e-4f},
        {"14013E-49\r", "14013E-49", 1.401298e-45f},
        {"14012E-49\r", "14012E-49", 1.401298e-45f},
        {"14011E-49\r", "14011E-4", 1.4011f},
        {"0.00001E-40\r", "0.00001E-40", 1.401298e-45f},
        {"0." + zeros(44) + "\r", "0." + zeros(43), 0},
        // The exponent.
        {"1E5\r", "1E5", 100000},
        {"1.5E3\r", "1.5E3", 1500},
        {"0.5e3\r", "0.5e3", 500},
        {"2E-3\r", "2E-3", 0.002f},
        {"2E+3\r", "2E+3", 2000},
        {"1E0\r", "1E0", 1},
        {"1E05\r", "1E0", 1},
        {"1E-05\r", "1E-0", 1},
        {"2E\r", "2E", 2},
        {"2E-\r", "2E-", 2},
        {"E5\r", "5", 5},
        {"-E5\r", "-5", -5},
        {"1.E5\r", "1.5", 1.5f},
        {"0.0E1\r", "0.01", 0.01f},
        {"1.0E1\r", "1.0E1", 10},
        {"1D5\r", "15", 15},
        {"1E5E\r", "1E5", 100000},
        {"1E5.\r", "1E5", 100000},
        // Quoted entries.
        {"\"12\"\r", "\"12\"", 12},
        {"\"12\"3\r", "\"12\"", 12},
        {"\"&H10\r", "\"&H10", 16},
        {"\"\r", "\"", 0},
        {"1\"\r", "1", 1},
        {"\"1,\r", "\"1", 1},
        // Keys the prompt ignores: extended keys come as separate presses below.
        {std::string{'1', control::line_feed, control::home, control::form_feed,
                     control::cursor_right, control::cursor_left, control::cursor_up,
                     control::cursor_down, '2', control::carriage_return},
         "12", 12},
    };
    return cases;
}

// "Move" fills columns 1 to 4, so the prompt at column 5 continues the same row. The exact float
// comparison is intended: the expected values are the singles that the accepted text converts to.
TEST_F(NumberPrompt, TypedKeysShowTheAcceptedEntryAndStoreItsValue) {
    for (const entry_case& c : entry_cases()) {
        SCOPED_TRACE(c.keys);
        SetUp();
        print_text(text("Move"), 0);
        host_.type(c.keys);
        const float value = prompt_at(1, 5);
        EXPECT_EQ(row(1), padded("Move? " + c.shown));
        EXPECT_EQ(row(2), padded(""));
        EXPECT_EQ(value, c.value);
        // A stop request also ends the prompt and stores a value, so without this check a prompt
        // that ignored Enter could still pass the value comparison.
        EXPECT_EQ(flags().stop_now.load(), 0u) << "Enter was not reached";
        EXPECT_EQ(cursor_row(), 2);
        EXPECT_EQ(cursor_column(), 1);
    }
}

TEST_F(NumberPrompt, ExtendedKeysDoNothing) {
    host_.type("1");
    host_.press(key::up);
    host_.press(key::f1);
    host_.press(key::del);
    host_.type("2\r");
    EXPECT_EQ(prompt_at(3, 1), 12);
    EXPECT_EQ(row(3), padded("? 12"));
}

TEST_F(NumberPrompt, CursorShowsWhileWaitingAndIsHiddenAfterwards) {
    host_.type("4\r");
    EXPECT_EQ(prompt_at(1, 1), 4);
    EXPECT_TRUE(host_.cursor_shown_while_waiting);
    EXPECT_GT(host_.waits, 0);
    EXPECT_EQ(display_page().cursor_visible.load(), 0);
}

TEST_F(NumberPrompt, BellSoundsButIsNotAdded) {
    host_.type("1\a2\r");
    EXPECT_EQ(prompt_at(1, 1), 12);
    EXPECT_EQ(row(1), padded("? 12"));
    // Four keys account for 40 ms of waiting at one 10 ms sleep each, so a total of 250 can only
    // be reached if the bell slept too.
    EXPECT_GE(host_.slept_ms, 250u);
}

// Enter on row 24 scrolls rows 1 to 24 up by one: "top" leaves the page and the entry moves to row
// 23. Row 25 is outside the scrolled area and must keep its text.
TEST_F(NumberPrompt, EnterOnTheBottomRowScrolls) {
    locate(1, 1);
    print_text(text("top"), 0);
    locate(25, 1);
    print_text(text("status"), 0);
    host_.type("8\r");
    EXPECT_EQ(prompt_at(24, 1), 8);
    EXPECT_EQ(row(1), padded(""));
    EXPECT_EQ(row(23), padded("? 8"));
    EXPECT_EQ(row(24), padded(""));
    EXPECT_EQ(row(25), padded("status"));
    EXPECT_EQ(cursor_row(), 24);
    EXPECT_EQ(cursor_column(), 1);
}

// An entry that runs past column 80: a refused key (whose echo would wrap and scroll) leaves
// the page as the accepted entry alone makes it.
TEST_F(NumberPrompt, RefusedKeyAtTheRowEndLeavesNoTrace) {
    locate(1, 1);
    print_text(text("top"), 0);
    host_.type("1234a5\r");
    // From column 75, "? " takes columns 75 and 76 and "1234" takes 77 to 80, so the refused 'a'
    // comes just when the row is full. The 5 then wraps and scrolls once, and Enter scrolls again,
    // which puts the prompt on row 22 and the 5 on row 23. A trace of the 'a' would show as an
    // extra scroll.
    EXPECT_EQ(prompt_at(24, 75), 12345);
    EXPECT_EQ(row(1), padded(""));
    EXPECT_EQ(row(22), padded(std::string(74, ' ') + "? 1234"));
    EXPECT_EQ(row(23), padded("5"));
    EXPECT_EQ(row(24), padded(""));
    EXPECT_EQ(cursor_row(), 24);
}

TEST_F(NumberPrompt, RefusedKeyWithPendingWrapLeavesNoTrace) {
    host_.type("12a");
    host_.type("\r");
    // From column 77, "? 12" ends exactly in column 80, so the next character would go to row 6.
    // The refused 'a' must not use up that pending wrap, and Enter must move down one row, not
    // two.
    EXPECT_EQ(prompt_at(5, 77), 12);
    EXPECT_EQ(row(5), padded(std::string(76, ' ') + "? 12"));
    EXPECT_EQ(row(6), padded(""));
    // Enter after the wrap waits ends the line once.
    EXPECT_EQ(cursor_row(), 6);
    EXPECT_EQ(cursor_column(), 1);
}

TEST_F(NumberPrompt, BackspaceRedrawsOverWhatThePageHeld) {
    locate(7, 1);
    print_text(text("old text here"), 0);
    host_.type("123\b\b9\r");
    EXPECT_EQ(prompt_at(7, 3), 19);
    // The 3 had overwritten the 'x' in column 7. Deleting it must bring the 'x' back, not leave a
    // blank, and the 9 then replaces the 2 in column 6.
    EXPECT_EQ(row(7), padded("ol? 19xt here"));
}

TEST_F(NumberPrompt, StopRequestEndsThePromptWithoutANewLine) {
    host_.type("12");  // then the script runs out and the stop sequence begins
    // A stop still stores what was accepted so far. The third wait finds the script empty and sets
    // stop_now, and the cursor stays in column 5, right behind "? 12".
    EXPECT_EQ(prompt_at(4, 1), 12);
    EXPECT_EQ(flags().stop_now.load(), 1u);
    EXPECT_EQ(host_.slept_ms, 10u * static_cast<unsigned>(host_.waits));  // 10 ms steps only
    EXPECT_EQ(row(4), padded("? 12"));
    EXPECT_EQ(cursor_row(), 4);
    EXPECT_EQ(cursor_column(), 5);
}

TEST_F(NumberPrompt, PendingErrorLeavesTheVariableAlone) {
    host_.type("5\r");
    // Raised before input_line so that the prompt returns at once. As it never waits, the scripted
    // 5 is not even delivered, which is why the ring is expected to be empty and the value still
    // 3.
    raise_error(9);
    locate(1, 1);  // does nothing while the error is pending
    float value = 3;
    set_input_variable(&value);
    input_line(1, 1);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(host_.waits, 0);
    EXPECT_EQ(keyboard_ring().empty(), true);
    EXPECT_EQ(row(1), padded(""));
}

TEST_F(NumberPrompt, NoMemoryForThePageCopiesIsCritical) {
    struct failure_case {
        int allocation;
        const char* caption;
    };
    for (const failure_case& c :
         {failure_case{1, "Critical Error #16"}, failure_case{2, "Critical Error #17"}}) {
        SCOPED_TRACE(c.caption);
        SetUp();
        host_.boxes.clear();
        host_.type("1\r");
        // Armed only after SetUp, so that the countdown begins as close to the prompt as possible
        // and no screen allocated during the reset can use it up.
        screen_allocations_until_failure = c.allocation;
        float value = 5;
        set_input_variable(&value);
        try {
            input_line(1, 1);
            ADD_FAILURE() << "the prompt went on";
        } catch (const process_exit& exit) {
            EXPECT_EQ(exit.code, 0);
        }
        // Disarmed by hand, since a prompt that never reached the failing allocation would leave
        // the counter set for whatever allocates a screen next.
        screen_allocations_until_failure = 0;
        EXPECT_EQ(host_.boxes, (std::vector<std::string>{c.caption, "Out of memory"}));
        EXPECT_EQ(host_.waits, 0);
    }
}

// The characters go into the ring before input_line starts, and a prompt that finds keys waiting
// reads them without sleeping, hence zero waits.
TEST_F(NumberPrompt, KeysTypedBeforeThePromptAreRead) {
    for (char c : std::string("42\r"))
        character_event(c, true);
    EXPECT_EQ(prompt_at(1, 1), 42);
    EXPECT_EQ(host_.waits, 0);
}

// The 7 ends the pause and is swallowed on its way to the ring, so only the 8 reaches the prompt.
TEST_F(NumberPrompt, KeyThatEndsAPauseIsLostToThePrompt) {
    host_.press(key::pause);
    host_.type("78\r");
    EXPECT_EQ(prompt_at(1, 1), 8);
    EXPECT_EQ(row(1), padded("? 8"));
}

// ---------------------------------------------------------------------------------------------
// Random typing against a second statement of the entry rules.

// The rules written as patterns and limits, apart from the prompt's own check.
bool rules_pass(std::string s) {
    // An opening quote is removed before the number is judged, and so is a closing one, which must
    // be the last character. "\"12\"" is judged as 12, while "\"12\"3" fails. A quote or comma
    // left after this fails the entry, as in "1\"".
    if (!s.empty() && s[0] == '"') {
        s.erase(0, 1);
        const std::size_t close = s.find('"');
        if (close != std::string::npos) {
            if (close + 1 != s.size())
                return false;
            s.erase(close);
        }
    }
    if (s.find_first_of("\",") != std::string::npos)
        return false;
    // The digit limits keep the value within 64 bits: 16 hexadecimal digits, or 22 octal digits
    // when the first is 0 or 1, otherwise 21. "&" and "&H" match without digits because they are
    // steps on the way to a full entry.
    static const std::regex based(
        "&(?:[Hh][0-9A-Fa-f]{0,16}|[Oo](?:[01][0-7]{0,21}|[0-7]{0,21}))?");
    if (!s.empty() && s[0] == '&')
        return std::regex_match(s, based);

    // Nearly every part is optional because unfinished entries such as "-", "." or "2E-" have to
    // pass while they are typed. The groups hold the whole digits, the fraction, the exponent sign
    // and the exponent digits. Neither the whole part nor the exponent may continue after a
    // leading 0, so "05" fails.
    static const std::regex decimal(
        R"(-?(0|[1-9][0-9]*)?(?:\.([0-9]*))?(?:[eE]([-+]?)(0|[1-9][0-9]*)?)?)");
    std::smatch m;
    if (!std::regex_match(s, m, decimal))
        return false;
    const std::string whole = m[1].str();
    const std::string fraction = m[2].str();
    const std::string digits = whole + fraction;
    const bool nonzero = digits.find_first_not_of('0') != std::string::npos;
    // An exponent letter needs a non-zero digit somewhere in the number and a digit directly in
    // front of it. "0.0E" fails the first condition and "1.E" the second.
    const std::size_t letter = s.find_first_of("eE");
    if (letter != std::string::npos &&
        (!nonzero || letter == 0 || s[letter - 1] < '0' || s[letter - 1] > '9'))
        return false;

    // A whole part of "0" counts as no digits, so "0.5" and ".5" are measured alike.
    const int d = whole == "0" ? 0 : static_cast<int>(whole.size());
    int f = static_cast<int>(fraction.size());
    int z = static_cast<int>(std::min(fraction.find_first_not_of('0'), fraction.size()));
    // A fraction of a single 0 counts as no fraction. So "12345678.0" passes with its 8 whole
    // digits, while "12345678.5" has 9 digits and fails below.
    if (z == 1 && f == 1)
        z = f = 0;
    if (z >= 44)
        return false;
    if (!nonzero)
        return true;
    // Seven digits keep std::stoi within range. Cutting a longer exponent changes no verdict, as
    // it has no leading zero and is far outside the limits either way.
    const std::string exponent_digits = m[4].str().substr(0, 7);
    const int e =
        (exponent_digits.empty() ? 0 : std::stoi(exponent_digits)) * (m[3].str() == "-" ? -1 : 1);
    // The power p for which the number equals 0.ddd times 10 to the p, with a non-zero first d.
    // "35E37" has two whole digits, so p is 2 + 37 = 39; "0.001" has two zeros after the point, so
    // p is -2.
    const int p = d > 0 ? d + e : e - z;
    const std::string significant = digits.substr(digits.find_first_not_of('0'), 7);
    // Cuts the limit to as many digits as the entry has, which makes comparing the strings the
    // same as comparing the numbers. "35E37" compares "35" with "34" and fails, while "34E37"
    // passes.
    const auto limit = [&](const char* l) { return std::string(l).substr(0, significant.size()); };
    if (p > 39 || (p == 39 && significant > limit("3402823")))
        return false;
    // Digits are limited to 8 only when there is a fraction, and zeros right after the point do
    // not count if the whole part is empty or 0. A plain whole number may be longer, up to the
    // magnitude limit above.
    if (f > 0 && (d > 0 ? d + f > 8 : f - z > 8))
        return false;
    // The lower limit works the same way: "1.3E-45" has p = -44 and "13" is below "14", so it
    // fails, whereas "1E-45" compares "1" with "1" and passes.
    if (p < -44 || (p == -44 && significant < limit("1401298")))
        return false;
    return true;
}

// Works out the expected value with the standard conversions, apart from the prompt's own code. It
// expects an entry that rules_pass accepts: only then is a second quote sure to be the last
// character, and a based number sure to fit std::stoull. "&" and "&H" give 0, and std::strtof
// ignores an unfinished exponent, so "2E-" gives 2.
float nearest_single(const std::string& entry) {
    std::string s = entry;
    if (!s.empty() && s[0] == '"')
        s = s.substr(1, s.find('"', 1) == std::string::npos ? std::string::npos : s.size() - 2);
    if (s.size() > 2 && s[0] == '&')
        return static_cast<float>(std::stoull(s.substr(2), nullptr, (s[1] | 0x20) == 'h' ? 16 : 8));
    if (s.find_first_of("0123456789") == std::string::npos || s[0] == '&')
        return 0;
    return std::strtof(s.c_str(), nullptr);
}

// Repeated characters in the list are drawn more often. One text in four starts next to a limit:
// "1401298E-5" followed by 1 is the smallest accepted magnitude, and followed by 2 it is too
// small.
std::string random_keys(std::mt19937& random) {
    static const std::string keys = "0000111223456789......--++EEeeD&&HhOoFfa\", \b\b\b\t";
    std::uniform_int_distribution<int> length(1, 50);
    std::uniform_int_distribution<std::size_t> pick(0, keys.size() - 1);
    std::string typed;
    if (random() % 4 == 0)  // numbers near the limits
        typed = random() % 2 ? "3402823" : "1401298E-5";
    for (int n = length(random); n > 0; --n)
        typed += keys[pick(random)];
    return typed;
}

TEST(EntryRules, RandomTextsAgreeWithTheRules) {
    std::mt19937 random(20261231);
    for (int n = 0; n < 200000; ++n) {
        std::string entry = random_keys(random);
        // Backspace and Tab are editing keys that the prompt handles before the rules apply, so
        // they are taken out of a text that goes straight to single_entry_passes.
        entry.erase(std::remove_if(entry.begin(), entry.end(),
                                   [](char c) { return c == '\b' || c == '\t'; }),
                    entry.end());
        entry.resize(std::min<std::size_t>(entry.size(), 1 + random() % (random() % 2 ? 12 : 60)));
        ASSERT_EQ(single_entry_passes(entry), rules_pass(entry)) << entry;
        if (rules_pass(entry)) {
            ASSERT_EQ(single_entry_value(entry), nearest_single(entry)) << entry;
        }
    }
}

// A page with text on every row, so that a redraw that loses or shifts anything shows.
void fill_page() {
    for (int r = 1; r <= screen_height; ++r) {
        locate(r, 1);
        const std::string line = "row " + std::to_string(r) + std::string(60, '.');
        // Printed with 0, without a new line; ending the line on the lower rows would scroll away
        // rows already filled.
        print_text(string_literal(line.data(), static_cast<std::uint32_t>(line.size())), 0);
    }
}

// What the prompt makes of one character read from the ring: true at Enter. Backspace removes
// the last character, Tab types spaces, the bell and the ignored codes add nothing, and any other
// character stays when it extends the entry to one that passes the rules.
bool model_key(std::string& accepted, unsigned char c) {
    switch (c) {
        case control::carriage_return:
            return true;
        case control::backspace:
            if (!accepted.empty())
                accepted.pop_back();
            return false;
        case control::tab:
            // The number of spaces is fixed before the first one is tried: after 3 accepted
            // characters it is 5. The patterns contain no space, so rules_pass refuses each of
            // them and "1\t2" ends as "12".
            for (std::size_t spaces = 8 - accepted.size() % 8; spaces > 0; --spaces)
                model_key(accepted, ' ');
            return false;
        case control::bell:
        case control::line_feed:
        case control::home:
        case control::form_feed:
        case control::cursor_right:
        case control::cursor_left:
        case control::cursor_up:
        case control::cursor_down:
            return false;
        default:
            if (accepted.size() < 255 && rules_pass(accepted + static_cast<char>(c)))
                accepted += static_cast<char>(c);
            return false;
    }
}

// Runs the prompt of the host's script at (row, column) of a page with text on every row: it must
// leave the page exactly as printing "? " and the accepted entry with a new line would (also
// where the entry wraps past column 80 or scrolls the page), and store the entry's value.
void NumberPrompt::expect_prompt_keeps(int prompt_row, int prompt_column,
                                       const std::string& accepted) {
    // Guards the model itself: an entry it built that breaks the rules would make the comparison
    // below meaningless.
    ASSERT_TRUE(rules_pass(accepted));
    SetUp();  // the script stays
    fill_page();
    locate(prompt_row, prompt_column);
    const std::string line = "? " + accepted;
    print_text(string_literal(line.data(), static_cast<std::uint32_t>(line.size())), 1);
    std::vector<std::string> expected_rows;
    for (int r = 1; r <= screen_height; ++r)
        expected_rows.push_back(row(r));
    const int expected_cursor_row = cursor_row();

    // The second pass starts from the same filled page, this time with the prompt reading the
    // script. Both passes must use the same position, since wrapping and scrolling depend on it.
    SetUp();
    fill_page();
    const float value = prompt_at(prompt_row, prompt_column);
    ASSERT_EQ(flags().stop_now.load(), 0u);
    for (int r = 1; r <= screen_height; ++r)
        ASSERT_EQ(row(r), expected_rows[static_cast<std::size_t>(r - 1)]) << "row " << r;
    ASSERT_EQ(cursor_row(), expected_cursor_row);
    ASSERT_EQ(cursor_column(), 1);
    ASSERT_EQ(value, nearest_single(accepted));
}

TEST_F(NumberPrompt, RandomTypingEchoesExactlyTheAcceptedEntry) {
    std::mt19937 random(4021);
    for (int n = 0; n < 2000; ++n) {
        const std::string keys = random_keys(random);
        const int prompt_row = static_cast<int>(1 + random() % screen_height);
        // Stops one short of the last column, so that "? " always fits on the prompt's row.
        const int prompt_column = static_cast<int>(1 + random() % (screen_width - 1));
        SCOPED_TRACE(keys + " at " + std::to_string(prompt_row) + "," +
                     std::to_string(prompt_column));
        std::string accepted;
        for (char c : keys)
            model_key(accepted, static_cast<unsigned char>(c));
        host_.type(keys + "\r");
        expect_prompt_keeps(prompt_row, prompt_column, accepted);
        // An ASSERT that fails in expect_prompt_keeps only returns from that helper, so the loop
        // has to check for it and stop here.
        if (HasFatalFailure())
            return;
    }
}

// Any key of the keyboard, in bursts faster than the prompt reads them (the ring keeps the first
// 15 of a burst), with pauses between: the same page and value.
TEST_F(NumberPrompt, RandomKeysOfEveryKindInBursts) {
    static const std::string number_keys = "0123456789.-+eE&hHoOaF\",";
    const int extended_keys[] = {key::up, key::left, key::f1, key::f12, key::del, key::home};
    std::mt19937 random(1103);
    for (int n = 0; n < 1500; ++n) {
        host_.script.clear();  // the keys after the last Enter
        const int prompt_row = static_cast<int>(1 + random() % screen_height);
        const int prompt_column = static_cast<int>(1 + random() % (screen_width - 1));

        // The script, and what the prompt should make of it.
        std::string accepted;
        bool paused = false;
        bool finished = false;
        std::string trace;
        for (int burst = static_cast<int>(random() % 12); burst >= 0; --burst) {
            std::vector<int> codes;
            // Counts the ring's places used by this burst. It restarts at 0 because the model
            // takes the prompt to have emptied the ring before it waits for the next burst,
            // whereas paused and finished carry over.
            int queued = 0;
            for (int k = static_cast<int>(random() % 20); k > 0; --k) {
                const unsigned pick = random() % 100;
                int code = 0;
                if (pick < 55)
                    code = static_cast<unsigned char>(number_keys[random() % number_keys.size()]);
                else if (pick < 58)
                    code = control::backspace;
                else if (pick < 60)
                    code = control::carriage_return;
                else if (pick < 88)
                    code = static_cast<int>(random() % 256);
                else if (pick < 95)
                    code = extended_keys[random() % std::size(extended_keys)];
                else if (pick < 97)
                    code = key::left_shift;
                else
                    code = key::pause;
                codes.push_back(code);
                trace += std::to_string(code) + " ";
                if (code == key::pause) {
                    paused = true;
                } else if (code != key::left_shift) {
                    if (paused)
                        paused = false;  // swallowed
                    else if (queued < 15 && ++queued && code < 256 && !finished)
                        finished = model_key(accepted, static_cast<unsigned char>(code));
                }
            }
            trace += "| ";
            // The codes are captured by value because the vector ends with this pass of the loop,
            // long before the host runs the step.
            host_.script.push_back([codes] {
                for (int code : codes) {
                    key_down(code);
                    key_up(code);
                }
            });
        }
        host_.press(control::carriage_return);
        host_.press(control::carriage_return);  // the first may only end a pause
        SCOPED_TRACE(trace + "at " + std::to_string(prompt_row) + "," +
                     std::to_string(prompt_column));
        expect_prompt_keeps(prompt_row, prompt_column, accepted);
        if (HasFatalFailure())
            return;
    }
}

}  // namespace
