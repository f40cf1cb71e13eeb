/*
 * Shows a dialog with a text and one or two buttons, and blocks the calling thread until one is
 * chosen. show_message_box opens a separate X connection for each box, so the box's event loop
 * reads only its own events. The constructor lays out and maps the window, run turns events into
 * an answer, and paint composes the whole picture in memory before sending it. The window must be
 * destroyed before its connection is closed. An atomic count of open boxes lets other threads ask
 * whether one is showing.
 */
#include "console/window/message_box.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#undef min
#undef max

#include "console/render/font.hpp"
#include "console/window/x11_platform.hpp"

namespace console::window {

namespace {

// Boxes open on any thread; the window thread asks before every key.
std::atomic<int> boxes_open{0};

constexpr int margin = 16;
constexpr int button_width = 88;
constexpr int button_height = 26;
constexpr int button_gap = 12;
constexpr unsigned long face_colour = 0xD4D0C8;
constexpr unsigned long ink_colour = 0x000000;
constexpr unsigned long shadow_colour = 0x808080;

// The constructor fills in the position once the box's size is known. The first letter of the
// label is also the button's shortcut key.
struct box_button {
    box_answer answer;
    const char* label;
    int x = 0, y = 0;
    // The right and lower edges are exclusive: a button at x = 26 covers 26 to 113, so neighbours
    // never share a pixel.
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
        // Splits at each newline and keeps empty lines: an empty text gives one empty line, and a
        // newline at the end adds one more.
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
        // Every button brings a gap and the last gap is taken off: two buttons need 2 * (88 + 12)
        // - 12 = 188 pixels, one needs 88.
        int row_width =
            static_cast<int>(buttons_.size()) * (button_width + button_gap) - button_gap;
        width_ = std::max(static_cast<int>(longest) * glyph_width, row_width) + 2 * margin;
        width_ = std::max(width_, 240);
        height_ = margin + static_cast<int>(lines_.size()) * glyph_height + margin + button_height +
                  margin;
        // Centres the row: in a box 240 wide, two buttons start at 120 - 94 = 26 and 126.
        int x = width_ / 2 - row_width / 2;
        for (auto& b : buttons_) {
            b.x = x;
            b.y = height_ - margin - button_height;
            x += button_width + button_gap;
        }

        int screen = DefaultScreen(display_);
        // A box larger than the screen starts at 0, so its upper left corner stays visible.
        int left = std::max(0, (DisplayWidth(display_, screen) - width_) / 2);
        int top = std::max(0, (DisplayHeight(display_, screen) - height_) / 2);
        window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), left, top,
                                      static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                                      0, ink_colour, face_colour);
        std::string title(caption);
        XStoreName(display_, window_, title.c_str());
        // The title is set a second time as UTF-8, which window managers prefer to the older name
        // property.
        Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False), utf8, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                        static_cast<int>(title.size()));
        // With this protocol set, the close button sends a ClientMessage that run can answer or
        // ignore; without it the window manager may cut the connection.
        delete_atom_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(display_, window_, &delete_atom_, 1);

        // A fixed-size dialog that stays above the other windows.
        XSizeHints* hints = XAllocSizeHints();
        hints->flags = PPosition | PMinSize | PMaxSize;
        hints->x = left;
        hints->y = top;
        // Equal minimum and maximum sizes are what tells the window manager that the box cannot be
        // resized.
        hints->min_width = hints->max_width = width_;
        hints->min_height = hints->max_height = height_;
        XSetWMNormalHints(display_, window_, hints);
        XFree(hints);
        // Xlib takes 32-bit property items as an array of longs, which is the size of an Atom, so
        // the atoms can be passed directly even where a long has 64 bits.
        Atom type = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False),
                        XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
        // Written before the window is mapped, since a window manager reads the initial state at
        // mapping and expects later changes as messages.
        Atom states[] = {XInternAtom(display_, "_NET_WM_STATE_ABOVE", False),
                         XInternAtom(display_, "_NET_WM_STATE_MODAL", False)};
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STATE", False), XA_ATOM,
                        32, PropModeReplace, reinterpret_cast<unsigned char*>(states), 2);
        // Ties the box to the game window when there is one, so that the window manager keeps it
        // above that window.
        if (Window parent = game_window_id())
            XSetTransientForHint(display_, window_, parent);

        // StructureNotifyMask brings the MapNotify on which run asks for the focus.
        XSelectInput(display_, window_,
                     ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                         StructureNotifyMask);
        // The image draws straight from this vector's memory, so the vector must not be resized
        // while the image exists.
        pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
        image_ = XCreateImage(display_, DefaultVisual(display_, screen), 24, ZPixmap, 0,
                              reinterpret_cast<char*>(pixels_.data()),
                              static_cast<unsigned>(width_), static_cast<unsigned>(height_), 32, 0);
        gc_ = XCreateGC(display_, window_, 0, nullptr);
        XMapRaised(display_, window_);
    }

    // XDestroyImage frees the data it finds, so without the cleared pointer the pixels would be
    // freed here and again by the vector.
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
                    // Exposures come in a series and count tells how many follow. Since paint
                    // redraws everything, one call at the last of them is enough.
                    if (event.xexpose.count == 0)
                        paint();
                    break;
                case KeyPress:
                    if (auto answer = key(event.xkey))
                        return *answer;
                    break;
                case ButtonPress:
                    // A press only arms a button and gives it the focus; the answer comes when the
                    // release falls on the same one. Pressing Yes and letting go over No chooses
                    // nothing.
                    pressed_ = button_at(event.xbutton.x, event.xbutton.y);
                    if (pressed_ >= 0)
                        focus_ = pressed_;
                    paint();
                    break;
                case ButtonRelease: {
                    int released = button_at(event.xbutton.x, event.xbutton.y);
                    // The first test is needed because a press and a release both outside the
                    // buttons are equal too, at -1.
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
        // The atom is looked up without being created, so None already means that no window
        // manager has announced itself. Otherwise the root window must also carry the property.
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

    // Returns an answer when the key closes the box; otherwise the focus may have moved, so the
    // box is painted again.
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
                // Wraps at both ends: with two buttons, forward from 1 gives 2 % 2 = 0, and back
                // from 0 gives (0 + 2 - 1) % 2 = 1.
                focus_ = (focus_ + 1) % count;
                break;
            case XK_ISO_Left_Tab:
            case XK_Left:
                focus_ = (focus_ + count - 1) % count;
                break;
            // Escape closes a box with a single button only, since a question has no neutral
            // answer to give.
            case XK_Escape:
                if (count == 1)
                    return buttons_[0].answer;
                break;
            default:
                // Setting bit 0x20 folds ASCII case, so Y (0x59) and y (0x79) both choose Yes.
                // Keys that type no character leave typed[0] at zero and are passed over.
                for (const auto& b : buttons_)
                    if (typed[0] && (typed[0] | 0x20) == (b.label[0] | 0x20))
                        return b.answer;
                break;
        }
        paint();
        return std::nullopt;
    }

    // Clips to the box, so text or a rectangle running past an edge is cut off instead of writing
    // outside the pixels.
    void fill(int x, int y, int w, int h, unsigned long colour) {
        for (int row = std::max(0, y); row < std::min(height_, y + h); ++row)
            for (int column = std::max(0, x); column < std::min(width_, x + w); ++column)
                pixels_[static_cast<std::size_t>(row) * width_ + column] =
                    static_cast<std::uint32_t>(colour);
    }

    // Draws one glyph per byte from the upper left corner at x, y, setting only the ink pixels so
    // that the background shows through. The unsigned type keeps bytes above 127 from turning
    // negative.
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
            // The border is what remains of a full rectangle after the face is filled inside it:
            // two black pixels with the focus, one grey pixel without.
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
    // Index into buttons_; starting at 0 makes Yes or OK the choice for Enter.
    int focus_ = 0;
    // The button held down by the pointer, -1 when there is none.
    int pressed_ = -1;
};

}  // namespace

box_answer show_message_box(std::string_view caption, std::string_view text, box_buttons buttons,
                            bool& shown) {
    Display* display = XOpenDisplay(nullptr);
    shown = display != nullptr;
    // With no display nothing can be asked: shown tells the caller so, and a question counts as
    // answered No.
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

bool message_box_open() {
    return boxes_open.load(std::memory_order_acquire) > 0;
}

}  // namespace console::window
