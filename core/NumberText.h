#pragma once

#include <string>

#include "core/Extended.h"

namespace kestrane {

// General number format with up to 15 significant digits, with `separator` as the decimal
// separator. Zero is always written "0", never "-0".
std::string FormatGeneral(Extended value, const std::string& separator);

}  // namespace kestrane
