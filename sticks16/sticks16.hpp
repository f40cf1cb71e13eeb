#pragma once

namespace sticks16 {

// The game routine; ends through end_program.
[[noreturn]] void sticks16_main();

}  // namespace sticks16
