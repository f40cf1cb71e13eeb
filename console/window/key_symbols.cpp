/*
 * Maps an X key event, whose symbols the caller has looked up, to the code the key handler
 * expects. The order of the tests matters: modifiers and Pause go by the unmodified symbol, then
 * cursor keys, Tab and function keys by the typed symbol, and last comes the plain character.
 */
#include "console/window/key_symbols.hpp"

#include <X11/keysym.h>

#include "console/input/keyboard.hpp"

namespace console::window {
namespace {

struct navigation_key {
    unsigned long main, keypad;
    int code;
};
constexpr navigation_key navigation_keys[] = {
    {XK_Left, XK_KP_Left, key::left},          {XK_Up, XK_KP_Up, key::up},
    {XK_Right, XK_KP_Right, key::right},       {XK_Down, XK_KP_Down, key::down},
    {XK_Page_Up, XK_KP_Page_Up, key::page_up}, {XK_Page_Down, XK_KP_Page_Down, key::page_down},
    {XK_Home, XK_KP_Home, key::home},          {XK_End, XK_KP_End, key::end},
    {XK_Insert, XK_KP_Insert, key::insert},    {XK_Delete, XK_KP_Delete, key::del},
};

}  // namespace

std::optional<int> handler_key_code(const key_symbols& key) {
    switch (key.base) {
        case XK_Shift_L:
            return key::left_shift;
        case XK_Shift_R:
            return key::right_shift;
        case XK_Control_L:
            return key::left_ctrl;
        case XK_Control_R:
            return key::right_ctrl;
        case XK_Alt_L:
            return key::left_alt;
        case XK_Alt_R:
            return key::right_alt;
        case XK_Pause:
            return key.control ? key::brk : key::pause;
        case XK_Break:
            return key::brk;
        default:
            break;
    }
    // The typed symbol, since Num Lock decides between the keypad's digits and its cursor keys.
    for (const navigation_key& k : navigation_keys)
        if (key.typed == k.main || key.typed == k.keypad)
            return k.code;
    if (key.typed == XK_ISO_Left_Tab)
        return key::tab;
    // The X symbols F1 to F12 are consecutive, so F3 gives 2 + 1 = 3.
    if (key.typed >= XK_F1 && key.typed <= XK_F12)
        return key::f(static_cast<int>(key.typed - XK_F1) + 1);
    // Tested before the plain characters, so that this one becomes the Delete key rather than
    // being passed on as typed.
    if (key.character == key::delete_character)
        return key::del;
    // A character of -1 fails here, so a key that types nothing ends as nullopt.
    if (key.character >= 0 && key.character < 256)
        return key.character;
    return std::nullopt;
}

}  // namespace console::window
