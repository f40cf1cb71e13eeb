#pragma once

namespace sticks8 {

// The game routine; ends through end_program.
[[noreturn]] void sticks8_main();

}  // namespace sticks8
