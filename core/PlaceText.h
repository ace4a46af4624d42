#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Place.h"

namespace kestrane {

// A place with the colours it was seen in: what Ctrl+C copies as one line of text, Ctrl+V
// goes to, and the poster renderer draws.
struct PlaceRecord {
    Place place;
    std::int32_t ColorCount = 32;  // 32, 64, 128, 512 or 1024
    int ColorOrder = 0;            // 0..3, the index of «Очередность цветов»
};

// Version 1 of the text, one line:
//
//   kestrane:1 m=-2.25,0.75,-1.5001,1.5 j=-1.6,1.6,-1.5,1.5 c=0,0 z=0,0,1 n=32 o=1
//
// m and j: the Mandelbrot and Julia windows (real minimum, real maximum, imaginary minimum,
// imaginary maximum); c: C; all six as the program stores them, so the imaginary parts are the
// negatives of what the window shows. z: the Mandelbrot and Julia zoom cells and whether a
// render applies them (0 or 1). n: the colour count; o: the colour order, 1 to 4 as the items
// of «Очередность цветов» are listed.
//
// Every number is written in the shortest decimal form that reads back as the same double, so
// the text brings back every value bit for bit, negative zeros included, in any locale.
std::string PlaceToText(const PlaceRecord& record);

// Why a text is not a place the program can show.
enum class PlaceTextError {
    None,
    TooLong,         // longer than kMaxPlaceText characters
    NotAPlace,       // does not start with "kestrane:"
    NewerVersion,    // a version other than 1
    UnknownField,    // a field this version does not have, or one that is not key=value
    RepeatedField,   // a field given twice
    MissingField,    // a field left out
    BadNumber,       // not a decimal number, or the wrong count of numbers in a field
    NotFinite,       // infinite, not a number, or beyond the range of a double
    WindowInverted,  // a window whose minimum lies above its maximum
    BadCell,         // a zoom cell outside 0..9, or an ApplyZoom other than 0 or 1
    BadColourCount,  // not one of the counts «Кол. цветов» offers
    BadColourOrder,  // not 1..4
};

inline constexpr std::size_t kMaxPlaceText = 1024;

struct PlaceReading {
    PlaceRecord record;                          // valid only when error is None
    PlaceTextError error = PlaceTextError::None;
    std::string field;                           // the field at fault, when there is one
};

// Leading and trailing blanks and line ends are ignored; fields may come in any order.
PlaceReading ReadPlaceText(std::string_view text);

bool IsOfferedColourCount(std::int32_t count);

}  // namespace kestrane
