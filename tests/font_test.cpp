// The console font's glyphs and the default palette.
#include <gtest/gtest.h>

#include <string>

#include "console/render/font.hpp"
#include "console/render/palette.hpp"

namespace {

using console::glyph_height;
using console::glyph_width;

// Glyph pixels lie row by row, glyph_width bytes to a row, and a byte other than 0 counts as lit.
// Character constants such as '0' serve as glyph numbers because the code is narrowed to a byte.
bool lit(int glyph, int x, int y) {
    return console::glyph_pixels(static_cast<std::uint8_t>(glyph))[y * glyph_width + x] != 0;
}

std::string glyph_row(int glyph, int y) {
    std::string row;
    for (int x = 0; x < glyph_width; ++x)
        row += lit(glyph, x, y) ? '#' : '.';
    return row;
}

// Since lit accepts any non-zero byte, this is the check that would catch a glyph with in-between
// shades.
TEST(Font, PixelsAreOffOrFullyLit) {
    for (std::uint8_t byte : console::console_font())
        ASSERT_TRUE(byte == 0 || byte == 255);
}

TEST(Font, HorizontalLineIsPixelRowSevenAcrossTheCell) {
    for (int y = 0; y < glyph_height; ++y)
        EXPECT_EQ(glyph_row(196, y), y == 7 ? "########" : "........") << "row " << y;
}

TEST(Font, VerticalLineIsColumnsThreeAndFourTopToBottom) {
    for (int y = 0; y < glyph_height; ++y)
        EXPECT_EQ(glyph_row(179, y), "...##...") << "row " << y;
}

// Corners, tees and the cross are made of the arms of those two lines and nothing else.
TEST(Font, CornersTeesAndCrossJoinTheLines) {
    // Each flag says whether the arm on that side of the crossing is drawn.
    struct joint {
        int glyph;
        bool left, right, up, down;
    };
    const joint joints[] = {
        {191, true, false, false, true}, {192, false, true, true, false},
        {193, true, true, true, false},  {194, true, true, false, true},
        {195, false, true, true, true},  {180, true, false, true, true},
        {197, true, true, true, true},   {217, true, false, true, false},
        {218, false, true, false, true},
    };
    for (const auto& j : joints) {
        SCOPED_TRACE("glyph " + std::to_string(j.glyph));
        for (int y = 0; y < glyph_height; ++y) {
            for (int x = 0; x < glyph_width; ++x) {
                bool on_vertical = x == 3 || x == 4;
                // The crossing itself, columns 3 and 4 of row 7, is lit in every joint, and the
                // arms begin beside it. Glyph 191, with left and down, gives "#####..." in row 7,
                // "...##..." in the rows below and nothing above.
                bool expected = (y == 7 && on_vertical) || (y == 7 && x < 3 && j.left) ||
                                (y == 7 && x > 4 && j.right) || (y < 7 && on_vertical && j.up) ||
                                (y > 7 && on_vertical && j.down);
                EXPECT_EQ(lit(j.glyph, x, y), expected) << "pixel (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(Font, ZeroHasADotInItsMiddleUnlikeTheLetterO) {
    // Looks at rows 5 to 9 of columns 2 to 4. One lit pixel there is enough for the zero, while
    // for the letter O all fifteen must be off.
    auto middle_lit = [](int glyph) {
        for (int y = 5; y <= 9; ++y)
            for (int x = 2; x <= 4; ++x)
                if (lit(glyph, x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE(middle_lit('0'));
    EXPECT_FALSE(middle_lit('O'));
}

// The three glyphs in which the Nordic code page differs from 437: cent, yen and the double
// right angle quote.
TEST(Font, CodePage437GlyphsWhereTheNordicPageDiffers) {
    EXPECT_EQ(glyph_row(155, 1), "...##...");
    EXPECT_EQ(glyph_row(155, 10), "...##...");
    EXPECT_EQ(glyph_row(157, 6), "########");
    EXPECT_EQ(glyph_row(157, 8), "########");
    EXPECT_EQ(glyph_row(175, 5), "##.##...");
    EXPECT_EQ(glyph_row(175, 7), "..##.##.");
    EXPECT_EQ(glyph_row(175, 9), "##.##...");
}

TEST(Palette, SixteenTextColoursWithFullAlpha) {
    // Written as red, green and blue without alpha. The comparison puts 0xFF on top, so entry 6
    // has to be 0xFFAA5500.
    const std::uint32_t expected[16] = {
        0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
    };
    const console::palette& p = console::default_palette();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p[i], 0xFF000000u | expected[i]) << "colour " << i;
    // Beyond the first 16 entries only the alpha byte is checked, not the colour.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(p[i] >> 24, 0xFFu) << "entry " << i;
}

TEST(Palette, ActivePaletteStartsAsTheDefault) {
    EXPECT_EQ(console::active_palette(), console::default_palette());
}

}  // namespace
