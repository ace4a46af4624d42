#pragma once

#include <cstdint>

namespace kestrane {

// 24-bit colour as the picture surfaces take it: red in the low byte, blue in the high byte.
using Color = std::uint32_t;

inline constexpr Color kBlack = 0x000000;
inline constexpr Color kWhite = 0xFFFFFF;
inline constexpr Color kBlue = 0xFF0000;
inline constexpr Color kSilver = 0xC0C0C0;

constexpr Color PackColor(int r, int g, int b)
{
    return static_cast<Color>((r & 0xFF) + 256 * (g & 0xFF) + 65536 * (b & 0xFF));
}
constexpr int RedOf(Color c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(Color c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(Color c) { return static_cast<int>((c >> 16) & 0xFF); }

// The number of colours picks the step between counts on the 1791-position ramp.
int PaletteStep(int colorCount);

// Colour of an escape count (1 .. colorCount - 1) in colour order 0..3.
Color PaletteColor(int count, int colorCount, int order);

}  // namespace kestrane
