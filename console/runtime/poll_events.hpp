#pragma once

#include <cstdint>

namespace console {

// Pause, stop and the run-time error dialog, after a statement that found event_flag set.
void poll_events(std::uint32_t line, std::uint32_t procedure_line, const char* procedure_name);

}  // namespace console
