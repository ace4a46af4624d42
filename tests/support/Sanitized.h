#pragma once

// Whether the tests were built with the sanitizers, which run several times slower and reserve
// far more address space than they use: rows that bound time or memory skip there.
inline constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif
