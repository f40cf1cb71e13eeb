#pragma once

#include <array>
#include <cstdint>

namespace console {

// 256 entries of 0xAARRGGBB; the text page uses the first 16.
using palette = std::array<std::uint32_t, 256>;

// The standard VGA default palette, alpha 255.
const palette& default_palette();

// The palette the frame builder draws with. Loaded with the default at start; read by the
// housekeeping thread, and the games never change it.
palette& active_palette();

}  // namespace console
