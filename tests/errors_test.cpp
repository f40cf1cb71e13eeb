/*
 * Follows a runtime error from raise_error, which records it, through report_error, which shows
 * the dialog and either clears the error or stops the program thread. Critical numbers leave that
 * path: they show their box and exit from within raise_error. The pending error and the flags are
 * shared state, so loops that raise errors repeatedly build a new fake_host each time. The Errors
 * tests call the steps directly, while the ErrorFlow tests run a whole routine in which
 * statement_check does the reporting.
 */
#include <gtest/gtest.h>

#include "console/runtime/flags.hpp"
#include "console/runtime/statement.hpp"
#include "console/screen/text_screen.hpp"
#include "console/testing/screen_rows.hpp"
#include "console/testing/scripted_host.hpp"
#include "console/values/checked_array.hpp"
#include "fake_host.hpp"

using namespace console;
using console::testing::padded;

namespace {

class Errors : public ::testing::Test {
  protected:
    // Records the message boxes and supplies their answers. Parking the thread or exiting the
    // process reaches the test as an exception, so the test can go on and look at the state left
    // behind.
    console_test::fake_host host;
};

TEST_F(Errors, SubscriptErrorDialogReadsByteForByte) {
    raise_error(9);
    set_error_line(23);
    // No answer is queued, and the call still returns: the program stops only when No is given.
    report_error();
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "Unhandled Error #9");
    EXPECT_EQ(host.boxes[0].text, "Line: 23 (in main module)\nSubscript out of range\nContinue?");
    EXPECT_EQ(host.boxes[0].buttons, box_buttons::yes_no);
}

TEST_F(Errors, IllegalFunctionCallDialog) {
    raise_error(5);
    // The largest unsigned 32-bit value; a line number printed as signed would read -1.
    set_error_line(4294967295u);
    report_error();
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "Unhandled Error #5");
    EXPECT_EQ(host.boxes[0].text,
              "Line: 4294967295 (in main module)\nIllegal function call\nContinue?");
}

TEST_F(Errors, RaisingRecordsThePendingErrorAndTheEvent) {
    EXPECT_EQ(pending_error(), 0u);
    raise_error(9);
    EXPECT_EQ(pending_error(), 9u);
    EXPECT_NE(flags().event_flag.load(), 0u);
    // Raising only records the error; the box has to wait for report_error.
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(Errors, OnlyTheFirstErrorOfAStatementIsKept) {
    raise_error(5);
    // Dropped, because 5 is already pending. A later error of the same statement must not replace
    // the first one.
    raise_error(9);
    EXPECT_EQ(pending_error(), 5u);
    report_error();
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "Unhandled Error #5");
}

TEST_F(Errors, ANumberOfZeroOrLessBecomes5) {
    // Since pending_error() returns 0 for no error, a 0 recorded as it stands would go unnoticed.
    for (int number : {0, -3}) {
        SCOPED_TRACE(number);
        console_test::fake_host fresh;
        raise_error(number);
        EXPECT_EQ(pending_error(), 5u);
    }
}

TEST_F(Errors, YesClearsTheErrorAndTheProgramGoesOn) {
    raise_error(9);
    host.answers.push_back(box_answer::yes);
    report_error();
    EXPECT_EQ(pending_error(), 0u);
    EXPECT_EQ(flags().stop_requested.load(), 0u);
    print_text(text("next statement"), 0);
    EXPECT_EQ(console_test::row(1), padded("next statement"));
}

TEST_F(Errors, NoRequestsTheStopAndParksTheProgramThread) {
    raise_error(9);
    host.answers.push_back(box_answer::no);
    // After No, report_error must not return to the statement that failed.
    EXPECT_THROW(report_error(), console_test::parked);
    EXPECT_NE(flags().stop_requested.load(), 0u);
    // Bit 0 belongs to the program thread; the mask leaves the other bits out of the test.
    EXPECT_EQ(flags().threads_finished.load() & 1u, 1u);
}

TEST_F(Errors, StopProgramThreadSetsItsBitAndKeepsTheOthers) {
    // Bit 1 is set beforehand, so the expected 3 is 2 | 1; overwriting the flags instead of adding
    // the bit would leave 1.
    flags().threads_finished.store(2);
    EXPECT_THROW(stop_program_thread(), console_test::parked);
    EXPECT_EQ(flags().threads_finished.load(), 3u);
}

TEST_F(Errors, CriticalErrorsShowTheirBoxAndExitWithCode0) {
    struct critical {
        int number;
        const char* caption;
        const char* text;
    };
    // Numbers 11 and 256 have a caption without a number. For the others the caption counts from
    // the start of the range: 257 shows #1 and 516 shows #16.
    const critical table[] = {
        {11, "Critical Error", "Division by zero"},   {256, "Critical Error", "Out of stack space"},
        {257, "Critical Error #1", "Out of memory"},  {502, "Critical Error #2", "Out of memory"},
        {504, "Critical Error #4", "Out of memory"},  {516, "Critical Error #16", "Out of memory"},
        {518, "Critical Error #18", "Out of memory"},
    };
    for (const critical& c : table) {
        SCOPED_TRACE(c.number);
        console_test::fake_host fresh;
        try {
            raise_error(c.number);
            // Reached only if raise_error returns, which it must not do for a critical number.
            ADD_FAILURE() << "the process went on";
        } catch (const console_test::exited& e) {
            EXPECT_EQ(e.code, 0);
        }
        ASSERT_EQ(fresh.boxes.size(), 1u);
        EXPECT_EQ(fresh.boxes[0].caption, c.caption);
        EXPECT_EQ(fresh.boxes[0].text, c.text);
        EXPECT_EQ(fresh.boxes[0].buttons, box_buttons::ok);
    }
}

TEST_F(Errors, ACriticalErrorEndsAtOnceEvenWhileAnErrorIsPending) {
    raise_error(9);
    // Unlike an ordinary second error, a critical one is not dropped behind the pending 9. The 9
    // is never reported, so a single box appears.
    EXPECT_THROW(raise_error(256), console_test::exited);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "Critical Error");
}

TEST_F(Errors, NumbersNextToTheCriticalRangeAreOrdinary) {
    // 501 and 519 lie just outside 502 to 518, and 255 and 258 lie on either side of the critical
    // pair 256 and 257.
    for (int number : {501, 519, 255, 258}) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(is_critical_error(number));
    }
}

// A routine whose condition fails with error 9, then a statement with two errors.
void failing_statements() {
    static checked_array<float, 3> table;
    // Subscript 5 is outside 0..2, so the read raises error 9 and yields element 0, which holds 0.
    // The comparison 0 > 0 is false, yet the branch is expected to be taken because the condition
    // failed with an error.
    bool taken = when(table(5) > 0);
    statement_check(10);
    if (taken)
        print_statement({item("taken")});
    statement_check(11);
    raise_error(5);
    raise_error(9);
    statement_check(12);
    print_statement({item("end")});
    statement_check(13);
}

TEST(ErrorFlow, YesTakesTheBranchOfAFailedConditionAndReportsOneErrorAStatement) {
    console::testing::scripted_host host;
    EXPECT_EQ(host.run(failing_statements), console::testing::scripted_host::ending::returned);
    ASSERT_EQ(host.boxes().size(), 2u);
    EXPECT_EQ(host.boxes()[0].caption, "Unhandled Error #9");
    EXPECT_EQ(host.boxes()[0].text, "Line: 10 (in main module)\nSubscript out of range\nContinue?");
    EXPECT_EQ(host.boxes()[1].caption, "Unhandled Error #5");
    EXPECT_EQ(host.boxes()[1].text, "Line: 12 (in main module)\nIllegal function call\nContinue?");
    EXPECT_EQ(host.row(1), padded("taken"));
    EXPECT_EQ(host.row(2), padded("end"));
}

TEST(ErrorFlow, NoStopsWithExitCode0AndWithoutTheEndLine) {
    console::testing::scripted_host host;
    host.answer_next_box(box_answer::no);
    EXPECT_EQ(host.run(failing_statements), console::testing::scripted_host::ending::parked);
    EXPECT_EQ(host.boxes().size(), 1u);
    EXPECT_EQ(host.exit_code(), 0);
    EXPECT_EQ(host.row(1), padded(""));
    EXPECT_EQ(host.row(25), padded(""));
}

}  // namespace
