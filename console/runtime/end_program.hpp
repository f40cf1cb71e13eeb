#pragma once

namespace console {

// The end statement: "Press any key to continue" on row 25, a key, the stop.
[[noreturn]] void end_program();

}  // namespace console
