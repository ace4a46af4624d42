#pragma once

#include <limits>

namespace kestrane {

// The renderers iterate in the 80-bit x87 extended format. Pictures are bit-exact only
// with a 64-bit significand and round-to-nearest, so refuse to build anywhere else.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "the escape loops need the 80-bit extended format (64-bit significand)");
static_assert(std::numeric_limits<double>::digits == 53, "double must be IEEE 754 binary64");

}  // namespace kestrane
