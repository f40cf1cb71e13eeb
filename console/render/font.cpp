#include "console/render/font.hpp"

#include <cstddef>

namespace console {
namespace {

// One byte per glyph row, most significant bit leftmost (generated at build time).
constexpr std::uint8_t glyph_rows[256 * glyph_height] = {
#include "font_glyphs.inc"
};

constexpr font_table expand_rows() {
    font_table table{};
    for (std::size_t row = 0; row < sizeof glyph_rows; ++row)
        for (int x = 0; x < glyph_width; ++x)
            table[row * glyph_width + x] = (glyph_rows[row] & (0x80 >> x)) ? 255 : 0;
    return table;
}

constexpr font_table font = expand_rows();

}  // namespace

const font_table& console_font() {
    return font;
}

}  // namespace console
