// The floor of the CPU cost of a program waiting at a prompt: a freeglut window of the game
// window's size with the same redraw timer that repaints (clears and swaps) only at each flip of
// the cursor's blink, and three threads that wake as the runtime's do (the prompt's 10 ms poll,
// the housekeeping pass of 15 ms and 1 ms, the event timer's 1 ms) and do nothing else.
#include <GL/freeglut.h>

#include <chrono>
#include <thread>

namespace {

using std::chrono::milliseconds;

void display() {
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
}

// The timer runs about every 16 ms; the blink flips every 256 ms.
void redraw_timer(int tick) {
    if (tick % 16 == 0)
        glutPostRedisplay();
    std::this_thread::sleep_for(milliseconds(4));
    glutTimerFunc(12, redraw_timer, tick + 1);
}

[[noreturn]] void waking_every(milliseconds first, milliseconds second) {
    for (;;) {
        std::this_thread::sleep_for(first);
        if (second.count() > 0)
            std::this_thread::sleep_for(second);
        std::this_thread::yield();
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::thread(waking_every, milliseconds(10), milliseconds(0)).detach();  // the prompt's poll
    std::thread(waking_every, milliseconds(15), milliseconds(1)).detach();  // housekeeping
    std::thread(waking_every, milliseconds(1), milliseconds(0)).detach();   // event timer
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(640, 400);
    glutCreateWindow("Untitled");
    glutDisplayFunc(display);
    glutTimerFunc(8, redraw_timer, 0);
    glutMainLoop();
}
