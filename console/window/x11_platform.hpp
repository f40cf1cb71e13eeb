#pragma once

#include "console/runtime/host.hpp"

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

// The game window's X id, 0 until watch_game_window has run (any thread): message boxes stay
// above it.
unsigned long game_window_id();

}  // namespace console::window
