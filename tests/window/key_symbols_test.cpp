#include "console/window/key_symbols.hpp"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "console/input/keyboard.hpp"

namespace {

using console::window::handler_key_code;
using console::window::key_symbols;
namespace key = console::key;

struct symbol_case {
    const char* what;
    key_symbols symbols;
    std::optional<int> code;
};

const symbol_case cases[] = {
    // The modifier keys by their own symbol, whatever the other modifiers make of them.
    {"left shift", {XK_Shift_L, XK_Shift_L, -1, false}, key::left_shift},
    {"right ctrl", {XK_Control_R, XK_Control_R, -1, true}, key::right_ctrl},
    {"left alt with shift", {XK_Alt_L, XK_Meta_L, -1, false}, key::left_alt},
    {"right alt", {XK_Alt_R, XK_Alt_R, -1, false}, key::right_alt},
    // Pause, and Break when Ctrl is held, whichever symbol the key gives with Ctrl.
    {"pause", {XK_Pause, XK_Pause, -1, false}, key::pause},
    {"ctrl pause", {XK_Pause, XK_Pause, -1, true}, key::brk},
    {"break", {XK_Break, XK_Break, -1, true}, key::brk},
    // The key's own character, also with Ctrl held: the translation table applies Ctrl.
    {"a", {XK_a, XK_a, 'a', false}, 'a'},
    {"ctrl shift a", {XK_a, XK_A, 'A', true}, 'A'},
    {"ctrl enter", {XK_Return, XK_Return, 13, true}, 13},
    {"ctrl backspace", {XK_BackSpace, XK_BackSpace, 8, true}, 8},
    {"ctrl tab", {XK_Tab, XK_Tab, 9, true}, 9},
    {"ctrl 2", {XK_2, XK_2, '2', true}, '2'},
    {"ctrl space", {XK_space, XK_space, ' ', true}, ' '},
    {"keypad enter", {XK_KP_Enter, XK_KP_Enter, 13, false}, 13},
    {"a latin-1 letter", {XK_eacute, XK_eacute, 0xE9, false}, 0xE9},
    {"shift tab", {XK_Tab, XK_ISO_Left_Tab, -1, false}, 9},
    // Keys without a character.
    {"f1", {XK_F1, XK_F1, -1, false}, key::f1},
    {"f12", {XK_F12, XK_F12, -1, false}, key::f12},
    {"left", {XK_Left, XK_Left, -1, true}, key::left},
    {"page up", {XK_Prior, XK_Prior, -1, false}, key::page_up},
    {"delete", {XK_Delete, XK_Delete, 127, false}, key::del},
    {"a character 127", {XK_a, XK_a, 127, false}, key::del},
    // The keypad: cursor keys with Num Lock off, digits with it on.
    {"keypad end", {XK_KP_End, XK_KP_End, -1, false}, key::end},
    {"keypad delete", {XK_KP_Delete, XK_KP_Delete, -1, false}, key::del},
    {"keypad 1", {XK_KP_End, XK_KP_1, '1', false}, '1'},
    {"keypad point", {XK_KP_Delete, XK_KP_Decimal, '.', false}, '.'},
    {"keypad 5 without num lock", {XK_KP_Begin, XK_KP_Begin, -1, false}, std::nullopt},
    // The lock keys are watched apart; other keys have no code.
    {"num lock", {XK_Num_Lock, XK_Num_Lock, -1, false}, std::nullopt},
    {"caps lock", {XK_Caps_Lock, XK_Caps_Lock, -1, false}, std::nullopt},
    {"menu", {XK_Menu, XK_Menu, -1, false}, std::nullopt},
};

TEST(KeySymbols, EachKeyGivesTheHandlersCode) {
    for (const auto& c : cases)
        EXPECT_EQ(handler_key_code(c.symbols), c.code) << c.what;
}

}  // namespace
