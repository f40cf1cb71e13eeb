// The real window under an X server (Xvfb): the probe program and sticks8 are started as child
// processes and watched through the screen, their standard output and their exit code. Every
// wait is for a state, with a generous timeout. Without DISPLAY these tests skip, except the one
// that needs no display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/render/font.hpp"
#include "console/render/frame_builder.hpp"
#include "probe_screen.hpp"

// After gtest: Xlib defines macros such as None and Bool.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Child processes are given a copy of this environment, from which DISPLAY can be left out.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;
constexpr auto generous = 20s;

// Polls `condition` until it holds or the timeout passes.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = generous) {
    // The deadline is fixed once on the steady clock, so slow conditions use up the timeout as
    // well as the sleeps do.
    auto deadline = clock_type::now() + timeout;
    for (;;) {
        // The condition is tested before the deadline, so it runs at least once even with a
        // timeout of 0s. SetUp relies on that for the tests that can do without a window manager.
        if (condition())
            return true;
        if (clock_type::now() > deadline)
            return false;
        std::this_thread::sleep_for(30ms);
    }
}

// The callers in these tests drop the result: a command that fails shows as a state that is never
// reached, and the wait for that state reports it.
int run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// ---- a child program with pipes ------------------------------------------------------------

class child_process {
  public:
    // `args[0]` must be the path of the program, because posix_spawn does not search PATH. The
    // vector is taken by value since argv needs writable strings that live until the spawn.
    explicit child_process(std::vector<std::string> args, bool with_display = true) {
        int in[2], out[2], err[2];
        if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        // The child must not keep the parent's ends. With its own copy of in[1] open, its standard
        // input could never come to an end of file.
        for (int fd : {in[1], out[0], err[0]})
            posix_spawn_file_actions_addclose(&actions, fd);

        std::vector<std::string> environment;
        // The prefix includes the equals sign, so only DISPLAY itself is dropped and a longer name
        // that begins the same way stays.
        for (char** e = environ; *e; ++e)
            if (with_display || std::string_view(*e).rfind("DISPLAY=", 0) != 0)
                environment.emplace_back(*e);
        // Both arrays point into the strings of `args` and `environment`. The pointers are taken
        // only when those vectors are complete, because growth would move the strings and leave
        // the pointers dangling.
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        // posix_spawn returns an error number instead of setting errno. After a failure pid_ is
        // put back to -1, so that started() is false and the destructor signals nobody.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        close(err[1]);
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
        // Without O_NONBLOCK, drain() would block on an empty pipe and the timeouts of next_line()
        // and wait_exit() would not be kept.
        fcntl(out_, F_SETFL, O_NONBLOCK);
        fcntl(err_, F_SETFL, O_NONBLOCK);
    }
    ~child_process() {
        // A child that exited() has already collected is left alone, since its process number may
        // belong to another process by now. One still running is killed and then waited for, so
        // that no zombie stays behind.
        if (pid_ > 0 && !exit_code_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {in_, out_, err_})
            if (fd >= 0)
                close(fd);
    }
    // The object owns a process and three descriptors; a copy would kill and close them a second
    // time.
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    bool started() const { return pid_ > 0; }

    // The next line of standard output, waiting for it.
    std::optional<std::string> next_line(std::chrono::milliseconds timeout = generous) {
        // Lines are cut from out_text_ without being removed from it. With "ready\nkey 97\n" the
        // first call finds the newline at 5 and sets consumed_ to 6; the second takes six
        // characters from there and sets it to 13.
        std::optional<std::string> line;
        eventually(
            [&] {
                drain();
                auto end = out_text_.find('\n', consumed_);
                // With no complete line left, an ended child stops the wait at once and the result
                // is empty. Text without a closing newline is never returned as a line.
                if (end == std::string::npos)
                    return exited();
                line = out_text_.substr(consumed_, end - consumed_);
                consumed_ = end + 1;
                return true;
            },
            timeout);
        return line;
    }

    // Releases a probe started with "hold", which after "stopping" reads its standard input up to
    // a newline.
    void send_line() { (void)!write(in_, "\n", 1); }

    // The result is empty when the child still runs at the timeout, so a comparison with an
    // expected code fails instead of hanging.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout = generous) {
        eventually([&] { return exited(); }, timeout);
        drain();
        return exit_code_;
    }
    bool running() { return !exited(); }
    // Holds both streams from the start, including lines that next_line() has already returned.
    std::string all_output() {
        drain();
        return out_text_ + err_text_;
    }

  private:
    // waitpid yields the status of a child only once, so the code is kept and later calls answer
    // from it. WNOHANG makes this a poll.
    bool exited() {
        if (exit_code_)
            return true;
        int status = 0;
        // A death by signal is given as 128 plus the signal number, as shells do: SIGKILL, 9,
        // becomes 137, which cannot pass for an expected 0 or 1.
        if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_)
            exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exit_code_.has_value();
    }
    // Both loops end when read gives -1 for an empty pipe or 0 for a closed one. Standard error is
    // emptied too, so that a talkative child does not block on a full pipe while a line is
    // awaited.
    void drain() {
        char buffer[4096];
        ssize_t n;
        while ((n = read(out_, buffer, sizeof buffer)) > 0)
            out_text_.append(buffer, n);
        while ((n = read(err_, buffer, sizeof buffer)) > 0)
            err_text_.append(buffer, n);
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string out_text_, err_text_;
    // The index in out_text_ just after the last line returned.
    std::size_t consumed_ = 0;
    // Set once, when the child has been collected; from then on pid_ must not be signalled.
    std::optional<int> exit_code_;
};

// ---- the X side --------------------------------------------------------------------------

int ignore_x_errors(Display*, XErrorEvent*) {
    // Xlib's default handler ends the process on an error. Windows here can vanish between being
    // found and being queried, and the calls then report it through their return values.
    return 0;
}

class x_server {
  public:
    // The handler holds for the whole process, not only for this connection. A null name makes
    // Xlib read DISPLAY; if the connection fails, display_ stays null and no other method may be
    // called.
    x_server() : display_(XOpenDisplay(nullptr)) { XSetErrorHandler(ignore_x_errors); }
    ~x_server() {
        if (display_)
            XCloseDisplay(display_);
    }
    explicit operator bool() const { return display_ != nullptr; }

    // Searches depth first from `from`, or from the root window when it is 0. The descent is
    // needed because a window manager usually puts a program's window inside a frame of its own.
    std::optional<Window> find(const std::string& name, Window from = 0) {
        if (!from)
            from = DefaultRootWindow(display_);
        char* title = nullptr;
        if (XFetchName(display_, from, &title) && title) {
            // The comparison comes before XFree, which ends the life of `title`. A window with the
            // right name that is not viewable is passed over and its children are still searched.
            bool match = name == title;
            XFree(title);
            XWindowAttributes a;
            if (match && XGetWindowAttributes(display_, from, &a) && a.map_state == IsViewable)
                return from;
        }
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        // A window destroyed since its parent was listed fails here and counts as no match, so the
        // search goes on with its siblings.
        if (!XQueryTree(display_, from, &root, &parent, &children, &count))
            return std::nullopt;
        std::optional<Window> found;
        for (unsigned i = 0; i < count && !found; ++i)
            found = find(name, children[i]);
        if (children)
            XFree(children);
        return found;
    }
    std::optional<Window> wait_for(const std::string& name) {
        std::optional<Window> window;
        // The assignment inside the condition keeps the last result, so a timeout returns an empty
        // value.
        eventually([&] { return (window = find(name)).has_value(); });
        return window;
    }

    // Asks the server afresh: for a destroyed window the query fails, the error goes to
    // ignore_x_errors and the call returns 0.
    bool exists(Window w) {
        XWindowAttributes a;
        XSync(display_, False);
        return XGetWindowAttributes(display_, w, &a) != 0;
    }
    std::pair<int, int> size(Window w) {
        // Zeroed first, so a window that is gone reads as 0 by 0 and matches no expected size.
        XWindowAttributes a{};
        XGetWindowAttributes(display_, w, &a);
        return {a.width, a.height};
    }
    std::string title(Window w) {
        char* title = nullptr;
        std::string result;
        if (XFetchName(display_, w, &title) && title) {
            result = title;
            XFree(title);
        }
        return result;
    }

    // The window's picture as 0xFFRRGGBB pixels.
    std::vector<console::pixel> grab(Window w, int width = 640, int height = 400) {
        std::vector<console::pixel> pixels;
        // XGetImage fails for a window that is not viewable or an area that reaches off the
        // screen. The empty result then differs from any full picture, so a polling caller tries
        // again.
        XImage* image = XGetImage(display_, w, 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image)
            return pixels;
        pixels.reserve(static_cast<std::size_t>(width) * height);
        // Row by row from the top left, the order of the frame builder's pixels. The top byte is
        // forced to FF to compare equal with them: 0x0000AA becomes 0xFF0000AA.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(0xFF000000u | (XGetPixel(image, x, y) & 0xFFFFFF));
        XDestroyImage(image);
        return pixels;
    }

    bool viewable(Window w) {
        XWindowAttributes a{};
        return XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable;
    }
    // IsUnmapped speaks of the window itself. One that is mapped inside an unmapped parent is
    // neither this nor viewable().
    bool unmapped(Window w) {
        XWindowAttributes a{};
        return XGetWindowAttributes(display_, w, &a) && a.map_state == IsUnmapped;
    }
    // The window's top-left corner on the screen.
    std::pair<int, int> position(Window w) {
        // The window's own coordinates would be relative to its parent, which under a window
        // manager can be a frame, so its origin is translated to the root window.
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        return {x, y};
    }
    // Requests to the window on its owner's behalf; with a window manager they pass through it.
    void move(Window w, int x, int y) {
        XMoveWindow(display_, w, x, y);
        // Xlib buffers requests. XSync sends them and waits until the server has handled them;
        // what a window manager then does with them may still come later, so callers poll for the
        // effect.
        XSync(display_, False);
    }
    void resize(Window w, int width, int height) {
        XResizeWindow(display_, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(display_, False);
    }
    // Hidden: minimised under a window manager, unmapped without one. Shown: mapped again.
    void hide(Window w, bool managed) {
        // XIconifyWindow only sends a message to the root window for a window manager to act on,
        // so on a bare server it would change nothing.
        if (managed)
            XIconifyWindow(display_, w, DefaultScreen(display_));
        else
            XUnmapWindow(display_, w);
        XSync(display_, False);
    }
    void show(Window w) {
        XMapWindow(display_, w);
        XSync(display_, False);
    }
    // A plain window of the test's own over `w`, out of the window manager's hands.
    Window cover(Window w) {
        // Placed at the corner of `w` and as large as the game window, so that it hides the whole
        // picture. The caller must destroy it.
        auto [x, y] = position(w);
        XSetWindowAttributes attributes{};
        // With override_redirect a window manager does not frame, move or restack the window, and
        // it lands exactly where it is put.
        attributes.override_redirect = True;
        attributes.background_pixel = WhitePixel(display_, DefaultScreen(display_));
        Window c = XCreateWindow(display_, DefaultRootWindow(display_), x, y, 640, 400, 0,
                                 CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(display_, c);
        XSync(display_, False);
        return c;
    }
    void destroy(Window w) {
        XDestroyWindow(display_, w);
        XSync(display_, False);
    }

    // From now on the X server tells this connection of the window's changes of size.
    void watch_size(Window w) {
        // Changes made before this call are not reported, so it must come before the resize under
        // test. The selection belongs to this connection and leaves the program's own events as
        // they are.
        XSelectInput(display_, w, StructureNotifyMask);
        XSync(display_, False);
    }
    // The sizes reported for a watched window since the last call.
    std::vector<std::pair<int, int>> reported_sizes(Window w) {
        std::vector<std::pair<int, int>> sizes;
        // XPending does not wait for events, so the loop ends when the queue is empty. Events of
        // other kinds or windows are thrown away.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == ConfigureNotify && event.xconfigure.window == w)
                sizes.emplace_back(event.xconfigure.width, event.xconfigure.height);
        }
        return sizes;
    }

    // A property of 32-bit items, as the window manager keeps it on the window.
    std::vector<long> property(Window w, const char* name) {
        std::vector<long> items;
        Atom atom = XInternAtom(display_, name, False), type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        // Xlib hands over 32-bit items as an array of long, even where long has 64 bits, hence the
        // cast. A property that is not set comes back with format 0 and gives an empty list. At
        // most 64 items are read.
        if (XGetWindowProperty(display_, w, atom, 0, 64, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) == Success &&
            format == 32)
            items.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        if (data)
            XFree(data);
        return items;
    }
    bool has_atom(Window w, const char* property_name, const char* atom_name) {
        auto atoms = property(w, property_name);
        Atom atom = XInternAtom(display_, atom_name, False);
        return std::find(atoms.begin(), atoms.end(), static_cast<long>(atom)) != atoms.end();
    }

    bool window_manager_running() {
        // With True the atom is only looked up, not created: None means that no client has ever
        // used the name, so no window manager can have set the property.
        Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", True);
        if (check == None)
            return false;
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        bool found =
            XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False,
                               AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
            items > 0;
        if (data)
            XFree(data);
        return found;
    }

  private:
    Display* display_;
};

// Reads text back from a picture: `columns` cells from (x, y) of a picture `width` pixels wide,
// lit where the pixel is `ink`; '?' where no glyph fits. The cursor's pixel row is ignored, so a
// cell with the cursor reads as its character.
std::string read_text(const std::vector<console::pixel>& pixels, int width, int x, int y,
                      int columns, console::pixel ink) {
    // Maps each glyph's pixels, written as a string of 0 and 1, to its character. It is built on
    // the first call and shared by all later ones; the key must be made exactly as in the loop
    // below, without row 14.
    static const std::map<std::string, char> glyphs = [] {
        std::map<std::string, char> m;
        for (int c = 0; c < 256; ++c) {
            std::string key;
            for (int i = 0; i < console::glyph_bytes; ++i)
                if (i / 8 != 14)
                    key += console::glyph_pixels(static_cast<std::uint8_t>(c))[i] ? '1' : '0';
            // For codes with the same shape emplace keeps the lowest. Codes 0 and 255 are entered
            // as spaces, so that a blank cell does not read as a NUL character.
            m.emplace(key, static_cast<char>(c == 0 || c == 255 ? ' ' : c));
        }
        return m;
    }();
    std::string text;
    for (int column = 0; column < columns; ++column) {
        std::string key;
        for (int i = 0; i < console::glyph_bytes; ++i) {
            if (i / 8 == 14)
                continue;
            // Glyph pixel i lies in row i / 8 and column i % 8 of its cell. For x 0, y 16, width
            // 640, column 2 and i 17 this is (16 + 2) * 640 + 16 + 1 = 11537.
            std::size_t at = static_cast<std::size_t>(y + i / 8) * width + x + column * 8 + i % 8;
            // Pixels past the end of the picture count as unlit, so an empty grab is never read
            // out of range.
            key += at < pixels.size() && pixels[at] == ink ? '1' : '0';
        }
        auto found = glyphs.find(key);
        text += found == glyphs.end() ? '?' : found->second;
    }
    return text;
}

// The 25 rows of a window picture of grey-on-black text.
std::array<std::string, 25> screen_text(const std::vector<console::pixel>& pixels) {
    std::array<std::string, 25> rows;
    // Rows are 16 pixels high and count from 0 here: screen row 9 is rows[8] and starts at pixel
    // row 128. Text in another colour than palette entry 7 is not lit and does not read as its
    // characters.
    for (int row = 0; row < 25; ++row)
        rows[row] = read_text(pixels, 640, 0, row * 16, 80, console::default_palette()[7]);
    return rows;
}

std::string first_difference(const std::vector<console::pixel>& actual,
                             const std::vector<console::pixel>& expected) {
    // An empty grab ends here. Equal pictures give an empty string.
    if (actual.size() != expected.size())
        return "no picture";
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (actual[i] != expected[i]) {
            // The index is turned back into coordinates for a width of 640: 1290 is (10, 2). The
            // switch to hexadecimal comes after them and affects only the two colours.
            std::ostringstream where;
            where << "first difference at (" << i % 640 << ", " << i / 640 << "): " << std::hex
                  << actual[i] << " instead of " << expected[i];
            return where.str();
        }
    return "";
}

// Keys go to the focused window through the XTEST extension, as typed keys would.
void focus(Window w) {
    // With --sync xdotool waits for the focus to arrive; keys sent earlier could go to the window
    // that had it before.
    run("xdotool windowfocus --sync " + std::to_string(w));
}
// Takes key names separated by spaces, such as "Left F1 ctrl+a", whereas type() takes the
// characters themselves.
void press(Window w, const std::string& keys) {
    focus(w);
    run("xdotool key --delay 30 " + keys);
}
void type(Window w, const std::string& text) {
    focus(w);
    // The text stands in single quotes for the shell, so it must not contain one.
    run("xdotool type --delay 30 '" + text + "'");
}

// Keeps the state that the tests share with their helpers: probe() starts a child, finds its
// window and stores it in `window`, which cursor_shown_at() and the tests then use. The child
// belongs to the test and is killed when it goes out of scope.
class RealWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // The connection is checked before window_manager_running(), which would otherwise use a
        // null display.
        if (!std::getenv("DISPLAY") || !x)
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        // Only a window manager sends close requests.
        managed = eventually([&] { return x.window_manager_running(); },
                             needs_window_manager() ? 5s : 0s);
        if (!managed && needs_window_manager())
            GTEST_SKIP() << "no window manager (run under tools/with-window-manager.sh)";
    }
    // SetUp asks this to choose between waiting up to 5 s for a window manager, then skipping, and
    // looking only once.
    virtual bool needs_window_manager() const { return true; }

    // Starts the probe in a mode and waits for its window and its "ready".
    std::unique_ptr<child_process> probe(const std::string& mode, bool hold = false) {
        std::vector<std::string> args{WINDOW_PROBE, mode};
        if (hold)
            args.emplace_back("hold");
        auto child = std::make_unique<child_process>(args);
        // These are EXPECT checks because ASSERT cannot be used in a function that returns a
        // value. Tests that need the window therefore assert that it is not 0 themselves.
        EXPECT_TRUE(child->started());
        EXPECT_EQ(child->next_line(), "ready");
        // "ready" tells that the probe's screen is set, not that the window has painted it, so the
        // window is awaited apart and pictures are polled for.
        window = x.wait_for("Untitled").value_or(0);
        EXPECT_NE(window, 0u) << "no window titled Untitled";
        // Without a window manager the window stands at (-1, -1), partly off the screen, where
        // its picture cannot be read back.
        if (window && !managed)
            x.move(window, 0, 0);
        return child;
    }

    bool cursor_shown_at(int row, int column) {
        auto pixels = x.grab(window);
        if (pixels.empty())
            return false;
        // Rows and columns count from 1, and the cursor is looked for in pixel row 14 of the cell.
        // For (1, 3) the first pixel is 14 * 640 + 2 * 8 = 8976; all eight from there must have
        // the text colour.
        std::size_t at = static_cast<std::size_t>((row - 1) * 16 + 14) * 640 + (column - 1) * 8;
        for (int i = 0; i < 8; ++i)
            if (pixels[at + i] != console::default_palette()[7])
                return false;
        return true;
    }

    x_server x;
    bool managed = false;  // a window manager runs
    // 0 until a window is found; 0 is no valid window id.
    Window window = 0;
};

// For the tests that also hold on a bare X server.
class RealWindowManagedOrNot : public RealWindow {
  protected:
    // These tests run in both settings and read `managed` where the steps differ.
    bool needs_window_manager() const override { return false; }
};

TEST_F(RealWindow, TitleIsUntitledAndClientAreaIs640By400) {
    auto child = probe("screen");
    ASSERT_NE(window, 0u);
    EXPECT_EQ(x.title(window), "Untitled");
    // The size is that of the program's own window, without a window manager's frame around it.
    EXPECT_EQ(x.size(window), (std::pair{640, 400}));
}

TEST_F(RealWindow, PictureEqualsTheFrameOfTheSameScreen) {
    auto child = probe("screen");
    ASSERT_NE(window, 0u);
    // The expected picture is built in the test's own process by the same renderer. What is tested
    // is the way from the screen to the window, not the shape of the glyphs.
    console::text_screen page;
    probe::fill_known_screen(page);
    std::vector<console::pixel> expected(console::frame_pixels);
    console::render_full(expected.data(), page, console::default_palette(), false);

    std::vector<console::pixel> actual;
    // The assignment keeps the last picture grabbed, so the failure message describes what was
    // really on the screen.
    EXPECT_TRUE(eventually([&] { return (actual = x.grab(window)) == expected; }))
        << first_difference(actual, expected);
}

TEST_F(RealWindow, TypedKeysReachTheKeyRing) {
    auto child = probe("keys");
    ASSERT_NE(window, 0u);
    type(window, "aZ1");
    EXPECT_EQ(child->next_line(), "key 97");
    EXPECT_EQ(child->next_line(), "key 90");
    EXPECT_EQ(child->next_line(), "key 49");
    // Left and F1 have no character and are read as two bytes, 0 and a key code; Ctrl+A is the
    // single byte 1.
    press(window, "Left F1 ctrl+a");
    EXPECT_EQ(child->next_line(), "key 0 75");
    EXPECT_EQ(child->next_line(), "key 0 59");
    EXPECT_EQ(child->next_line(), "key 1");
}

TEST_F(RealWindow, NumberPromptEchoesAndReadsTheTypedNumber) {
    auto child = probe("prompt");
    ASSERT_NE(window, 0u);
    // The letter must be refused: the text looked for has a space where it would have been echoed.
    // The cursor standing in that cell does not disturb the reading.
    type(window, "12a");
    std::array<std::string, 25> text;
    EXPECT_TRUE(eventually([&] {
        return (text = screen_text(x.grab(window)))[0].rfind("? 12 ", 0) == 0;
    })) << text[0];
    press(window, "Return");
    EXPECT_EQ(child->next_line(), "value 12");
}

TEST_F(RealWindow, CursorBlinksAtAPrompt) {
    auto child = probe("prompt");
    ASSERT_NE(window, 0u);
    // The prompt "? " fills two columns, so the cursor waits in column 3. Four alternating states
    // need three changes, which a cursor that appears or vanishes just once cannot give.
    for (bool shown : {true, false, true, false})
        EXPECT_TRUE(eventually([&] { return cursor_shown_at(1, 3) == shown; }))
            << (shown ? "cursor never shown" : "cursor never hidden");
}

// While paused the picture stands still (the poll counter on row 1 stops); the key that ends
// the pause is never read, the next one is. Num Lock pauses only while Ctrl is held when the
// lock watch sees it turn on, so Ctrl stays down until the picture has stopped.
TEST_F(RealWindow, PauseFreezesThePictureAndTheNextKeyEndsItUnseen) {
    struct pause_key {
        const char* what;
        const char* press;
        const char* once_frozen;
        const char* afterwards;
    };
    // The last three texts of each entry are xdotool arguments, and an empty one means no step.
    // Num Lock is pressed again at the end because its state belongs to the X server and would
    // carry over to the next test.
    const pause_key keys[] = {
        {"Pause", "key Pause", "", ""},
        {"Ctrl+Num Lock", "keydown Control_L key Num_Lock", "keyup Control_L", "key Num_Lock"},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.what);
        auto child = probe("keys");
        ASSERT_NE(window, 0u);
        focus(window);
        run(std::string("xdotool ") + k.press);
        std::vector<console::pixel> before, now;
        // Standstill is taken from two equal grabs 300 ms apart, time for about 15 polls, each of
        // which would change the counter.
        EXPECT_TRUE(eventually([&] {
            before = x.grab(window);
            std::this_thread::sleep_for(300ms);  // polls come every 20 ms while not paused
            now = x.grab(window);
            return before == now;
        })) << "the picture never stood still";
        if (*k.once_frozen)
            run(std::string("xdotool ") + k.once_frozen);

        type(window, "x");
        // A changed picture shows that the counter runs again. Only then is y sent, so that it
        // cannot be the key that ends the pause.
        EXPECT_TRUE(eventually([&] { return x.grab(window) != now; })) << "the pause never ended";
        type(window, "y");
        // The first line must be that of y, 121; had x been read, its 120 would come before it.
        EXPECT_EQ(child->next_line(), "key 121");
        if (*k.afterwards)
            run(std::string("xdotool ") + k.afterwards);
    }
}

// While paused the window keeps the picture of before the pause, though frames of a newer
// screen are built: through being hidden and shown again and through a window laid over it. The
// key that ends the pause brings the newest frame.
TEST_F(RealWindowManagedOrNot, PausedPictureOutlastsExposuresAndTheNewestFollowsThePause) {
    console::text_screen page;
    probe::fill_known_screen(page);
    std::vector<console::pixel> before(console::frame_pixels), newest(console::frame_pixels);
    console::render_full(before.data(), page, console::default_palette(), false);
    // The same page is changed between the two renderings, so `before` must be rendered above this
    // line and `newest` below it.
    probe::put_during_pause(page);
    console::render_full(newest.data(), page, console::default_palette(), false);

    auto child = probe("pause");
    ASSERT_NE(window, 0u);
    std::vector<console::pixel> actual;
    auto shows = [&](const std::vector<console::pixel>& expected) {
        return eventually([&] { return (actual = x.grab(window)) == expected; });
    };
    // The known screen must be in the window before Pause is pressed, or the pause could hold an
    // earlier picture.
    ASSERT_TRUE(shows(before)) << first_difference(actual, before);
    press(window, "Pause");
    // The probe writes this only after a frame with the added line has been published. From here
    // on, a window still showing `before` is holding it back although a newer one exists.
    ASSERT_EQ(child->next_line(), "changed");

    struct exposure {
        const char* what;
        std::function<void()> hide, show;
    };
    // Shared by the two steps of the second exposure: hiding stores the covering window here and
    // showing destroys it.
    Window over = 0;
    const exposure exposures[] = {
        {managed ? "minimised and restored" : "unmapped and mapped",
         [&] {
             // The wait makes sure that the window was really hidden; a request to show it sent
             // too soon could leave nothing to repaint.
             x.hide(window, managed);
             EXPECT_TRUE(eventually([&] { return x.unmapped(window); })) << "never hidden";
         },
         [&] {
             x.show(window);
             EXPECT_TRUE(eventually([&] { return x.viewable(window); })) << "never shown again";
         }},
        {"covered by another window and uncovered",
         [&] {
             over = x.cover(window);
             EXPECT_TRUE(eventually([&] { return x.viewable(over); })) << "never covered";
         },
         [&] { x.destroy(over); }},
    };
    for (const auto& e : exposures) {
        SCOPED_TRACE(e.what);
        e.hide();
        e.show();
        EXPECT_TRUE(shows(before)) << first_difference(actual, before);
    }

    type(window, "x");
    EXPECT_TRUE(shows(newest)) << first_difference(actual, newest);
}

// A size that the person gives the window, by maximising or by any other means, goes back to
// 640 x 400 at the next paint; the window must have taken the new size first.
TEST_F(RealWindowManagedOrNot, ResizedOrMaximisedWindowSnapsBackTo640By400) {
    struct resizing {
        const char* what;
        bool needs_window_manager;
        std::function<void(x_server&, Window)> act;
    };
    const resizing ways[] = {
        {"maximised", true,
         [](x_server&, Window w) {
             run("wmctrl -i -r " + std::to_string(w) + " -b add,maximized_vert,maximized_horz");
         }},
        {"resize request", false, [](x_server& x, Window w) { x.resize(w, 800, 600); }},
        {"bottom edge dragged", true,
         [](x_server& x, Window w) {
             auto [left, top] = x.position(w);
             auto extents = x.property(w, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
             // The last pixel row of the frame's bottom border. With the client area at top 30 and
             // a bottom border of 5, the border covers rows 430 to 434 and the result is 434.
             int edge = top + 400 + (extents.size() == 4 ? static_cast<int>(extents[3]) - 1 : 0);
             auto at = [](int px, int py) {
                 return " mousemove " + std::to_string(px) + " " + std::to_string(py);
             };
             // The pointer moves in two steps with the button held and a short rest between them,
             // so the window manager sees a drag of 100 pixels and not a single jump.
             run("xdotool" + at(left + 320, edge) + " mousedown 1" + at(left + 320, edge + 50) +
                 " sleep 0.1" + at(left + 320, edge + 100) + " mouseup 1");
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        if (way.needs_window_manager && !managed)
            continue;
        auto child = probe("screen");
        ASSERT_NE(window, 0u);
        // Watching starts before the resize, so that even a size that lasts only a moment is
        // reported.
        x.watch_size(window);
        way.act(x, window);
        bool resized = false;
        // The sizes come from events because the window may snap back between two polls of its
        // size. Each call empties the queue, so `resized` has to remember what earlier calls saw.
        EXPECT_TRUE(eventually([&] {
            for (auto size : x.reported_sizes(window))
                resized = resized || size != std::pair{640, 400};
            return resized;
        })) << "the window never took another size";
        EXPECT_TRUE(eventually([&] { return x.size(window) == std::pair{640, 400}; }));
        if (managed) {
            // The right size alone is not enough: both maximised marks must be gone from the
            // window's state too.
            EXPECT_TRUE(eventually([&] {
                return !x.has_atom(window, "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT") &&
                       !x.has_atom(window, "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_HORZ");
            })) << "left maximised";
        }
    }
}

// Each stop path ends the program with exit code 0, and the window still exists while the stop
// is under way.
TEST_F(RealWindow, StopKeysAndCloseButtonEndWithExitCodeZero) {
    struct stop_path {
        const char* what;
        std::function<void(Window)> act;
    };
    const stop_path paths[] = {
        {"Ctrl+Break", [](Window w) { press(w, "ctrl+Break"); }},
        {"Alt+F4", [](Window w) { press(w, "alt+F4"); }},
        {"close button", [](Window) { run("wmctrl -c Untitled"); }},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.what);
        // With "hold" the probe stops at "stopping" until it gets a line, which leaves time to
        // look at the window while the stop is under way.
        auto child = probe("keys", true);
        ASSERT_NE(window, 0u);
        path.act(window);
        EXPECT_EQ(child->next_line(), "stopping");
        EXPECT_TRUE(x.exists(window)) << "window destroyed before the stop";
        child->send_line();
        EXPECT_EQ(child->wait_exit(), 0);
        // The next probe's window has the same title, so this one must be gone before the next
        // round searches for it.
        EXPECT_TRUE(eventually([&] { return !x.find("Untitled"); }));
    }
}

// The dialog shows its caption as the title and its text line by line in the console font;
// No, by key or by mouse, ends the program.
TEST_F(RealWindow, ErrorDialogAnsweredNoEndsWithExitCodeZero) {
    struct answer {
        const char* what;
        std::function<void(Window, std::pair<int, int>)> act;
    };
    // The click is given relative to the box, 50 pixels right of its middle and 29 above its
    // bottom edge: in a box of 300 by 120 that is (200, 91).
    const answer answers[] = {
        {"key N", [](Window box, std::pair<int, int>) { press(box, "n"); }},
        {"click on No",
         [](Window box, std::pair<int, int> size) {
             // The two buttons stand side by side, centred at the bottom; No is the right one.
             run("xdotool mousemove --window " + std::to_string(box) + " " +
                 std::to_string(size.first / 2 + 50) + " " + std::to_string(size.second - 29) +
                 " click 1");
         }},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.what);
        auto child = probe("error");
        auto box = x.wait_for("Unhandled Error #9");
        ASSERT_TRUE(box) << "no error dialog";
        std::pair<int, int> size = x.size(*box);
        // The 10 is the number that the probe passes to its statement check right after raising
        // error 9.
        const char* lines[] = {"Line: 10 (in main module)", "Subscript out of range", "Continue?"};
        for (int i = 0; i < 3; ++i) {
            std::string expected = lines[i];
            // The lines start at (16, 16) and follow each other every 16 pixels, so the third is
            // read at y 48. The ink is black here, unlike on the game screen.
            EXPECT_TRUE(eventually([&] {
                return read_text(x.grab(*box, size.first, size.second), size.first, 16, 16 + 16 * i,
                                 static_cast<int>(expected.size()), 0xFF000000) == expected;
            })) << "line "
                << i + 1 << " not shown";
        }
        a.act(*box, size);
        EXPECT_EQ(child->wait_exit(), 0);
    }
}

TEST_F(RealWindow, CriticalErrorBoxAnsweredOkEndsWithExitCodeZero) {
    auto child = probe("critical");
    auto box = x.wait_for("Critical Error");
    ASSERT_TRUE(box) << "no critical error box";
    std::pair<int, int> size = x.size(*box);
    // Sixteen columns are read, exactly the length of the expected text.
    EXPECT_TRUE(eventually([&] {
        return read_text(x.grab(*box, size.first, size.second), size.first, 16, 16, 16,
                         0xFF000000) == "Division by zero";
    }));
    press(*box, "Return");
    EXPECT_EQ(child->wait_exit(), 0);
}

TEST_F(RealWindow, ErrorDialogAnsweredYesGoesOn) {
    auto child = probe("error");
    auto box = x.wait_for("Unhandled Error #9");
    ASSERT_TRUE(box) << "no error dialog";
    type(window, "q");      // the game window passes no key while the box is open
    press(*box, "Return");  // Yes has the focus
    EXPECT_EQ(child->next_line(), "continued");
    type(window, "w");
    // 119 is w. Had the q typed during the dialog been passed on, its 113 would be the first key
    // line.
    EXPECT_EQ(child->next_line(), "key 119");
    EXPECT_TRUE(eventually([&] { return !x.find("Unhandled Error #9"); }));
    press(window, "ctrl+Break");
    EXPECT_EQ(child->wait_exit(), 0);
}

TEST_F(RealWindow, AltEnterFiveTimesComesBackTo640By400AndNoEnterReachesTheGame) {
    auto child = probe("keys");
    ASSERT_NE(window, 0u);
    // The change of size is awaited after the first press; without that, a window that ignored the
    // keys would pass the later check for 640 by 400.
    press(window, "alt+Return");
    EXPECT_TRUE(eventually([&] {
        return x.size(window) != std::pair{640, 400};
    })) << "never went full screen";
    for (int i = 0; i < 4; ++i)
        press(window, "alt+Return");
    EXPECT_TRUE(eventually([&] { return x.size(window) == std::pair{640, 400}; }));
    type(window, "q");
    // An Enter that got through would have written its own line before the 113 of q.
    EXPECT_EQ(child->next_line(), "key 113");
}

TEST_F(RealWindow, Sticks8StartsAndShowsTheFirstComputerMove) {
    child_process game({STICKS8_PROGRAM});
    ASSERT_TRUE(game.started());
    // The game writes no "ready" line as the probe does, so its progress is followed through the
    // window alone.
    window = x.wait_for("Untitled").value_or(0);
    ASSERT_NE(window, 0u);
    std::array<std::string, 25> text;
    // `row` counts from 1, and only the start of the row is compared. Each Return is sent after
    // its prompt has been seen, so that no key comes too early.
    auto row_starts = [&](int row, const std::string& start) {
        return eventually([&] {
            text = screen_text(x.grab(window));
            return text[row - 1].rfind(start, 0) == 0;
        });
    };
    EXPECT_TRUE(row_starts(9, "                         (Ha#aTb ENTER)? ")) << text[8];
    press(window, "Return");
    EXPECT_TRUE(row_starts(2, " xog koMna - <<ENTER>>? ")) << text[1];
    EXPECT_TRUE(row_starts(10, "                        | | | | | | | | ")) << text[9];
    press(window, "Return");
    // The computer's first move of a run always takes 2 of the 8 sticks.
    EXPECT_TRUE(eventually([&] {
        // The whole row is compared, 24 + 11 + 45 = 80 characters: six sticks are also the start
        // of a row of eight, so a comparison of the beginning would pass before the move.
        text = screen_text(x.grab(window));
        return text[9] == std::string(24, ' ') + "| | | | | |" + std::string(45, ' ');
    })) << text[9];

    run("wmctrl -c Untitled");
    EXPECT_EQ(game.wait_exit(), 0);
}

// Needs no X server at all.
TEST(NoDisplay, ExitsWithCodeOneAndPrintsNothing) {
    // Uses no fixture, so a missing DISPLAY does not skip it; the variable is taken from the
    // child's environment even when the test has one.
    child_process child({WINDOW_PROBE, "screen"}, false);
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.wait_exit(), 1);
    // Read after the exit, so the output is complete. It covers both streams, and the missing
    // "ready" shows that the probe's modes were never entered.
    EXPECT_EQ(child.all_output(), "");
}

}  // namespace
