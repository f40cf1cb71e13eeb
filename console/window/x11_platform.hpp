#pragma once

#include <string_view>

#include "console/host.hpp"

// What the window layer needs of X11 beyond freeglut. Only this layer's .cpp files see Xlib.
namespace console::window {

// True when an X display can be opened (checked before freeglut, which would print and exit).
bool display_available();

// Window thread, right after the game window exists and is current: hooks the close request and
// the key events on freeglut's connection.
void watch_game_window();

// Window thread, before the snap-back's reshape: a maximised window keeps its size until the
// window manager is asked to take the maximised state away.
void leave_maximised();

// Window thread: hands the key events that have arrived, in their order, to the keyboard.
void take_key_events();

// Enters the Shift, Ctrl and Alt keys held at start into the held keys.
void record_held_modifiers();

// The state of Caps Lock and Num Lock (any thread).
lock_state read_lock_keys();

// A message box of our own, drawn with the console font; blocks the calling thread until
// answered. Falls back to `false` in `shown` when no box can be opened.
box_answer show_message_box(std::string_view caption, std::string_view text, box_buttons buttons,
                            bool& shown);

// True while a message box is open: no key may reach the game then.
bool message_box_open();

}  // namespace console::window
