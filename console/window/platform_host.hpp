#pragma once

#include "console/runtime/real_host.hpp"

namespace console::window {

// The real host with the X11 platform layer: message boxes of our own and the lock keys.
class platform_host final : public real_host {
  public:
    // Blocks the calling thread until the box is answered; while it is open the game window
    // passes no key to the game. Without a display, the base host's answer.
    box_answer message_box(std::string_view caption, std::string_view text,
                           box_buttons buttons) override;
    lock_state lock_keys() override;
    void full_screen_step() override;
};

}  // namespace console::window
