// A freeglut window of the game window's size with the same redraw timer that draws nothing:
// the baseline of the window's CPU cost.
#include <GL/freeglut.h>

#include <chrono>
#include <thread>

namespace {

void display() {}

void redraw_timer(int) {
    glutPostRedisplay();
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
    glutTimerFunc(12, redraw_timer, 0);
}

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(640, 400);
    glutCreateWindow("Untitled");
    glutDisplayFunc(display);
    glutTimerFunc(8, redraw_timer, 0);
    glutMainLoop();
}
