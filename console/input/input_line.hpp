#pragma once

#include <cstdint>
#include <string_view>

namespace console {

// The number prompt for the variables of the table (the games read one single each time).
void set_input_variable(float* variable);
void input_line(std::int32_t count, std::int32_t new_line_flag);

// The rules of a single-precision entry: whether the whole typed text passes them (every prefix
// of an entry built key by key has passed too), and the value of a passing text.
bool single_entry_passes(std::string_view entry);
float single_entry_value(std::string_view entry);

}  // namespace console
