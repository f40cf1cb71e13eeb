#pragma once

#include <string_view>

#include "console/runtime/host.hpp"

// The message boxes of the window layer, X windows of their own.
namespace console::window {

// A message box of our own, drawn with the console font; blocks the calling thread until
// answered. Falls back to `false` in `shown` when no box can be opened.
box_answer show_message_box(std::string_view caption, std::string_view text, box_buttons buttons,
                            bool& shown);

// True while a message box is open: no key may reach the game then.
bool message_box_open();

}  // namespace console::window
