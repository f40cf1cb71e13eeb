/*
 * Passes the game routine to run_program, whose result becomes the exit code.
 */
#include "console/window/run_program.hpp"
#include "sticks8/sticks8.hpp"

int main(int argc, char** argv) {
    return console::window::run_program(argc, argv, &sticks8::sticks8_main);
}
