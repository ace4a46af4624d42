#include "core/NumberText.h"

#include <cstdio>

namespace kestrane {

std::string FormatGeneral(Extended value, const std::string& separator)
{
    if (value == 0)
        value = 0;  // drops the sign of a negative zero
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15Lg", value);
    std::string text(buf);
    const auto dot = text.find('.');
    if (dot != std::string::npos)
        text.replace(dot, 1, separator);
    return text;
}

}  // namespace kestrane
