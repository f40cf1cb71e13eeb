#pragma once

#include <optional>

namespace console {

// How the frame is shown (display_mode).
enum class display_kind { window, full_screen_stretched, full_screen_aspect_ratio };

// The rectangle of the window that the frame covers, from the window's top-left corner.
struct picture_rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool smooth = false;
    friend bool operator==(const picture_rect&, const picture_rect&) = default;
};

picture_rect scale_picture(int window_width, int window_height, int frame_width, int frame_height,
                           display_kind display_mode, bool smooth_scaling);

// What the display callback asks of the window system after arranging the display.
struct window_requests {
    bool reshape_to_frame = false;  // reshape the window to the frame size (leaves full screen)
    bool full_screen = false;
    bool redisplay = false;
};

// The window thread's display state: the full-screen cycle, the client size and the snap-back.
// Kept apart from the window system so that its rules can be run without a window.
class display_state {
  public:
    display_kind display_mode = display_kind::window;
    bool smooth_scaling = false;
    std::optional<display_kind> display_request;  // what Alt+Enter asked for, until carried out
    int client_width = 640, client_height = 400;
    int previous_width = 640, previous_height = 400;
    bool reshape_in_flight = true;  // until the first reshape report
    bool resized = false;

    // Alt+Enter: one step through full screen stretched, the same smoothed, the aspect ratio
    // kept, the same smoothed, and back to the window.
    void alt_enter_step();
    // reshape_callback: the window's client size changed.
    void reshaped(int width, int height);
    // The snap-back and the full-screen change of the display callback, for a frame of this size.
    window_requests arrange(int frame_width, int frame_height);
    // scale_picture with the client size as last reported.
    picture_rect picture(int frame_width, int frame_height) const {
        return scale_picture(client_width, client_height, frame_width, frame_height, display_mode,
                             smooth_scaling);
    }
};

}  // namespace console
