/*
 * Checks the runtime's number helpers against exact results: the states of the random generator,
 * rounding to integers and indexes, subscripts, powers and extended arithmetic. The generator's
 * state and the pending error are shared by the whole runtime, so each test, and some loop rounds,
 * count on a newly built host to start a run afresh. A failing helper records its error and gives
 * 0, which the tests read back with pending_error; the arithmetic fault leaves by an exception
 * instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <limits>

#include "console/values/numeric.hpp"
#include "fake_host.hpp"

using namespace console;

namespace {

class Numeric : public ::testing::Test {
  protected:
    console_test::fake_host host;
};

// Each step is state * 16598013 + 12820163 modulo 2^24, so the start 327680 gives 11837123. The
// value is the state over 2^24, which a single holds exactly, so it can be compared with
// EXPECT_EQ.
TEST_F(Numeric, RndGivesTheFirstTenValuesOfARun) {
    struct step {
        std::uint32_t state;
        float value;
    };
    const step table[] = {
        {11837123, 0.7055475f}, {8949370, 0.5334240f},  {9722709, 0.5795186f},
        {4858052, 0.2895625f},  {5065847, 0.3019480f},  {12997982, 0.7747401f},
        {235177, 0.01401764f},  {12762824, 0.7607236f}, {13664875, 0.8144900f},
        {11895682, 0.7090379f},
    };
    for (int call = 0; call < 10; ++call) {
        SCOPED_TRACE(call + 1);
        float value = rnd();
        EXPECT_EQ(rnd_state(), table[call].state);
        EXPECT_EQ(value, static_cast<float>(table[call].state) / 16777216.0f);
        EXPECT_FLOAT_EQ(value, table[call].value);
    }
}

}  // namespace

namespace {

TEST_F(Numeric, RndWithNZeroRepeatsWithoutStepping) {
    float first = rnd(1.0f, true);
    EXPECT_EQ(rnd(0.0f, true), first);
    EXPECT_EQ(rnd(-0.0f, true), first);
    EXPECT_EQ(rnd_state(), 11837123u);
    EXPECT_FLOAT_EQ(rnd(1.0f, true), 0.5334240f);
}

TEST_F(Numeric, RndWithoutNBehavesAsNOne) {
    rnd(0.0f, false);
    EXPECT_EQ(rnd_state(), 11837123u);
}

TEST_F(Numeric, RndAtTheStartReturnsTheSeedForNZero) {
    EXPECT_EQ(rnd(0.0f, true), 327680.0f / 16777216.0f);
    EXPECT_EQ(rnd_state(), rnd_initial_state);
}

TEST_F(Numeric, NegativeNReseedsFromItsBitPatternBeforeTheStep) {
    rnd(-1.0f, true);  // pattern 0xBF800000: 0x800000 + 0xBF
    EXPECT_EQ(rnd_state(), (8388799u * 16598013u + 12820163u) & 0xFFFFFFu);
    // The pattern replaces the old state before the step, so equal negative arguments give equal
    // values wherever the run stands.
    float again = rnd(-1.0f, true);
    EXPECT_EQ(rnd(-1.0f, true), again);
}

TEST_F(Numeric, NanNStepsWithoutReseeding) {
    rnd(std::numeric_limits<float>::quiet_NaN(), true);
    EXPECT_EQ(rnd_state(), 11837123u);
}

TEST_F(Numeric, RndWhileAnErrorIsPendingGivesZeroAndDoesNotStep) {
    raise_error(9);
    EXPECT_EQ(rnd(), 0.0f);
    EXPECT_EQ(rnd_state(), rnd_initial_state);
}

TEST_F(Numeric, LargestValueComesAtCall11529709AndRoundsToThree) {
    const float largest = 16777215.0f / 16777216.0f;
    std::uint32_t first_call = 0;
    // The generator has a full period of 2^24, so this many calls pass through each state once and
    // must meet the largest value.
    for (std::uint32_t call = 1; call <= 16777216; ++call) {
        if (rnd() == largest) {
            first_call = call;
            break;
        }
    }
    EXPECT_EQ(first_call, 11529709u);
    extended r = largest;
    // Twice the value plus 1 is 3 - 2^-23, halfway between two singles, and the tie goes to the
    // even one, 3. With n = 3 the sum 4 - 3 * 2^-24 lies nearer to the single below 4, so its
    // whole part stays 3.
    EXPECT_EQ(static_cast<float>(r * 2 + 1), 3.0f);
    EXPECT_EQ(int_single(static_cast<float>(r * 2 + 1)), 3.0f);
    EXPECT_EQ(int_single(static_cast<float>(r * 3 + 1)), 3.0f);
}

TEST_F(Numeric, RandomWholeNumberStaysWithinOneToN) {
    // Each draw is made with the largest value of rnd, the 11529709th of a run, where the
    // rounding to single can reach n + 1.
    struct draw {
        float n;
        float whole;
    };
    // For n = 2 and n = 1 the sum rounds up to n + 1 and has to be held down to n. For n = 0 it is
    // exactly 1, which stays although it is above n.
    const draw draws[] = {{2, 2}, {3, 3}, {0, 1}, {1, 1}};
    for (const draw& d : draws) {
        SCOPED_TRACE(d.n);
        console_test::fake_host fresh;
        for (std::uint32_t call = 1; call < 11529709; ++call)
            rnd();
        EXPECT_EQ(random_whole_number(d.n), d.whole);
    }
}

TEST_F(Numeric, FloatToInt32RoundsTiesToEven) {
    // INT32_MIN stands for NaN and everything out of range as well as for -2^31 itself.
    // 0.49999997f would become 1 if a half were added in single precision and the sum cut off.
    const std::pair<float, std::int32_t> cases[] = {
        {2.5f, 2},
        {3.5f, 4},
        {-2.5f, -2},
        {-0.5f, 0},
        {0.49999997f, 0},
        {1e10f, INT32_MIN},
        {-1e10f, INT32_MIN},
        {2147483520.0f, 2147483520},
        {2147483648.0f, INT32_MIN},
        {-2147483648.0f, INT32_MIN},
        {std::numeric_limits<float>::infinity(), INT32_MIN},
        {std::numeric_limits<float>::quiet_NaN(), INT32_MIN},
    };
    for (auto [x, expected] : cases) {
        SCOPED_TRACE(x);
        EXPECT_EQ(float_to_int32(x), expected);
    }
}

TEST_F(Numeric, FloatToIndexRoundsExtendedValuesTiesToEven) {
    const std::pair<extended, std::uint64_t> cases[] = {
        {0.5L, 0},
        {1.5L, 2},
        {-0.5L, 0},
        {2.5L + 1e-12L, 3},  // a single would have rounded this to 2.5 first
        {-1.0L, UINT64_MAX},
        {4294967296.0L, 4294967296u},
        {9223372036854775807.0L, 9223372036854775807u},
        {9223372036854775808.0L, 9223372036854775808u},
        {18446744073709551615.0L, UINT64_MAX},
        {std::numeric_limits<extended>::quiet_NaN(), 9223372036854775808u},
    };
    for (auto [x, expected] : cases) {
        SCOPED_TRACE(static_cast<double>(x));
        EXPECT_EQ(float_to_index(x), expected);
    }
    // Cut to 32 bits, a subscript of -1 becomes the largest offset, which check_subscript refuses
    // below.
    EXPECT_EQ(static_cast<std::uint32_t>(float_to_index(-1.0L)), 4294967295u);
}

TEST_F(Numeric, CheckSubscriptRecordsError9OutsideTheCount) {
    EXPECT_EQ(check_subscript(0, 1), 0u);
    EXPECT_EQ(check_subscript(10, 11), 10u);
    EXPECT_EQ(pending_error(), 0u);
    for (std::uint32_t offset : {11u, 4294967295u}) {
        SCOPED_TRACE(offset);
        console_test::fake_host fresh;
        // A refused offset comes back as 0, so the caller still has an index inside the array
        // while the error is pending.
        EXPECT_EQ(check_subscript(offset, 11), 0u);
        EXPECT_EQ(pending_error(), 9u);
    }
}

TEST_F(Numeric, IntSingleRoundsDown) {
    const std::pair<float, float> cases[] = {
        {-2.5f, -3.0f}, {2.99999999f, 3.0f}, {2.9999998f, 2.0f}, {-0.0f, -0.0f}, {7.0f, 7.0f}};
    for (auto [x, expected] : cases) {
        SCOPED_TRACE(x);
        EXPECT_EQ(int_single(x), expected);
    }
}

TEST_F(Numeric, PowerOfANegativeBaseNeedsAWholeExponent) {
    EXPECT_EQ(power(2, 8), 256);
    EXPECT_EQ(power(3, 0), 1);
    EXPECT_EQ(power(-2, 3), -8);
    EXPECT_EQ(pending_error(), 0u);
    EXPECT_EQ(power(-8, 1.0L / 3), 0);
    EXPECT_EQ(pending_error(), 5u);
    // Without a fresh host the error 5 of the call above would still be pending and prove nothing
    // here.
    console_test::fake_host fresh;
    EXPECT_EQ(power(-1, std::numeric_limits<extended>::quiet_NaN()), 0);
    EXPECT_EQ(pending_error(), 5u);
}

TEST_F(Numeric, GameRoutineArithmeticCarriesA64BitMantissa) {
    enter_game_routine_numerics();
    // The volatile values keep the sums from being folded at compile time. 1 + 2^-63 needs the
    // last bit of a 64-bit mantissa; rounded to 53 bits it would equal 1.
    volatile extended one = 1;
    volatile extended tiny = 1.0L / 9223372036854775808.0L;  // 2^-63
    EXPECT_NE(one + tiny, one);
    volatile extended zero = 0;
    EXPECT_EQ(one / zero, std::numeric_limits<extended>::infinity());
    EXPECT_EQ(pending_error(), 0u);
}

TEST_F(Numeric, AnArithmeticFaultIsCriticalError11) {
    EXPECT_THROW(on_arithmetic_fault(SIGFPE), console_test::exited);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "Critical Error");
    EXPECT_EQ(host.boxes[0].text, "Division by zero");
}

}  // namespace
