/*
 * Turns the command line of the poster renderer into a RenderOptions record or a one-line error.
 * ReadRenderOptions() first scans the arguments and only stores the text of each valued option,
 * then interprets those texts in a fixed order, so the order in which the user typed them does not
 * matter. The output name and the rules that tie several options together come last. The first
 * problem found ends the reading, and the small helpers above it parse single values or word the
 * messages.
 */
#include "render/RenderOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <set>
#include <string_view>

namespace kestrane {

namespace {

std::string Lower(std::string_view s)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which bytes above 127 become where char is signed.
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool EndsWith(std::string_view s, std::string_view end)
{
    // The length test must come first: with a shorter s the subtraction would wrap round and
    // substr() would throw.
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// A whole decimal number, digits only.
std::optional<long long> Whole(std::string_view s)
{
    // Twelve digits fit a long long with room to spare, so from_chars cannot overflow below and
    // its result needs no check. The empty test is needed because all_of is true for no
    // characters. Signs and spaces are refused.
    if (s.empty() || s.size() > 12 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    long long v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

bool ReadSize(std::string_view text, int& width, int& height)
{
    // Splits at the first x: "800x600" gives 800 and 600, while "1024" has no x and serves for
    // both sides. "800x" and "1x2x3" fail because Whole() refuses an empty text and a second x.
    const std::size_t x = text.find_first_of("xX");
    const auto w = Whole(x == std::string_view::npos ? text : text.substr(0, x));
    const auto h = x == std::string_view::npos ? w : Whole(text.substr(x + 1));
    // The range is checked before the narrowing to int, and width and height keep their old values
    // on failure.
    if (!w || !h || *w < 1 || *h < 1 || *w > kMaxPosterSide || *h > kMaxPosterSide)
        return false;
    width = static_cast<int>(*w);
    height = static_cast<int>(*h);
    return true;
}

std::string Describe(const PlaceReading& r)
{
    std::string why;
    // Each phrase completes the caller's "the place text is not a place: ". The switch has no
    // default, so a compiler can warn when a new PlaceTextError lacks its phrase.
    switch (r.error) {
    case PlaceTextError::None: break;
    case PlaceTextError::TooLong: why = "it is longer than " + std::to_string(kMaxPlaceText) + " characters"; break;
    case PlaceTextError::NotAPlace: why = "it does not start with \"kestrane:\""; break;
    case PlaceTextError::NewerVersion: why = "it is of a version this program does not know"; break;
    case PlaceTextError::UnknownField: why = "unknown field"; break;
    case PlaceTextError::RepeatedField: why = "field given twice"; break;
    case PlaceTextError::MissingField: why = "field missing"; break;
    case PlaceTextError::BadNumber: why = "not the right numbers"; break;
    case PlaceTextError::NotFinite: why = "a number beyond the range of a double"; break;
    case PlaceTextError::WindowInverted: why = "a window whose minimum lies above its maximum"; break;
    case PlaceTextError::BadCell: why = "a zoom cell outside 0 to 9 or an apply flag other than 0 or 1"; break;
    case PlaceTextError::BadColourCount: why = "not one of the colour counts 32, 64, 128, 512, 1024"; break;
    case PlaceTextError::BadColourOrder: why = "not a colour order from 1 to 4"; break;
    }
    if (!r.field.empty())
        why += " in '" + r.field + "'";
    return why;
}

}  // namespace

OptionsReading ReadRenderOptions(const std::vector<std::string>& args)
{
    OptionsReading result;
    RenderOptions& o = result.options;
    // Returns a copy of the result with the options as far as they were read, so they are not a
    // complete set when an error is given.
    const auto fail = [&result](std::string error) {
        result.error = std::move(error);
        return result;
    };

    std::vector<std::string> outputs;
    std::set<std::string> seen;
    std::optional<std::string> place, picture, size, colours, order;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // After "--" every argument is an output name, which lets a file name begin with a dash. A
        // lone "-" and an empty argument also count as outputs, and the suffix test further down
        // turns them away.
        if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
            outputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        // Help ends the scan at once, so later arguments go unchecked, but a mistake standing
        // before it is reported instead.
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            return result;
        }
        if (arg == "--quiet" || arg == "-q") {
            o.quiet = true;
            continue;
        }
        // Without '=' eq is npos and substr() takes the whole argument; "--order=2" gives the name
        // "--order" and, below, the value "2".
        const std::size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        std::optional<std::string>* slot = name == "--place"     ? &place
                                           : name == "--picture" ? &picture
                                           : name == "--size"    ? &size
                                           : name == "--colours" ? &colours
                                           : name == "--order"   ? &order
                                                                 : nullptr;
        if (!slot)
            return fail("unknown option '" + name + "' (see --help)");
        // Keyed by the name alone, so "--size=800" followed by "--size 600" counts as a repeat.
        if (!seen.insert(name).second)
            return fail("option '" + name + "' is given twice");
        if (eq != std::string::npos) {
            *slot = arg.substr(eq + 1);
        } else {
            // The next argument is taken as the value whatever it looks like, so in "--size
            // --help" the text "--help" becomes the size and is refused later.
            if (i + 1 >= args.size())
                return fail("option '" + name + "' needs a value");
            *slot = args[++i];
        }
    }

    // Must run before the colour options: it replaces the whole record, and they then overwrite
    // single fields of it. A place with 64 colours and --colours 512 ends up with 512.
    if (place) {
        const PlaceReading r = ReadPlaceText(*place);
        if (r.error != PlaceTextError::None)
            return fail("the place text is not a place: " + Describe(r));
        o.place = r.record;
    }
    if (picture) {
        const std::string p = Lower(*picture);
        if (p == "mandelbrot")
            o.picture = PosterPicture::Mandelbrot;
        else if (p == "julia")
            o.picture = PosterPicture::Julia;
        else
            return fail("picture '" + *picture + "' is neither mandelbrot nor julia");
    }
    if (size && !ReadSize(*size, o.width, o.height))
        return fail("size '" + *size + "' is not N or WxH with sides from 1 to " +
                    std::to_string(kMaxPosterSide));
    if (colours) {
        const auto n = Whole(*colours);
        if (!n || !IsOfferedColourCount(static_cast<std::int32_t>(*n)))
            return fail("colours '" + *colours + "' is not one of 32, 64, 128, 512, 1024");
        o.place.ColorCount = static_cast<std::int32_t>(*n);
    }
    if (order) {
        const auto n = Whole(*order);
        if (!n || *n < 1 || *n > 4)
            return fail("order '" + *order + "' is not 1, 2, 3 or 4");
        // Users count the orders from 1 to 4, the record from 0 to 3.
        o.place.ColorOrder = static_cast<int>(*n) - 1;
    }

    if (outputs.empty())
        return fail("no output file given (see --help)");
    if (outputs.size() > 1)
        return fail("more than one output file: '" + outputs[0] + "', '" + outputs[1] + "'");
    o.output = outputs[0];
    // Only the suffix test uses the lowered copy, so "Photo.JPG" is a JPEG and keeps its spelling
    // on disk.
    const std::string lower = Lower(o.output);
    if (EndsWith(lower, ".png"))
        o.format = PosterFormat::Png;
    else if (EndsWith(lower, ".jpg") || EndsWith(lower, ".jpeg"))
        o.format = PosterFormat::Jpeg;
    else
        return fail("output '" + o.output + "' does not end in .png, .jpg or .jpeg");

    // These two checks need the picture, the size and the format together, so they wait until all
    // are settled.
    if (o.picture == PosterPicture::Julia && o.width != o.height)
        return fail("a Julia picture is square, size '" + *size + "' is not");
    if (o.format == PosterFormat::Jpeg && std::max(o.width, o.height) > kMaxJpegSide)
        return fail("a JPEG picture has sides of at most " + std::to_string(kMaxJpegSide) +
                    " pixels; use .png for larger ones");
    return result;
}

std::string RenderUsage()
{
    // The limits, defaults and colour counts are written out here by hand, so a change to the
    // constants or the accepted values has to be repeated in this text.
    return "Usage: kestrane-render [OPTION]... OUTPUT\n"
           "Draws Kestrane's Mandelbrot or Julia picture at any size into OUTPUT, a .png\n"
           "(lossless) or .jpg/.jpeg (quality 90, as the window saves) file. No display is needed.\n"
           "\n"
           "  --place TEXT        the place the window copies with Ctrl+C (kestrane:1 ...);\n"
           "                      without it the default views and C = 0\n"
           "  --picture NAME      mandelbrot (the default) or julia\n"
           "  --size N | WxH      N x N pixels (default 1024); W x H for the Mandelbrot picture;\n"
           "                      sides from 1 to 65536 (65500 for JPEG)\n"
           "  --colours N         32, 64, 128, 512 or 1024, as «Кол. цветов»; default the place's\n"
           "  --order N           1 to 4, as «Очередность цветов»; default the place's\n"
           "  -q, --quiet         no progress bar\n"
           "  -h, --help          this text\n"
           "\n"
           "The file appears under OUTPUT only when complete. Exit status: 0 done, 2 an error\n"
           "(one line on stderr), 130 interrupted.\n";
}

}  // namespace kestrane
