#include "console/window/window.hpp"

#include <GL/glew.h>
// GLEW first: it must precede the other GL headers.
#include <GL/freeglut.h>
#include <GL/glu.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "console/render/display_state.hpp"
#include "console/render/frame_builder.hpp"
#include "console/runtime/flags.hpp"
#include "console/runtime/host.hpp"
#include "console/window/x11_platform.hpp"

namespace console::window {
namespace {

// ---- window thread state ------------------------------------------------------------------

display_state display;
bool framebuffer_objects = false;  // kept; the text display does not need them

struct texture_state {
    GLuint name = 0;
    const frame_slot* slot = nullptr;  // the slot whose pixels it holds
    std::uint64_t frame_number = 0;
    int width = 0, height = 0;  // of the frame
    int texture_width = 0, texture_height = 0;
    bool made = false;
};
texture_state texture;

struct mouse_state {
    int x = 0, y = 0;
    int buttons = 0;
    int wheel = 0;
};
mouse_state mouse;  // recorded for the console; no game reads it

bool paused() {
    return (flags().pause_flag.load(std::memory_order_acquire) & 1) != 0;
}

int next_power_of_two(int n) {
    int p = 1;
    while (p < n)
        p *= 2;
    return p;
}

void texture_filter(bool smooth) {
    GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

// Uploads the shown frame: a texture of its own size, else the top-left part of a power-of-two
// texture, else mipmaps built with GLU.
void upload(const frame_slot& slot) {
    if (!texture.name)
        glGenTextures(1, &texture.name);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const void* pixels = slot.pixels.data();
    bool same_size = texture.made && texture.width == slot.width && texture.height == slot.height;
    if (same_size) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, slot.width, slot.height, GL_BGRA, GL_UNSIGNED_BYTE,
                        pixels);
        if (glGetError() == GL_NO_ERROR)
            return;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    texture.made = false;
    texture.width = slot.width;
    texture.height = slot.height;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, slot.width, slot.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 pixels);
    if (glGetError() == GL_NO_ERROR) {
        texture.texture_width = slot.width;
        texture.texture_height = slot.height;
        texture.made = true;
        return;
    }
    int wide = next_power_of_two(slot.width), high = next_power_of_two(slot.height);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, wide, high, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    if (glGetError() == GL_NO_ERROR) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, slot.width, slot.height, GL_BGRA, GL_UNSIGNED_BYTE,
                        pixels);
        texture.texture_width = wide;
        texture.texture_height = high;
        texture.made = glGetError() == GL_NO_ERROR;
        if (texture.made)
            return;
    }
    if (gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, slot.width, slot.height, GL_BGRA,
                          GL_UNSIGNED_BYTE, pixels) != 0) {
        current_host().message_box("Alert", "gluBuild2DMipmaps failed", box_buttons::ok);
        return;
    }
    texture.texture_width = slot.width;
    texture.texture_height = slot.height;
    texture.made = true;
}

void paint(const picture_rect& picture) {
    int w = display.client_width, h = display.client_height;
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, h, 0, -1, 1);  // window pixels, y downwards
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!texture.made)
        return;

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    texture_filter(picture.smooth);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    float s = static_cast<float>(texture.width) / static_cast<float>(texture.texture_width);
    float t = static_cast<float>(texture.height) / static_cast<float>(texture.texture_height);
    float left = static_cast<float>(picture.x), top = static_cast<float>(picture.y);
    float right = left + static_cast<float>(picture.width);
    float bottom = top + static_cast<float>(picture.height);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(left, top);
    glTexCoord2f(s, 0);
    glVertex2f(right, top);
    glTexCoord2f(s, t);
    glVertex2f(right, bottom);
    glTexCoord2f(0, t);
    glVertex2f(left, bottom);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void display_callback() {
    static bool running = false;
    if (running)
        return;
    running = true;
    struct leave {
        ~leave() { running = false; }
    } on_return;

    frame_exchange& exchange = frames();
    // While paused the window keeps the picture of before the pause: no newer frame is shown or
    // uploaded, and every repaint (an exposure, a new size) draws the held texture again.
    if (!paused()) {
        shown_frame shown = show_newest(exchange);
        if (!shown.slot)
            return;
        if (shown.newly_shown || shown.slot != texture.slot ||
            shown.slot->frame_number.load() != texture.frame_number) {
            upload(*shown.slot);
            texture.slot = shown.slot;
            texture.frame_number = shown.slot->frame_number.load();
        }
    } else if (!texture.slot) {
        return;  // nothing was shown before the pause
    }
    std::uint64_t published = exchange.published.load();

    int frame_w = texture.width, frame_h = texture.height;
    window_requests requests = display.arrange(frame_w, frame_h);
    if (requests.reshape_to_frame) {
        if (glutGet(GLUT_FULL_SCREEN))
            glutLeaveFullScreen();
        leave_maximised();
        glutReshapeWindow(frame_w, frame_h);
    }
    if (requests.full_screen)
        glutFullScreen();
    if (requests.redisplay)
        glutPostRedisplay();

    paint(display.picture(frame_w, frame_h));
    exchange.last_painted.store(published);
    glutSwapBuffers();
}

void reshape_callback(int width, int height) {
    display.reshaped(width, height);
}

// The window repaints only when there is something to show: a newer frame (none while paused;
// the newest is shown once the pause ends), a full-screen request or a new client size.
// Repainting whenever the published number moves would repaint an idle screen every frame pass,
// since a pass that finds nothing changed publishes its number too. freeglut's own redisplays
// (exposure) always paint.
bool repaint_wanted() {
    return (!paused() && newer_frame_ready(frames())) || display.display_request.has_value() ||
           display.resized;
}

void redraw_timer(int) {
    if (repaint_wanted())
        glutPostRedisplay();
    take_key_events();  // those freeglut passes on to no callback, such as Pause
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
    constexpr int rate = 60;
    glutTimerFunc(static_cast<unsigned>(std::max(1, 1000 / rate - 4)), redraw_timer, 0);
}

// ---- keys and mouse ------------------------------------------------------------------------

// The keys themselves come from the X events, in their order (take_key_events); a callback of
// freeglut's only tells that key events have arrived.
void character_key(unsigned char, int, int) {
    take_key_events();
}
void special_key(int, int, int) {
    take_key_events();
}

void mouse_button(int button, int state, int x, int y) {
    mouse.x = x;
    mouse.y = y;
    if (button >= 0 && button < 31) {
        if (state == GLUT_DOWN)
            mouse.buttons |= 1 << button;
        else
            mouse.buttons &= ~(1 << button);
    }
}
void mouse_motion(int x, int y) {
    mouse.x = x;
    mouse.y = y;
}
void mouse_wheel(int, int direction, int x, int y) {
    mouse.wheel += direction;
    mouse_motion(x, y);
}

}  // namespace

void full_screen_step() {
    display.alt_enter_step();
}

void run_window(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(frame_width, frame_height);
    if (!glutGet(GLUT_DISPLAY_MODE_POSSIBLE))
        std::_Exit(1);  // nothing shown, nothing printed
    glutCreateWindow("Untitled");
    watch_game_window();

    GLenum glew = glewInit();
    if (glew != GLEW_OK)
        current_host().message_box("Alert", reinterpret_cast<const char*>(glewGetErrorString(glew)),
                                   box_buttons::ok);
    framebuffer_objects = glewIsSupported("GL_EXT_framebuffer_object");

    glutDisplayFunc(display_callback);
    glutTimerFunc(8, redraw_timer, 0);
    glutKeyboardFunc(character_key);
    glutKeyboardUpFunc(character_key);
    glutSpecialFunc(special_key);
    glutSpecialUpFunc(special_key);
    glutMouseFunc(mouse_button);
    glutMotionFunc(mouse_motion);
    glutPassiveMotionFunc(mouse_motion);
    glutReshapeFunc(reshape_callback);
    glutMouseWheelFunc(mouse_wheel);
    glutMainLoop();
    // freeglut returns only when its last window is gone, which the close hook prevents.
    current_host().exit_process(0);
    std::abort();  // exit_process does not return
}

}  // namespace console::window
