#pragma once

#include <optional>

// Which key code of the key handler an X key event stands for. Pure: the window layer looks the
// symbols up and passes them in.
namespace console::window {

struct key_symbols {
    unsigned long base = 0;   // the key's symbol with no modifier (names the modifier keys)
    unsigned long typed = 0;  // the symbol with the event's modifiers except Ctrl
    int character = -1;       // the character so typed, -1 when it types none
    bool control = false;     // Ctrl held at the event
};

// The key's own character when Ctrl is held, so that the translation table decides what Ctrl
// gives; Shift+Tab as Tab (Shift is held). Nothing for keys the handler has no code for, and for
// Num Lock and Caps Lock, whose states are watched apart.
std::optional<int> handler_key_code(const key_symbols& key);

}  // namespace console::window
