#pragma once

#include "console/values/console_string.hpp"

namespace console {

// A single as print shows it: a temporary string.
console_string* format_single(float value);

}  // namespace console
