/*
 * Hands the noughts routine to the window layer's start-up code.
 */
#include "console/window/run_program.hpp"
#include "noughts/noughts.hpp"

int main(int argc, char** argv) {
    return console::window::run_program(argc, argv, &noughts::noughts_main);
}
