#include "console/window/x11_platform.hpp"

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>  // XESetWireToEvent
#include <X11/Xutil.h>
#include <X11/keysym.h>
#undef min
#undef max

#include <GL/glx.h>

#include "console/input/keyboard.hpp"
#include "console/runtime/flags.hpp"
#include "console/window/key_symbols.hpp"
#include "console/window/message_box.hpp"

namespace console::window {
namespace {

// ---- the game window: close request and key events --------------------------------------

// Set once by the window thread; message boxes on other threads read it.
std::atomic<Window> game_window{0};
Atom wm_protocols = None;
Atom wm_delete_window = None;
Bool (*previous_client_message_converter)(Display*, XEvent*, xEvent*) = nullptr;

// Runs inside Xlib with the display locked: no Xlib calls here. freeglut destroys its window on
// WM_DELETE_WINDOW, so the request is taken before freeglut sees it and becomes a stop request.
Bool take_close_request(Display* display, XEvent* event, xEvent* wire) {
    Bool keep = previous_client_message_converter(display, event, wire);
    if (keep && event->type == ClientMessage && event->xclient.window == game_window.load() &&
        event->xclient.message_type == wm_protocols && event->xclient.format == 32 &&
        static_cast<Atom>(event->xclient.data.l[0]) == wm_delete_window) {
        close_hook();
        return False;
    }
    return keep;
}

// Every key event of the game window, in the order the server sent it. freeglut passes on only
// some keys (not Pause, Break or Shift+Tab), and only as characters with X's control mapping
// applied, so the events are copied as Xlib reads them and handed to the keyboard from there;
// the order of the copies is the order of the keys. Only the window thread reads freeglut's
// connection, so only it touches the copies.
Bool (*previous_key_converters[2])(Display*, XEvent*, xEvent*) = {nullptr, nullptr};
std::deque<XKeyEvent> key_events;

// Runs inside Xlib with the display locked, as the close request's converter.
Bool copy_key_event(Display* display, XEvent* event, xEvent* wire) {
    bool release = (wire->u.u.type & 0x7F) == KeyRelease;  // without the sent-event bit
    Bool keep = previous_key_converters[release](display, event, wire);
    if (keep && (event->type == KeyPress || event->type == KeyRelease) &&
        event->xkey.window == game_window.load())
        key_events.push_back(event->xkey);
    return keep;
}

// The key's own character and symbol: looked up with Ctrl taken out of the state.
std::optional<int> key_code(const XKeyEvent& event) {
    XKeyEvent without_control = event;
    without_control.state &= ~static_cast<unsigned>(ControlMask);
    char typed[8] = {};
    KeySym symbol = NoSymbol;
    int length = XLookupString(&without_control, typed, sizeof typed, &symbol, nullptr);
    key_symbols key;
    key.base = XLookupKeysym(&without_control, 0);
    key.typed = symbol;
    key.character = length > 0 ? static_cast<unsigned char>(typed[0]) : -1;
    key.control = (event.state & ControlMask) != 0;
    return handler_key_code(key);
}

}  // namespace

bool display_available() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

void watch_game_window() {
    Display* display = glXGetCurrentDisplay();
    game_window.store(static_cast<Window>(glXGetCurrentDrawable()));
    if (!display || !game_window.load())
        return;
    wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XLockDisplay(display);
    previous_client_message_converter =
        XESetWireToEvent(display, ClientMessage, take_close_request);
    previous_key_converters[0] = XESetWireToEvent(display, KeyPress, copy_key_event);
    previous_key_converters[1] = XESetWireToEvent(display, KeyRelease, copy_key_event);
    XUnlockDisplay(display);

    // A title bar with the system menu, minimise, maximise and close, and no sizing border:
    // the window manager's Motif hints (functions, then decorations). Resizing stays among the
    // functions because window managers maximise only a window they may resize; the display
    // callback puts any new size back.
    enum : long {
        function_resize = 2,
        function_move = 4,
        function_minimise = 8,
        function_maximise = 16,
        function_close = 32
    };
    enum : long {
        decoration_border = 2,
        decoration_title = 8,
        decoration_menu = 16,
        decoration_minimise = 32,
        decoration_maximise = 64
    };
    long functions =
        function_resize | function_move | function_minimise | function_maximise | function_close;
    long decorations = decoration_border | decoration_title | decoration_menu |
                       decoration_minimise | decoration_maximise;
    long motif_hints[5] = {1 | 2, functions, decorations, 0, 0};
    Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, game_window.load(), motif, motif, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif_hints), 5);
    XFlush(display);
}

void leave_maximised() {
    Display* display = glXGetCurrentDisplay();
    if (!display || !game_window.load())
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = game_window.load();
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 0;  // remove
    event.xclient.data.l[1] =
        static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    event.xclient.data.l[2] =
        static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    event.xclient.data.l[3] = 1;  // from an application
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void take_key_events() {
    while (!key_events.empty()) {
        // Looking a key up may read further events into the copies: take this one out first.
        XKeyEvent event = key_events.front();
        key_events.pop_front();
        std::optional<int> code = key_code(event);
        if (!code)
            continue;
        // Releases pass even while a box is open: they only take keys out of the held keys,
        // which must not keep a modifier that was let go while the box had the keyboard.
        if (event.type == KeyRelease)
            key_up(*code);
        else if (!message_box_open())
            key_down(*code);
    }
}

void record_held_modifiers() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    char keys[32];
    XQueryKeymap(display, keys);
    struct modifier {
        KeySym symbol;
        int code;
    };
    constexpr modifier modifiers[] = {
        {XK_Shift_L, key::left_shift},  {XK_Shift_R, key::right_shift},
        {XK_Control_L, key::left_ctrl}, {XK_Control_R, key::right_ctrl},
        {XK_Alt_L, key::left_alt},      {XK_Alt_R, key::right_alt},
    };
    for (const auto& m : modifiers) {
        KeyCode keycode = XKeysymToKeycode(display, m.symbol);
        if (keycode && (keys[keycode / 8] & (1 << (keycode % 8))))
            key_down(m.code);
    }
    XCloseDisplay(display);
}

lock_state read_lock_keys() {
    // A connection of its own: the housekeeping thread asks every 32 ms.
    static std::mutex guard;
    static Display* display = XOpenDisplay(nullptr);
    std::lock_guard lock(guard);
    lock_state state;
    unsigned int indicators = 0;
    if (display && XkbGetIndicatorState(display, XkbUseCoreKbd, &indicators) == Success) {
        state.caps_lock = (indicators & 1) != 0;
        state.num_lock = (indicators & 2) != 0;
    }
    return state;
}

unsigned long game_window_id() {
    return game_window.load();
}

}  // namespace console::window
