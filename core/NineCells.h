#pragma once

#include <cmath>

namespace kestrane {

// The nine-cell grid on a picture of height h: cells of h / 3 to the nearest pixel.
inline int CellSize(int h) { return static_cast<int>(std::lround(h / 3.0)); }

// The cell (1..9, row by row from the top left) of a position; the middle column and row
// take both of their boundary lines.
inline int CellCode(int x, int y, int a)
{
    const auto third = [a](int v) { return v < a ? 0 : (v <= 2 * a ? 1 : 2); };
    return 3 * third(y) + third(x) + 1;
}

// A pixel inside cell `code` of a picture of height h: the middle of the cell.
inline void CellMiddle(int code, int h, int& x, int& y)
{
    const int a = CellSize(h);
    x = (code - 1) % 3 * a + a / 2;
    y = (code - 1) / 3 * a + a / 2;
}

}  // namespace kestrane
