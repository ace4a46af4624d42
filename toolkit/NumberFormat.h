#pragma once

#include <QString>

#include "core/Extended.h"

// The decimal separator of the user's number format (LC_NUMERIC / the system locale).
QString DecimalSeparator();

// Number to text: general format, up to 15 significant digits, the user's separator.
QString FloatToStr(kestrane::Extended value);

// Text to number. Accepts surrounding blanks, an optional sign, digits with at most one
// decimal separator and a non-empty fraction after it, and an optional exponent. The
// separator is the user's one or the comma: the entry fields always write a comma, and a
// fraction must be typeable under every number format. Anything else, and any value that
// is not a finite double, raises PlatformError "'<text>' is not a valid floating point value".
double StrToFloat(const QString& text);
