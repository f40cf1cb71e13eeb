/*
 * Pins down how the checked arrays turn a subscript into an element, convert a stored value and
 * react to errors. A store with a bad subscript, or one made while an error is pending, is
 * dropped, while a read with a bad subscript falls back to element 0. The pending error lives
 * outside the arrays, so loops over failing cases build a new fake_host for each case.
 */
#include <gtest/gtest.h>

#include "console/values/checked_array.hpp"
#include "fake_host.hpp"

using namespace console;

namespace {

class CheckedArray : public ::testing::Test {
  protected:
    console_test::fake_host host;
};

TEST_F(CheckedArray, SubscriptsRoundToNearestEvenFromExtended) {
    checked_array<float, 11> a;
    for (int i = 0; i < 11; ++i)
        a.store(i, i * 10.0f);
    // Ties go to the even neighbour, so 1.5 and 2.5 both give 2, and -0.5 gives 0, which is in
    // range. The last subscript would be a plain 2.5 in single precision; reading 30 shows that it
    // is rounded before any such narrowing.
    const std::pair<extended, float> reads[] = {{0.5L, 0},  {1.5L, 20},   {2.5L, 20},
                                                {-0.5L, 0}, {10.0L, 100}, {2.5L + 1e-12L, 30}};
    for (auto [subscript, value] : reads) {
        SCOPED_TRACE(static_cast<double>(subscript));
        EXPECT_EQ(a(subscript), value);
    }
    EXPECT_EQ(pending_error(), 0u);
}

TEST_F(CheckedArray, OutOfRangeSubscriptsRaiseError9) {
    // 10.5 alone would round to 10 and be accepted; the extra 1e-9 takes it to 11, one past the
    // end.
    for (extended subscript : {-1.0L, 11.0L, 10.5L + 1e-9L, 4294967296.0L - 1}) {
        SCOPED_TRACE(static_cast<double>(subscript));
        // Without a new host the error 9 of the previous case would still be pending and the store
        // of 7 below would be skipped.
        console_test::fake_host fresh;
        checked_array<float, 11> a;
        a.store(0, 7);
        a.store(subscript, 99);  // skipped
        EXPECT_EQ(pending_error(), 9u);
        EXPECT_EQ(a(subscript), 7.0f);  // reads element 0
        for (std::uint32_t i = 0; i < 11; ++i)
            EXPECT_EQ(a.raw(i), i == 0 ? 7.0f : 0.0f);
    }
}

TEST_F(CheckedArray, OnlyTheLow32BitsOfASubscriptCount) {
    checked_array<float, 11> a;
    // 2^32 + 3 has 3 in its low 32 bits, so it reaches element 3 without an error.
    a.store(4294967296.0L + 3, 5);
    EXPECT_EQ(pending_error(), 0u);
    EXPECT_EQ(a.raw(3), 5.0f);
}

TEST_F(CheckedArray, StoresAreSkippedWhileAnErrorIsPending) {
    checked_array<float, 3> a;
    raise_error(5);
    // Subscript 1 is valid, so only the pending error can stop this store.
    a.store(1, 4);
    EXPECT_EQ(a.raw(1), 0.0f);
    EXPECT_EQ(pending_error(), 5u);
}

TEST_F(CheckedArray, SingleElementsRoundTheStoredValueToSingle) {
    checked_array<float, 1> a;
    extended third = 1.0L / 3;
    a.store(0, third);
    EXPECT_EQ(a(0), static_cast<float>(third));
}

TEST_F(CheckedArray, SixteenBitElementsKeepTheLowBitsOfTheRoundedValue) {
    // Rounding comes first, then the low 16 bits are read as signed: 70000 - 65536 = 4464, and
    // 32768 becomes -32768. 1e10 does not fit in 32 bits and must give 0, not its own low 16 bits,
    // which are 0xE400.
    const std::pair<extended, std::int16_t> stores[] = {
        {2.5L, 2},     {3.5L, 4},  {-1, -1},   {32767, 32767}, {32768, -32768},
        {70000, 4464}, {65536, 0}, {1e10L, 0}, {19683, 19683}, {-32769, 32767},
    };
    for (auto [value, kept] : stores) {
        SCOPED_TRACE(static_cast<double>(value));
        checked_array<std::int16_t, 2> a;
        a.store(1, value);
        EXPECT_EQ(a(1), kept);
    }
}

TEST_F(CheckedArray, TwoDimensionsStoreTheFirstSubscriptFastest) {
    checked_array2<float, 3, 4> a;
    a.store(2, 1, 5);
    EXPECT_EQ(a.raw(2, 1), 5.0f);
    EXPECT_EQ(a(2, 1), 5.0f);
    // Subscript 3 fits the second dimension of 4 but not the first of 3, so mixing up the two
    // limits would raise error 9 here.
    a.store(0, 3, 6);
    EXPECT_EQ(a(0, 3), 6.0f);
    EXPECT_EQ(pending_error(), 0u);
}

TEST_F(CheckedArray, TwoDimensionsCheckEachSubscriptAgainstItsOwnCount) {
    struct access {
        extended first, second;
        float read;  // element first, second with each bad subscript taken as 0
    };
    // Elements hold i + 10 * j, so the value read names the element: (3, 1) falls back to (0, 1)
    // and reads 10, while (2.5, 4.5) rounds to (2, 4), falls back to (2, 0) and reads 2.
    const access cases[] = {{3, 1, 10}, {1, 4, 1}, {-1, -1, 0}, {2.5L, 4.5L, 2}};
    for (const access& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.first) * 100 + static_cast<double>(c.second));
        console_test::fake_host fresh;
        checked_array2<float, 3, 4> a;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                a.store(i, j, i + 10.0f * j);
        // The fill never produces -1, so finding it afterwards would mean that the store had
        // landed somewhere.
        a.store(c.first, c.second, -1);
        EXPECT_EQ(pending_error(), 9u);
        EXPECT_EQ(a(c.first, c.second), c.read);
        for (std::uint32_t i = 0; i < 3; ++i)
            for (std::uint32_t j = 0; j < 4; ++j)
                EXPECT_NE(a.raw(i, j), -1.0f);
    }
}

TEST_F(CheckedArray, StringElementsTakeTheAssignedText) {
    checked_string_array<11> texts;
    texts.store(4, text("X"));
    EXPECT_EQ(string_bytes(texts(4)), "X");
    texts.store(4, string_concat(text("O"), text("O")));
    // The element must keep its text after the temporary strings are freed, so it cannot depend on
    // the concatenation's temporary.
    free_temp_strings(0, 0);
    EXPECT_EQ(string_bytes(texts(4)), "OO");
    texts.store(11, text("lost"));
    EXPECT_EQ(pending_error(), 9u);
    EXPECT_EQ(string_length(texts(11)), 0u);  // element 0
    EXPECT_EQ(string_bytes(texts.raw(4)), "OO");
}

}  // namespace
