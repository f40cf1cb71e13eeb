#pragma once

#include <array>
#include <cstdint>

namespace console {

inline constexpr int glyph_width = 8;
inline constexpr int glyph_height = 16;
inline constexpr int glyph_bytes = glyph_width * glyph_height;

// The IBM VGA 8 x 16 text font for code page 437: one byte per pixel (0 off, 255 lit), glyph by
// glyph, top row first, left pixel first.
using font_table = std::array<std::uint8_t, 256 * glyph_bytes>;
const font_table& console_font();

// The 128 pixel bytes of one glyph.
inline const std::uint8_t* glyph_pixels(std::uint8_t character) {
    return console_font().data() + character * glyph_bytes;
}

}  // namespace console
