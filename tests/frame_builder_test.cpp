// The frame builder: change detection, incremental rendering, cursor and blink, and the
// hand-over of frames through the three slots.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/render/font.hpp"
#include "console/render/frame_builder.hpp"
#include "console/testing/scripted_host.hpp"

namespace {

using console::cell_position;
using console::frame_builder;
using console::frame_exchange;
using console::frame_height;
using console::frame_width;
using console::pixel;
using console::slot_state;
using console::text_screen;
using outcome = console::frame_builder::outcome;

constexpr std::uint32_t phase_off = 0;  // blink counters with bit 3 clear and set
constexpr std::uint32_t phase_on = 8;

// Writes characters and attributes straight into the page without moving the cursor. Rows and
// columns count from 1, and each cell takes two entries, character first: row 2, column 1 is index
// 160. Nothing stops at column 80, so a longer text would run on into the next row; callers keep
// within the page.
void put(text_screen& page, int row, int column, std::string_view text,
         std::uint8_t attribute = 7) {
    for (char c : text) {
        int index = ((row - 1) * console::screen_width + (column - 1)) * 2;
        page.cells[index].store(static_cast<std::uint8_t>(c));
        page.cells[index + 1].store(attribute);
        ++column;
    }
}

void set_cursor(text_screen& page, int row, int column, bool visible, bool pending_wrap = false) {
    page.cursor_row.store(static_cast<std::int16_t>(row));
    page.cursor_column.store(static_cast<std::int16_t>(column));
    page.cursor_visible.store(visible ? 1 : 0);
    page.pending_wrap.store(pending_wrap ? 1 : 0);
}

// The picture as the rules describe it, pixel by pixel, independent of the builder's code.
std::vector<pixel> reference(const text_screen& page, std::uint32_t blink_counter) {
    const console::palette& colours = console::default_palette();
    // Bit 3 flips every 8 counts: 0 to 7 are the off phase, 8 to 15 the on phase, and so on.
    bool blink_on = (blink_counter & 8) != 0;
    int cursor_row = page.cursor_row.load();
    // With a wrap pending the cursor is drawn in column 80, whatever cursor_column holds.
    int cursor_column = page.pending_wrap.load() ? 80 : page.cursor_column.load();
    std::vector<pixel> frame(console::frame_pixels);
    for (int y = 0; y < frame_height; ++y) {
        for (int x = 0; x < frame_width; ++x) {
            // Cells are 8 pixels wide and 16 high, so pixel (632, 46) belongs to row 3, column 80.
            int row = y / 16 + 1, column = x / 8 + 1;
            std::uint8_t ch = page.char_at(row, column), attr = page.attr_at(row, column);
            // The low four bits are the text colour, the next three the background, and the top
            // bit makes the character blink. 0x1E is colour 14 on 1, steady; 0x87 is colour 7 on
            // 0, blinking.
            int fg = attr & 15, bg = (attr >> 4) & 7;
            bool glyph_lit = console::glyph_pixels(ch)[(y % 16) * 8 + x % 8] != 0;
            // Blinking characters vanish in the same phase in which the cursor shows, so the two
            // alternate.
            bool hidden = (attr & 0x80) && blink_on;
            pixel p = glyph_lit && !hidden ? colours[fg] : colours[bg];
            // Decided after the glyph, so the cursor line covers whatever the character has in
            // that row, and it shows even in a cell whose blinking character is hidden.
            if (page.cursor_visible.load() && blink_on && row == cursor_row &&
                column == cursor_column && y % 16 == 14)
                p = colours[fg];
            frame[static_cast<std::size_t>(y) * frame_width + x] = p;
        }
    }
    return frame;
}

// Empty when equal, else the first differing pixel.
std::string first_difference(const std::vector<pixel>& actual, const std::vector<pixel>& expected) {
    // Only a frame that is too small is refused here. Pixels beyond the expected size would not be
    // compared.
    if (actual.size() < expected.size())
        return "frame too small";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (actual[i] != expected[i]) {
            std::ostringstream where;
            where << "first difference at (" << i % frame_width << ", " << i / frame_width
                  << "): " << std::hex << actual[i] << " instead of " << expected[i];
            return where.str();
        }
    }
    return "";
}

class FrameBuilder : public ::testing::Test {
  protected:
    console::testing::scripted_host host;  // records the "Alert" boxes
    // Declared before builder, which is constructed from it, so that it is constructed first and
    // destroyed last.
    frame_exchange exchange;
    frame_builder builder{exchange};
    text_screen page;

    outcome build(std::uint32_t blink_counter) {
        return builder.build(page, console::default_palette(), blink_counter);
    }
    const console::frame_slot& published() {
        // Goes by frame number, not by state, so the frame is found whether its slot is still
        // ready or already shown. If there is none, the failure is recorded and slot 0 returned
        // only to give the caller a valid reference.
        for (const auto& slot : exchange.slots)
            if (slot.frame_number.load() == exchange.published.load())
                return slot;
        ADD_FAILURE() << "no slot holds the published frame";
        return exchange.slots[0];
    }
    void expect_published_equals_reference(std::uint32_t blink_counter) {
        EXPECT_EQ(first_difference(published().pixels, reference(page, blink_counter)), "");
    }
    int slots_in(slot_state state) const {
        int n = 0;
        for (const auto& slot : exchange.slots)
            n += slot.state.load() == state;
        return n;
    }
};

TEST_F(FrameBuilder, FirstFrameEqualsReferenceRender) {
    put(page, 1, 1, "Hello, 0123456789");
    put(page, 2, 1, "\xDA\xC4\xC4\xBF");
    put(page, 3, 1, "\xB3  \xB3");
    put(page, 4, 70, "colours", 0x1E);
    put(page, 25, 75, "blink", 0x87);
    set_cursor(page, 5, 3, true);

    // The page stays the same and only the phase differs: the first round shows the cursor and
    // hides the word "blink", the second does the reverse.
    for (std::uint32_t counter : {phase_on, phase_off}) {
        SCOPED_TRACE(counter);
        builder.invalidate();
        ASSERT_EQ(build(counter), outcome::built);
        EXPECT_EQ(published().width, 640);
        EXPECT_EQ(published().height, 400);
        expect_published_equals_reference(counter);
    }
}

// Each step changes the page, then builds; the frame built from a copy of the previous one
// must equal a full render of the page as it now is.
TEST_F(FrameBuilder, IncrementalFramesEqualFullRenders) {
    struct step {
        const char* what;
        void (*change)(text_screen&);
        std::uint32_t blink_counter;
    };
    // The order matters, because page and builder carry over from one step to the next. Steps with
    // an empty change must still build, as the phase flips while a cursor or a blinking cell is on
    // the page. The star written with 0x87 is hidden in phase_on and appears in phase_off.
    const step steps[] = {
        {"first frame",
         [](text_screen& p) {
             put(p, 10, 1, "? ");
             set_cursor(p, 10, 3, true);
         },
         phase_on},
        {"typed a digit",
         [](text_screen& p) {
             put(p, 10, 3, "1");
             set_cursor(p, 10, 4, true);
         },
         phase_on},
        {"blink phase off", [](text_screen&) {}, phase_off},
        {"typed while off",
         [](text_screen& p) {
             put(p, 10, 4, "2");
             set_cursor(p, 10, 5, true);
         },
         phase_off},
        {"phase on again", [](text_screen&) {}, phase_on},
        {"blinking cell", [](text_screen& p) { put(p, 12, 40, "*", 0x87); }, phase_on},
        {"blinking hidden", [](text_screen&) {}, phase_off},
        {"cursor hidden and moved",
         [](text_screen& p) {
             put(p, 10, 5, "    ");
             set_cursor(p, 11, 1, false);
         },
         phase_off},
        {"pending wrap",
         [](text_screen& p) {
             put(p, 20, 75, "abcdef");
             set_cursor(p, 20, 80, true, true);
         },
         phase_on},
        {"scrolled text", [](text_screen& p) { put(p, 1, 1, "top row replaced"); }, phase_on},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.change(page);
        ASSERT_EQ(build(s.blink_counter), outcome::built);
        expect_published_equals_reference(s.blink_counter);
        console::show_newest(exchange);  // the window takes each frame in turn
    }
}

// Random runs of small changes, with the window taking only some of the frames, so that slots
// come back holding frames of different ages: every frame built must still be the whole page.
TEST_F(FrameBuilder, RandomChangesKeepEveryFrameEqualToAFullRender) {
    // The fixed seed makes a run repeatable, so the step number in a failure message leads back to
    // the same changes.
    std::mt19937 random(20261231);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::uint32_t blink_counter = phase_on;
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        switch (below(4)) {
            case 0:  // a few cells anywhere, some blinking; a byte may be rewritten with itself
                for (int n = below(6); n > 0; --n)
                    put(page, below(25) + 1, below(80) + 1,
                        std::string(1, static_cast<char>(below(256))),
                        static_cast<std::uint8_t>(below(256)));
                break;
            case 1:  // a run of text, as a print leaves it
                put(page, below(25) + 1, below(60) + 1, "run of text", 7);
                set_cursor(page, below(25) + 1, below(80) + 1, below(2) == 0, below(4) == 0);
                break;
            case 2:
                set_cursor(page, below(25) + 1, below(80) + 1, below(2) == 0, below(4) == 0);
                break;
            default:
                // Adds 0 to 15, which may or may not flip the phase: from 8, adding 5 gives 13 and
                // keeps bit 3 set, while adding 8 gives 16 and clears it.
                blink_counter += static_cast<std::uint32_t>(below(16));
                break;
        }
        // An unchanged result is legitimate here, for instance when a counter step stays within
        // its phase, so only frames that were built are compared.
        if (build(blink_counter) == outcome::built)
            expect_published_equals_reference(blink_counter);
        if (below(3) != 0)
            console::show_newest(exchange);
        // Stops at the first bad step, which keeps one fault from being reported again for the
        // steps that follow.
        if (HasFailure())
            break;
    }
}

TEST_F(FrameBuilder, NothingChangedBuildsNoFrame) {
    put(page, 3, 3, "still");
    ASSERT_EQ(build(phase_off), outcome::built);
    std::uint64_t first = exchange.published.load();

    // Counter 1 is in the same phase as 0 and the page is untouched. The slot claimed for this
    // build has to go back to free, which leaves the first frame ready and the other two slots
    // free.
    EXPECT_EQ(build(phase_off + 1), outcome::unchanged);
    EXPECT_EQ(slots_in(slot_state::ready), 1);
    EXPECT_EQ(slots_in(slot_state::free), 2);
    EXPECT_GT(exchange.published.load(), first);  // the unused claim's number is published
}

// A change of cursor_visible alone waits for the next flip of the blink phase.
TEST_F(FrameBuilder, CursorVisibilityAloneIsNoChange) {
    set_cursor(page, 4, 4, false);
    ASSERT_EQ(build(phase_on), outcome::built);
    page.cursor_visible.store(1);
    EXPECT_EQ(build(phase_on + 1), outcome::unchanged);
    ASSERT_EQ(build(phase_off), outcome::built);
    // 24 has bit 3 set just as 8 has, so the reference for phase_on below describes this frame
    // too.
    ASSERT_EQ(build(phase_on + 16), outcome::built);
    expect_published_equals_reference(phase_on);
}

// On an idle screen a frame is built only when the blink phase flips, and only the cursor cell
// is rendered again.
TEST_F(FrameBuilder, IdleScreenBuildsOnlyAtBlinkFlips) {
    put(page, 8, 1, "Idle text");
    set_cursor(page, 9, 1, true);
    std::vector<std::uint32_t> built_at;
    for (std::uint32_t counter = 0; counter <= 40; ++counter) {
        outcome o = build(counter);
        if (o == outcome::built) {
            built_at.push_back(counter);
            // The frame at 0 is the first one and has no earlier frame to start from, so the count
            // of one cell applies only to the later flips.
            if (counter > 0) {
                EXPECT_EQ(builder.cells_rendered(), 1u) << "at " << counter;
            }
        }
        console::show_newest(exchange);
    }
    EXPECT_EQ(built_at, (std::vector<std::uint32_t>{0, 8, 16, 24, 32, 40}));
}

TEST_F(FrameBuilder, CursorIsPixelRowFourteenOfTheCellAfterTheEcho) {
    put(page, 6, 1, "? 12");
    set_cursor(page, 6, 5, true);
    ASSERT_EQ(build(phase_on), outcome::built);
    const auto& pixels = published().pixels;
    const pixel grey = console::default_palette()[7], black = console::default_palette()[0];
    // Top left pixel of row 6, column 5, which is (32, 80). The cursor line is therefore at y =
    // 94, and as the cell holds no character the rest of it must be black.
    int left = 4 * 8, top = 5 * 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(pixels[(top + y) * frame_width + left + x], y == 14 ? grey : black)
                << "cell pixel (" << x << ", " << y << ")";

    ASSERT_EQ(build(phase_off), outcome::built);
    // Calls published() again because the second frame lies in another slot; pixels still refers
    // to the first.
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(published().pixels[(top + 14) * frame_width + left + x], black);
}

TEST_F(FrameBuilder, CursorStaysInColumnEightyWhileWrapIsPending) {
    put(page, 3, 1, std::string(80, 'x'));
    set_cursor(page, 3, 80, true, true);
    EXPECT_EQ(console::cursor_cell(page), (cell_position{3, 80}));
    ASSERT_EQ(build(phase_on), outcome::built);
    const pixel grey = console::default_palette()[7];
    // Row 3 starts at y = 32, so the cursor line is at y = 46 and column 80 begins at x = 632. The
    // second check looks at y = 62, the same line at the start of row 4.
    const auto& pixels = published().pixels;
    EXPECT_EQ(pixels[(2 * 16 + 14) * frame_width + 79 * 8], grey);
    EXPECT_NE(pixels[(3 * 16 + 14) * frame_width + 0], grey);  // not at the next row's start
}

TEST_F(FrameBuilder, PaletteChangeRendersEveryCell) {
    ASSERT_EQ(build(phase_off), outcome::built);
    console::palette changed = console::default_palette();
    // Page and phase stay as they were, so the palette is the only reason to build. Entry 0 is the
    // background of the blank first cell, which is why pixel 0 shows the new colour, and 2000 is
    // all 80 by 25 cells.
    changed[0] = 0xFF102030;
    ASSERT_EQ(builder.build(page, changed, phase_off), outcome::built);
    EXPECT_EQ(builder.cells_rendered(), 2000u);
    EXPECT_EQ(published().pixels[0], 0xFF102030u);
}

TEST_F(FrameBuilder, ClaimsTheHighestFreeSlotThenTheOldestReady) {
    // No frame is shown in this test, so each build adds a ready slot until none is free. The
    // letter changes every time because an unchanged page would give no frame.
    put(page, 1, 1, "a");
    ASSERT_EQ(build(phase_off), outcome::built);
    EXPECT_EQ(exchange.slots[2].state.load(), slot_state::ready);
    put(page, 1, 1, "b");
    ASSERT_EQ(build(phase_off), outcome::built);
    EXPECT_EQ(exchange.slots[1].state.load(), slot_state::ready);
    put(page, 1, 1, "c");
    ASSERT_EQ(build(phase_off), outcome::built);
    EXPECT_EQ(exchange.slots[0].state.load(), slot_state::ready);

    // None free: the oldest ready one (slot 2) is written again, the others are kept.
    put(page, 1, 1, "d");
    ASSERT_EQ(build(phase_off), outcome::built);
    EXPECT_EQ(published().frame_number.load(), exchange.slots[2].frame_number.load());
    EXPECT_EQ(slots_in(slot_state::ready), 3);
    expect_published_equals_reference(phase_off);
}

TEST_F(FrameBuilder, ShownSlotIsNeverTaken) {
    put(page, 1, 1, "a");
    ASSERT_EQ(build(phase_off), outcome::built);
    auto shown = console::show_newest(exchange);
    ASSERT_TRUE(shown.newly_shown);
    // Five builds have only the two remaining slots to use, so from the third on a ready one must
    // be written again: slots 1, 0, 1, 0, 1. The shown slot 2 must be passed over each time.
    for (char c : std::string_view("bcdef")) {
        put(page, 1, 1, std::string(1, c));
        ASSERT_EQ(build(phase_off), outcome::built);
        EXPECT_EQ(shown.slot->state.load(), slot_state::shown);
        EXPECT_NE(&published(), shown.slot);
    }
}

TEST_F(FrameBuilder, NoClaimableSlotShowsAlertAndBuildsNothing) {
    // Neither a shown slot nor one being written may be claimed, so with these states there is
    // nothing left to take.
    exchange.slots[0].state.store(slot_state::shown);
    exchange.slots[1].state.store(slot_state::being_written);
    exchange.slots[2].state.store(slot_state::being_written);
    EXPECT_EQ(build(phase_off), outcome::no_slot);
    ASSERT_EQ(host.boxes().size(), 1u);
    EXPECT_EQ(host.boxes()[0].caption, "Alert");
    EXPECT_EQ(host.boxes()[0].text, "Software frame buffer: Failed to find available frame");
    EXPECT_EQ(host.boxes()[0].buttons, console::box_buttons::ok);
}

TEST_F(FrameBuilder, MissingPreviousFrameShowsAlertAndRendersInFull) {
    put(page, 2, 2, "before");
    ASSERT_EQ(build(phase_off), outcome::built);
    // Only the states change; the pixels remain in the slots. The builder goes by the state, so it
    // reports the loss once and renders all 2000 cells, although the new word differs from the old
    // in just five.
    for (auto& slot : exchange.slots)
        slot.state.store(slot_state::free);  // frame lost
    put(page, 2, 2, "after!");
    ASSERT_EQ(build(phase_off), outcome::built);
    ASSERT_EQ(host.boxes().size(), 1u);
    EXPECT_EQ(host.boxes()[0].caption, "Alert");
    EXPECT_EQ(host.boxes()[0].text,
              "Text Screen Update: Failed to locate previous frame's data for comparison");
    EXPECT_EQ(builder.cells_rendered(), 2000u);
    expect_published_equals_reference(phase_off);
}

TEST(ShowNewest, NothingBeforeTheFirstFrameThenTheNewestReady) {
    frame_exchange exchange;
    EXPECT_EQ(console::show_newest(exchange).slot, nullptr);
    EXPECT_FALSE(console::newer_frame_ready(exchange));

    // Two frames wait while an older one is shown. The newest, number 7, must win; the skipped
    // number 5 and the formerly shown number 4 both give their slots back.
    exchange.slots[0].state.store(slot_state::ready);
    exchange.slots[0].frame_number.store(5);
    exchange.slots[1].state.store(slot_state::ready);
    exchange.slots[1].frame_number.store(7);
    exchange.slots[2].state.store(slot_state::shown);
    exchange.slots[2].frame_number.store(4);
    EXPECT_TRUE(console::newer_frame_ready(exchange));
    auto shown = console::show_newest(exchange);
    EXPECT_FALSE(console::newer_frame_ready(exchange));
    EXPECT_EQ(shown.slot, &exchange.slots[1]);
    EXPECT_TRUE(shown.newly_shown);
    EXPECT_EQ(exchange.slots[0].state.load(), slot_state::free);
    EXPECT_EQ(exchange.slots[2].state.load(), slot_state::free);

    // With nothing newer ready, the same slot stays on display and is returned again, marked as
    // not newly shown.
    auto again = console::show_newest(exchange);
    EXPECT_EQ(again.slot, &exchange.slots[1]);
    EXPECT_FALSE(again.newly_shown);
}

TEST(FramePass, AdvancesTheBlinkCounterAndBuildsFromPageZero) {
    console::testing::scripted_host host;
    frame_exchange& exchange = console::frames();
    // frames() hands out a shared exchange, so the counter is compared with its value before the
    // pass and not with a fixed number.
    std::uint32_t before = exchange.blink_counter.load();
    console::frame_pass();
    EXPECT_EQ(exchange.blink_counter.load(), before + 1);
    EXPECT_EQ(exchange.slots[2].state.load(), slot_state::ready);
}

// The builder and the window thread never hold the same slot: the window reads the shown
// frame while the builder writes others (ThreadSanitizer reports any overlap), and every frame
// it reads is whole: each build changes every cell, so its first and last pixel agree.
TEST(FrameSlotsThreaded, BuilderAndDisplayNeverShareASlot) {
    console::testing::scripted_host host;
    frame_exchange exchange;
    frame_builder builder(exchange);
    text_screen page;
    std::atomic<bool> done{false};
    std::atomic<int> inconsistent{0}, shown_frames{0};

    std::thread display([&] {
        std::uint64_t last = 0;
        while (!done.load()) {
            auto shown = console::show_newest(exchange);
            // Until the first build is finished there is no slot to read, so the loop tries again.
            if (!shown.slot)
                continue;
            const auto& pixels = shown.slot->pixels;
            if (shown.slot->state.load() != slot_state::shown)
                ++inconsistent;
            std::uint64_t sum = 0;
            for (pixel p : pixels)
                sum += p;  // reads the whole frame
            // Every pixel has full alpha, so a sum of 0 would mean a frame that was never filled.
            // Different first and last pixels would mean a mixture of two frames.
            if (pixels.front() != pixels.back() || sum == 0)
                ++inconsistent;
            // Counts changes of frame number, not passes of the loop, since the same frame may be
            // read many times.
            if (shown.slot->frame_number.load() != last)
                ++shown_frames;
            last = shown.slot->frame_number.load();
        }
    });
    for (int i = 0; i < 400; ++i) {
        // Gives backgrounds 1 to 7 in turn with the blink bit clear: 0x10 for i = 0, 0x70 for i =
        // 6, then 0x10 again. Neighbouring frames never share a colour, so each build has every
        // cell to change.
        std::uint8_t attribute = static_cast<std::uint8_t>((i % 7 + 1) << 4);
        for (int c = 0; c < console::screen_width * console::screen_height; ++c) {
            page.cells[c * 2].store(' ');
            page.cells[c * 2 + 1].store(attribute);
        }
        builder.build(page, console::default_palette(), 0);
        // Once build has returned, the slot it wrote must have been handed over, so none may still
        // be marked as being written.
        int written = 0;
        for (const auto& slot : exchange.slots)
            written += slot.state.load() == slot_state::being_written;
        EXPECT_EQ(written, 0);
    }
    // Must come before join, because the display thread loops until it sees this flag.
    done.store(true);
    display.join();
    EXPECT_EQ(inconsistent.load(), 0);
    // Without at least one frame seen by the display thread, the zero count of inconsistencies
    // would prove nothing.
    EXPECT_GT(shown_frames.load(), 0);
    // No box means that the builder always found a slot to claim and the previous frame to compare
    // with.
    EXPECT_TRUE(host.boxes().empty());
}

}  // namespace
