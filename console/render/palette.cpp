#include "console/render/palette.hpp"

namespace console {
namespace {

// The VGA's DAC holds 6 bits a component; widen them so that 63 becomes 255 and 42 0xAA.
constexpr std::uint32_t dac_colour(int red, int green, int blue) {
    auto widen = [](int v) { return static_cast<std::uint32_t>((v << 2) | (v >> 4)); };
    return 0xFF000000u | widen(red) << 16 | widen(green) << 8 | widen(blue);
}

constexpr palette make_default_palette() {
    palette p{};
    // The 16 text colours.
    constexpr int text_colours[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
        {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
    };
    int n = 0;
    for (const auto& c : text_colours)
        p[n++] = dac_colour(c[0], c[1], c[2]);
    // 16 greys.
    constexpr int greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int g : greys)
        p[n++] = dac_colour(g, g, g);
    // Three intensities, each at three saturations, each a ring of 24 hues from blue through
    // magenta, red, yellow, green and cyan back towards blue.
    constexpr int levels[9][5] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
    };
    for (const auto& l : levels) {
        for (int hue = 0; hue < 24; ++hue) {
            int sector = hue / 4, step = hue % 4;
            int rising = l[step], falling = l[4 - step], low = l[0], high = l[4];
            int r = 0, g = 0, b = 0;
            switch (sector) {
                case 0:
                    r = rising, g = low, b = high;
                    break;  // blue to magenta
                case 1:
                    r = high, g = low, b = falling;
                    break;  // magenta to red
                case 2:
                    r = high, g = rising, b = low;
                    break;  // red to yellow
                case 3:
                    r = falling, g = high, b = low;
                    break;  // yellow to green
                case 4:
                    r = low, g = high, b = rising;
                    break;  // green to cyan
                default:
                    r = low, g = falling, b = high;
                    break;  // cyan to blue
            }
            p[n++] = dac_colour(r, g, b);
        }
    }
    // The last 8 stay black.
    while (n < 256)
        p[n++] = dac_colour(0, 0, 0);
    return p;
}

constexpr palette the_default = make_default_palette();

}  // namespace

const palette& default_palette() {
    return the_default;
}

palette& active_palette() {
    static palette active = the_default;
    return active;
}

}  // namespace console
