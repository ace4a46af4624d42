/*
 * Turns a place with its colours into one line of text and reads such a line back. Reading checks
 * the length, the prefix, the version and the set of fields before it parses a value, and the
 * first check that fails ends it with an error and, where there is one, the key at fault. The
 * words and field values are views into the caller's text, which must stay alive during the call.
 * Writer and reader have to change together, since the reader requires each field the writer puts
 * out.
 */
#include "core/PlaceText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <vector>

namespace kestrane {

namespace {

constexpr std::string_view kPrefix = "kestrane:";
// Adding a key here makes it required as well as known: texts written without it then fail with
// MissingField.
constexpr std::array<std::string_view, 6> kFields = {"m", "j", "c", "z", "n", "o"};

void AppendNumber(std::string& out, double v)
{
    // Shortest round-trip form; to_chars ignores the C locale, unlike printf.
    char buf[64];
    // The longest result, such as -1.7976931348623157e+308, takes 24 characters, so the buffer
    // cannot run out and r.ec needs no test.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void AppendWindow(std::string& out, const char* key, const ViewWindow& w)
{
    out += ' ';
    out += key;
    out += '=';
    AppendNumber(out, w.ReMin);
    out += ',';
    AppendNumber(out, w.ReMax);
    out += ',';
    AppendNumber(out, w.ImMin);
    out += ',';
    AppendNumber(out, w.ImMax);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::vector<std::string_view> Split(std::string_view s, char sep)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Letting i reach s.size() closes the last part. Empty parts are kept: "1,,2" gives three and
    // an empty s gives one, so a stray comma shows up as a wrong count or an empty number.
    for (std::size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == sep) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

// Numbers of one field: exactly `count` decimal numbers separated by commas.
PlaceTextError ReadNumbers(std::string_view value, std::size_t count, double* out)
{
    const auto parts = Split(value, ',');
    if (parts.size() != count)
        return PlaceTextError::BadNumber;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view p = parts[i];
        if (p.empty())
            return PlaceTextError::BadNumber;
        double v = 0;
        const auto r = std::from_chars(p.data(), p.data() + p.size(), v, std::chars_format::general);
        if (r.ec == std::errc::result_out_of_range)
            return PlaceTextError::NotFinite;
        // Parsing stops at the first character that does not fit, so "1.5x" yields 1.5 without an
        // error; only the end pointer reveals the leftover x.
        if (r.ec != std::errc() || r.ptr != p.data() + p.size())
            return PlaceTextError::BadNumber;
        // The general format also accepts "inf" and "nan", which parse without an error.
        if (!std::isfinite(v))
            return PlaceTextError::NotFinite;
        out[i] = v;
    }
    return PlaceTextError::None;
}

// Whole numbers only: "1.0" stops at the point and is refused. Ranges are left to the caller, but
// a value too large for long long is already BadNumber here.
PlaceTextError ReadIntegers(std::string_view value, std::size_t count, long long* out)
{
    const auto parts = Split(value, ',');
    if (parts.size() != count)
        return PlaceTextError::BadNumber;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view p = parts[i];
        const auto r = std::from_chars(p.data(), p.data() + p.size(), out[i]);
        if (p.empty() || r.ec != std::errc() || r.ptr != p.data() + p.size())
            return PlaceTextError::BadNumber;
    }
    return PlaceTextError::None;
}

PlaceTextError ReadWindow(std::string_view value, ViewWindow& w)
{
    double v[4];
    if (const PlaceTextError e = ReadNumbers(value, 4, v); e != PlaceTextError::None)
        return e;
    // Equal bounds pass. The window is assigned only after this test, so a failure leaves w as it
    // was.
    if (v[0] > v[1] || v[2] > v[3])
        return PlaceTextError::WindowInverted;
    w = {v[0], v[1], v[2], v[3]};
    return PlaceTextError::None;
}

}  // namespace

bool IsOfferedColourCount(std::int32_t count)
{
    return count == 32 || count == 64 || count == 128 || count == 512 || count == 1024;
}

std::string PlaceToText(const PlaceRecord& r)
{
    const Place& p = r.place;
    std::string out(kPrefix);
    out += '1';
    AppendWindow(out, "m", p.Man);
    AppendWindow(out, "j", p.Jul);
    out += " c=";
    AppendNumber(out, p.CRe);
    out += ',';
    AppendNumber(out, p.CIm);
    // to_string takes the 8-bit cells as int, so cell 5 is written as the digit 5 and not as the
    // character with code 5.
    out += " z=" + std::to_string(p.ManZoomCell) + ',' + std::to_string(p.JulZoomCell) + ','
           + (p.ApplyZoom ? '1' : '0');
    out += " n=" + std::to_string(r.ColorCount);
    // The order counts from 0 in the record and from 1 in the text; ReadPlaceText subtracts the
    // one again.
    out += " o=" + std::to_string(r.ColorOrder + 1);
    return out;
}

PlaceReading ReadPlaceText(std::string_view text)
{
    PlaceReading result;
    const auto fail = [&result](PlaceTextError e, std::string_view field = {}) {
        result.error = e;
        result.field = std::string(field);
        return result;
    };
    // Tested before the trimming, so surrounding blanks count towards the limit.
    if (text.size() > kMaxPlaceText)
        return fail(PlaceTextError::TooLong);
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    if (text.substr(0, kPrefix.size()) != kPrefix)
        return fail(PlaceTextError::NotAPlace);
    text.remove_prefix(kPrefix.size());

    // The version, then the fields, separated by blanks.
    std::vector<std::string_view> words;
    for (std::size_t i = 0; i < text.size();) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !IsBlank(text[end]))
            ++end;
        words.push_back(text.substr(i, end - i));
        i = end;
    }
    // The first word must be exactly "1": "10" is refused, and so is a prefix with nothing after
    // it.
    if (words.empty() || words[0] != "1")
        return fail(PlaceTextError::NewerVersion);

    std::map<std::string_view, std::string_view> fields;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::size_t eq = words[i].find('=');
        // A word without an equals sign is reported whole as the field at fault.
        const std::string_view key = eq == std::string_view::npos ? words[i] : words[i].substr(0, eq);
        bool known = false;
        for (const std::string_view k : kFields)
            known = known || k == key;
        if (eq == std::string_view::npos || !known)
            return fail(PlaceTextError::UnknownField, key);
        // emplace keeps the first value and returns false for a key already there, which is how a
        // repeat is noticed.
        if (!fields.emplace(key, words[i].substr(eq + 1)).second)
            return fail(PlaceTextError::RepeatedField, key);
    }
    // Once this loop has passed, the fields[...] lookups below find their keys and never insert an
    // empty value.
    for (const std::string_view k : kFields)
        if (!fields.count(k))
            return fail(PlaceTextError::MissingField, k);

    PlaceRecord& r = result.record;
    if (const PlaceTextError e = ReadWindow(fields["m"], r.place.Man); e != PlaceTextError::None)
        return fail(e, "m");
    if (const PlaceTextError e = ReadWindow(fields["j"], r.place.Jul); e != PlaceTextError::None)
        return fail(e, "j");
    double c[2];
    if (const PlaceTextError e = ReadNumbers(fields["c"], 2, c); e != PlaceTextError::None)
        return fail(e, "c");
    r.place.CRe = c[0];
    r.place.CIm = c[1];
    long long z[3];
    if (const PlaceTextError e = ReadIntegers(fields["z"], 3, z); e != PlaceTextError::None)
        return fail(e, "z");
    // The range is tested while the values are still long long; after the cast to 8 bits, 256
    // would pass as cell 0.
    if (z[0] < 0 || z[0] > 9 || z[1] < 0 || z[1] > 9 || z[2] < 0 || z[2] > 1)
        return fail(PlaceTextError::BadCell, "z");
    r.place.ManZoomCell = static_cast<std::uint8_t>(z[0]);
    r.place.JulZoomCell = static_cast<std::uint8_t>(z[1]);
    r.place.ApplyZoom = z[2] == 1;
    long long n = 0, o = 0;
    // The cast may drop high bits: 4294967328 becomes 32 and looks like an offered count, and the
    // comparison of n with its own cast then refuses it.
    if (ReadIntegers(fields["n"], 1, &n) != PlaceTextError::None || !IsOfferedColourCount(static_cast<std::int32_t>(n))
        || n != static_cast<std::int32_t>(n))
        return fail(PlaceTextError::BadColourCount, "n");
    if (ReadIntegers(fields["o"], 1, &o) != PlaceTextError::None || o < 1 || o > 4)
        return fail(PlaceTextError::BadColourOrder, "o");
    r.ColorCount = static_cast<std::int32_t>(n);
    r.ColorOrder = static_cast<int>(o - 1);
    return result;
}

}  // namespace kestrane
