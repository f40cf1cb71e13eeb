// Where the frame goes in the window, and the Alt+Enter cycle through the full-screen displays.
#include <gtest/gtest.h>

#include <string>

#include "console/input/keyboard.hpp"
#include "console/render/display_state.hpp"
#include "console/testing/scripted_host.hpp"

namespace {

using console::display_state;
using console::picture_rect;
using mode = console::display_kind;
constexpr mode windowed = mode::window, stretched = mode::full_screen_stretched,
               aspect = mode::full_screen_aspect_ratio;

// Each row gives a client size, a mode and the smoothing flag, and expects the rectangle that a
// 640 by 400 frame fills, with the smoothing really applied as its last field.
TEST(ScalePicture, Table) {
    struct scale_case {
        const char* what;
        int width, height;
        mode display_mode;
        bool smooth;
        picture_rect expected;
    };
    // With the aspect kept, the smaller of the two ratios sets the scale: 1920/640 is 3 and
    // 1080/400 is 2.7, so the picture is 1728 by 1080 and the 192 columns left over split into
    // bars of 96. For 1280 by 1024 the width limits the scale to 2, which leaves 112 rows above
    // and below. In window mode the frame stays at its own size, unsmoothed even when the flag is
    // set.
    const scale_case cases[] = {
        {"window, one to one", 640, 400, windowed, false, {0, 0, 640, 400, false}},
        {"full screen of the frame's size is never smoothed",
         640,
         400,
         stretched,
         true,
         {0, 0, 640, 400, false}},
        {"window before the snap-back", 800, 600, windowed, true, {0, 0, 640, 400, false}},
        {"stretched", 1024, 768, stretched, false, {0, 0, 1024, 768, false}},
        {"stretched and smoothed", 1024, 768, stretched, true, {0, 0, 1024, 768, true}},
        {"aspect kept, bars left and right", 1920, 1080, aspect, false, {96, 0, 1728, 1080, false}},
        {"aspect kept, bars above and below", 1280, 1024, aspect, true, {0, 112, 1280, 800, true}},
        {"aspect kept on a monitor of the same ratio",
         1280,
         800,
         aspect,
         false,
         {0, 0, 1280, 800, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(console::scale_picture(c.width, c.height, 640, 400, c.display_mode, c.smooth),
                  c.expected);
    }
}

// The window system's side of the display callback, as seen by the display state: reshape
// reports arrive after the requests they answer.
struct fake_window {
    // A reference, so the sizes reported from paint reach the same state that the test presses
    // keys on and checks.
    display_state& display;
    int monitor_width = 1920, monitor_height = 1080;
    bool full_screen = false;

    void paint() {
        // Both requests are answered before paint returns, so no reshape is still in flight at the
        // next press.
        auto requests = display.arrange(640, 400);
        if (requests.reshape_to_frame) {
            full_screen = false;
            display.reshaped(640, 400);
        }
        if (requests.full_screen) {
            full_screen = true;
            display.reshaped(monitor_width, monitor_height);
        }
    }
};

TEST(FullScreenCycle, FivePressesFromTheWindowComeBackToIt) {
    display_state display;
    display.reshaped(640, 400);  // the first report when the window is shown
    fake_window window{display};

    struct shown {
        mode display_mode;
        bool smooth;
        bool full_screen;
        picture_rect picture;
    };
    // One row for each press, in order, since each starts from the state the last one left.
    // Smoothing is still set after the fifth press, yet the picture in the window is not smoothed.
    const shown expected[] = {
        {stretched, false, true, {0, 0, 1920, 1080, false}},
        {stretched, true, true, {0, 0, 1920, 1080, true}},
        {aspect, false, true, {96, 0, 1728, 1080, false}},
        {aspect, true, true, {96, 0, 1728, 1080, true}},
        {windowed, true, false, {0, 0, 640, 400, false}},
    };
    int press = 0;
    for (const auto& e : expected) {
        SCOPED_TRACE("press " + std::to_string(++press));
        display.alt_enter_step();
        window.paint();
        EXPECT_EQ(display.display_mode, e.display_mode);
        EXPECT_EQ(display.smooth_scaling, e.smooth);
        // The paint has taken the request, so a later paint would not repeat the change.
        EXPECT_FALSE(display.display_request);
        EXPECT_EQ(window.full_screen, e.full_screen);
        EXPECT_EQ(display.picture(640, 400), e.picture);
    }
    // The last step asked for a reshape to the frame, and its report replaced the monitor's size.
    EXPECT_EQ(display.client_width, 640);
    EXPECT_EQ(display.client_height, 400);
}

TEST(FullScreenCycle, RequestWaitsWhileAReshapeIsInFlight) {
    display_state display;  // no reshape report yet
    display.alt_enter_step();
    // The request is held back, not dropped: it still stands after this call and is granted by the
    // first arrange after a report.
    EXPECT_FALSE(display.arrange(640, 400).full_screen);
    EXPECT_EQ(display.display_request, stretched);
    display.reshaped(640, 400);
    EXPECT_TRUE(display.arrange(640, 400).full_screen);
    EXPECT_EQ(display.display_mode, stretched);
}

TEST(SnapBack, WindowOfAnotherSizeReturnsToTheFrameSize) {
    display_state display;
    display.reshaped(1024, 700);  // maximised
    auto requests = display.arrange(640, 400);
    EXPECT_TRUE(requests.reshape_to_frame);
    EXPECT_TRUE(requests.redisplay);
    EXPECT_TRUE(display.reshape_in_flight);
    // The picture already has the frame's size while the client area is still 1024 by 700.
    EXPECT_EQ(display.picture(640, 400), (picture_rect{0, 0, 640, 400, false}));

    display.reshaped(640, 400);
    EXPECT_FALSE(display.arrange(640, 400).reshape_to_frame);
}

// Alt+Enter reaches the host's full-screen step and never the key ring.
TEST(FullScreenCycle, AltEnterIsNotQueuedForTheGame) {
    console::testing::scripted_host host;
    for (int alt : {console::key::left_alt, console::key::right_alt}) {
        console::key_down(alt);
        // Five presses under each Alt key make the 10 steps expected below; the releases sent with
        // them add none.
        for (int i = 0; i < 5; ++i) {
            console::character_event(13, true);
            console::character_event(13, false);
        }
        console::key_up(alt);
    }
    EXPECT_EQ(host.full_screen_steps(), 10);
    EXPECT_TRUE(console::keyboard_ring().empty());
}

}  // namespace
