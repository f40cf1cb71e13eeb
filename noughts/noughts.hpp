#pragma once

namespace noughts {

// The game routine; ends through end_program.
[[noreturn]] void noughts_main();

}  // namespace noughts
