/*
 * Passes the game routine to the window runner, whose result becomes the exit status.
 */
#include "console/window/run_program.hpp"
#include "sticks16/sticks16.hpp"

int main(int argc, char** argv) {
    return console::window::run_program(argc, argv, &sticks16::sticks16_main);
}
