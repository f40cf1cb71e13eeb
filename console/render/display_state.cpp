/*
 * Works out where a frame lands in the window and steps the window through its full-screen modes.
 * A key step only files a request; arrange later carries it out and returns what the window system
 * must do. The reshaped report clears the in-flight flag that holds such requests back.
 */
#include "console/render/display_state.hpp"

namespace console {

picture_rect scale_picture(int window_width, int window_height, int frame_width, int frame_height,
                           display_kind display_mode, bool smooth_scaling) {
    bool scaled = display_mode != display_kind::window;
    bool keep_ratio = display_mode == display_kind::full_screen_aspect_ratio;
    bool smooth = scaled && smooth_scaling;
    if (window_width == frame_width && window_height == frame_height)
        return {0, 0, frame_width, frame_height, false};
    if (!scaled)
        return {0, 0, frame_width, frame_height, false};

    float window_ratio = static_cast<float>(window_width) / static_cast<float>(window_height);
    float frame_ratio = static_cast<float>(frame_width) / static_cast<float>(frame_height);
    if (!keep_ratio || window_ratio == frame_ratio)
        return {0, 0, window_width, window_height, smooth};
    // The window is wider than the frame, so height limits the picture: a 640 x 400 frame in 1920
    // x 1080 becomes 1728 x 1080 at x = 96.
    if (window_ratio > frame_ratio) {
        int width = static_cast<int>(static_cast<float>(window_height) * frame_ratio);
        return {window_width / 2 - width / 2, 0, width, window_height, smooth};
    }
    int height = static_cast<int>(static_cast<float>(window_width) / frame_ratio);
    return {0, window_height / 2 - height / 2, window_width, height, smooth};
}

void display_state::alt_enter_step() {
    // Steps from a pending request if there is one, so a second press before arrange still
    // advances the cycle.
    display_kind mode = display_request.value_or(display_mode);
    if (mode == display_kind::full_screen_aspect_ratio && smooth_scaling) {
        // Smoothing stays set here; the next step out of the window clears it.
        mode = display_kind::window;
    } else if (smooth_scaling || mode == display_kind::window) {
        mode = mode == display_kind::window ? display_kind::full_screen_stretched
                                            : display_kind::full_screen_aspect_ratio;
        smooth_scaling = false;
    } else {
        smooth_scaling = true;
    }
    if (mode != display_mode)
        display_request = mode;
}

void display_state::reshaped(int width, int height) {
    previous_width = client_width;
    previous_height = client_height;
    client_width = width;
    client_height = height;
    reshape_in_flight = false;
    resized = true;
}

window_requests display_state::arrange(int frame_width, int frame_height) {
    window_requests requests;
    resized = false;
    // A pending request suppresses the snap-back, which would otherwise hold up the mode change by
    // marking a reshape in flight.
    if (display_mode == display_kind::window && !display_request &&
        (client_width != frame_width || client_height != frame_height)) {
        requests.reshape_to_frame = true;
        requests.redisplay = true;
        reshape_in_flight = true;
    }
    // During a reshape the request stays stored, and an arrange after the reshaped report takes
    // it.
    if (!reshape_in_flight && display_request) {
        if (*display_request == display_kind::window) {
            if (display_mode != display_kind::window) {
                reshape_in_flight = true;
                requests.reshape_to_frame = true;
                requests.redisplay = true;
            }
        } else if (display_mode == display_kind::window) {
            // Switching between the two full-screen kinds asks nothing of the window system; only
            // display_mode changes.
            requests.full_screen = true;
        }
        display_mode = *display_request;
        display_request.reset();
    }
    return requests;
}

}  // namespace console
