#include "console/window/x11_platform.hpp"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>  // XESetWireToEvent
#include <X11/Xutil.h>
#include <X11/keysym.h>
#undef min
#undef max

#include <GL/glx.h>

#include "console/flags.hpp"
#include "console/font.hpp"
#include "console/keyboard.hpp"
#include "console/window/key_symbols.hpp"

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

std::atomic<int> boxes_open{0};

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

bool message_box_open() {
    return boxes_open.load(std::memory_order_acquire) > 0;
}

// ---- message boxes ---------------------------------------------------------------------------

namespace {

constexpr int margin = 16;
constexpr int button_width = 88;
constexpr int button_height = 26;
constexpr int button_gap = 12;
constexpr unsigned long face_colour = 0xD4D0C8;
constexpr unsigned long ink_colour = 0x000000;
constexpr unsigned long shadow_colour = 0x808080;

struct box_button {
    box_answer answer;
    const char* label;
    int x = 0, y = 0;
    bool contains(int px, int py) const {
        return px >= x && px < x + button_width && py >= y && py < y + button_height;
    }
};

class message_box_window {
  public:
    message_box_window(Display* display, std::string_view caption, std::string_view text,
                       box_buttons buttons)
        : display_(display) {
        std::size_t start = 0;
        for (;;) {
            std::size_t end = text.find('\n', start);
            lines_.emplace_back(
                text.substr(start, end == std::string_view::npos ? end : end - start));
            if (end == std::string_view::npos)
                break;
            start = end + 1;
        }
        if (buttons == box_buttons::yes_no) {
            buttons_ = {{box_answer::yes, "Yes"}, {box_answer::no, "No"}};
        } else {
            buttons_ = {{box_answer::ok, "OK"}};
        }

        std::size_t longest = 0;
        for (const auto& line : lines_)
            longest = std::max(longest, line.size());
        int row_width =
            static_cast<int>(buttons_.size()) * (button_width + button_gap) - button_gap;
        width_ = std::max(static_cast<int>(longest) * glyph_width, row_width) + 2 * margin;
        width_ = std::max(width_, 240);
        height_ = margin + static_cast<int>(lines_.size()) * glyph_height + margin + button_height +
                  margin;
        int x = width_ / 2 - row_width / 2;
        for (auto& b : buttons_) {
            b.x = x;
            b.y = height_ - margin - button_height;
            x += button_width + button_gap;
        }

        int screen = DefaultScreen(display_);
        int left = std::max(0, (DisplayWidth(display_, screen) - width_) / 2);
        int top = std::max(0, (DisplayHeight(display_, screen) - height_) / 2);
        window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), left, top,
                                      static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                                      0, ink_colour, face_colour);
        std::string title(caption);
        XStoreName(display_, window_, title.c_str());
        Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False), utf8, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                        static_cast<int>(title.size()));
        delete_atom_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(display_, window_, &delete_atom_, 1);

        // A fixed-size dialog that stays above the other windows.
        XSizeHints* hints = XAllocSizeHints();
        hints->flags = PPosition | PMinSize | PMaxSize;
        hints->x = left;
        hints->y = top;
        hints->min_width = hints->max_width = width_;
        hints->min_height = hints->max_height = height_;
        XSetWMNormalHints(display_, window_, hints);
        XFree(hints);
        Atom type = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False),
                        XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
        Atom states[] = {XInternAtom(display_, "_NET_WM_STATE_ABOVE", False),
                         XInternAtom(display_, "_NET_WM_STATE_MODAL", False)};
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STATE", False), XA_ATOM,
                        32, PropModeReplace, reinterpret_cast<unsigned char*>(states), 2);
        if (Window parent = game_window.load())
            XSetTransientForHint(display_, window_, parent);

        XSelectInput(display_, window_,
                     ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                         StructureNotifyMask);
        pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
        image_ = XCreateImage(display_, DefaultVisual(display_, screen), 24, ZPixmap, 0,
                              reinterpret_cast<char*>(pixels_.data()),
                              static_cast<unsigned>(width_), static_cast<unsigned>(height_), 32, 0);
        gc_ = XCreateGC(display_, window_, 0, nullptr);
        XMapRaised(display_, window_);
    }

    ~message_box_window() {
        image_->data = nullptr;  // the pixels belong to the vector
        XDestroyImage(image_);
        XFreeGC(display_, gc_);
        XDestroyWindow(display_, window_);
        XFlush(display_);
    }

    message_box_window(const message_box_window&) = delete;
    message_box_window& operator=(const message_box_window&) = delete;

    box_answer run() {
        for (;;) {
            XEvent event;
            XNextEvent(display_, &event);
            switch (event.type) {
                case MapNotify:
                    take_focus();
                    break;
                case Expose:
                    if (event.xexpose.count == 0)
                        paint();
                    break;
                case KeyPress:
                    if (auto answer = key(event.xkey))
                        return *answer;
                    break;
                case ButtonPress:
                    pressed_ = button_at(event.xbutton.x, event.xbutton.y);
                    if (pressed_ >= 0)
                        focus_ = pressed_;
                    paint();
                    break;
                case ButtonRelease: {
                    int released = button_at(event.xbutton.x, event.xbutton.y);
                    bool hit = released >= 0 && released == pressed_;
                    pressed_ = -1;
                    if (hit)
                        return buttons_[released].answer;
                    paint();
                    break;
                }
                case ClientMessage:
                    // The close button: only a box with a single OK may be closed that way.
                    if (static_cast<Atom>(event.xclient.data.l[0]) == delete_atom_ &&
                        buttons_.size() == 1)
                        return buttons_[0].answer;
                    break;
                default:
                    break;
            }
        }
    }

  private:
    // A window manager gives the new box the focus itself; without one the box takes it. The
    // default error handler would end the process, so focus is only asked for while viewable.
    void take_focus() {
        Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", True);
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        bool managed =
            check != None &&
            XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False,
                               AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
            items > 0;
        if (data)
            XFree(data);
        XWindowAttributes attributes;
        if (!managed && XGetWindowAttributes(display_, window_, &attributes) &&
            attributes.map_state == IsViewable)
            XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    }

    int button_at(int x, int y) const {
        for (std::size_t i = 0; i < buttons_.size(); ++i)
            if (buttons_[i].contains(x, y))
                return static_cast<int>(i);
        return -1;
    }

    std::optional<box_answer> key(XKeyEvent& event) {
        char typed[8] = {};
        KeySym symbol = NoSymbol;
        XLookupString(&event, typed, sizeof typed, &symbol, nullptr);
        int count = static_cast<int>(buttons_.size());
        switch (symbol) {
            case XK_Return:
            case XK_KP_Enter:
            case XK_space:
                return buttons_[focus_].answer;
            case XK_Tab:
            case XK_Right:
                focus_ = (focus_ + 1) % count;
                break;
            case XK_ISO_Left_Tab:
            case XK_Left:
                focus_ = (focus_ + count - 1) % count;
                break;
            case XK_Escape:
                if (count == 1)
                    return buttons_[0].answer;
                break;
            default:
                for (const auto& b : buttons_)
                    if (typed[0] && (typed[0] | 0x20) == (b.label[0] | 0x20))
                        return b.answer;
                break;
        }
        paint();
        return std::nullopt;
    }

    void fill(int x, int y, int w, int h, unsigned long colour) {
        for (int row = std::max(0, y); row < std::min(height_, y + h); ++row)
            for (int column = std::max(0, x); column < std::min(width_, x + w); ++column)
                pixels_[static_cast<std::size_t>(row) * width_ + column] =
                    static_cast<std::uint32_t>(colour);
    }

    void text(int x, int y, std::string_view s) {
        for (unsigned char c : s) {
            const std::uint8_t* glyph = glyph_pixels(c);
            for (int gy = 0; gy < glyph_height; ++gy)
                for (int gx = 0; gx < glyph_width; ++gx)
                    if (glyph[gy * glyph_width + gx])
                        fill(x + gx, y + gy, 1, 1, ink_colour);
            x += glyph_width;
        }
    }

    void paint() {
        fill(0, 0, width_, height_, face_colour);
        int y = margin;
        for (const auto& line : lines_) {
            text(margin, y, line);
            y += glyph_height;
        }
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            const auto& b = buttons_[i];
            bool focused = static_cast<int>(i) == focus_;
            int border = focused ? 2 : 1;
            fill(b.x, b.y, button_width, button_height, focused ? ink_colour : shadow_colour);
            fill(b.x + border, b.y + border, button_width - 2 * border, button_height - 2 * border,
                 face_colour);
            int label_width = static_cast<int>(std::string_view(b.label).size()) * glyph_width;
            text(b.x + button_width / 2 - label_width / 2,
                 b.y + button_height / 2 - glyph_height / 2, b.label);
        }
        XPutImage(display_, window_, gc_, image_, 0, 0, 0, 0, static_cast<unsigned>(width_),
                  static_cast<unsigned>(height_));
        XFlush(display_);
    }

    Display* display_;
    Window window_ = 0;
    Atom delete_atom_ = None;
    GC gc_ = nullptr;
    XImage* image_ = nullptr;
    std::vector<std::uint32_t> pixels_;
    std::vector<std::string> lines_;
    std::vector<box_button> buttons_;
    int width_ = 0, height_ = 0;
    int focus_ = 0;
    int pressed_ = -1;
};

}  // namespace

box_answer show_message_box(std::string_view caption, std::string_view text, box_buttons buttons,
                            bool& shown) {
    Display* display = XOpenDisplay(nullptr);
    shown = display != nullptr;
    if (!display)
        return buttons == box_buttons::ok ? box_answer::ok : box_answer::no;
    boxes_open.fetch_add(1, std::memory_order_acq_rel);
    box_answer answer;
    {
        message_box_window box(display, caption, text, buttons);
        answer = box.run();
    }
    XCloseDisplay(display);
    boxes_open.fetch_sub(1, std::memory_order_acq_rel);
    return answer;
}

}  // namespace console::window
