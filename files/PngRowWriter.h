#pragma once

#include <cstddef>
#include <functional>
#include <memory>

// A PNG file written row by row: 8-bit RGB, not interlaced, no metadata. The bytes go to
// `sink` as libpng produces them, so a picture of any height needs only a few rows of memory.
// The pixels read back are exactly the rows given.
//
// Throws PlatformError with libpng's message when the library reports an error (an empty
// picture, a side beyond libpng's limit of a million); an exception from the sink is passed on as it is.
// After either the writer is spent: further calls throw again.
class PngRowWriter {
public:
    using Sink = std::function<void(const unsigned char* data, std::size_t size)>;

    PngRowWriter(int width, int height, Sink sink);
    ~PngRowWriter();
    PngRowWriter(const PngRowWriter&) = delete;
    PngRowWriter& operator=(const PngRowWriter&) = delete;

    // `rows` rows of packed RGB triples, `stride` bytes apart, following the rows written so far.
    void WriteRows(const unsigned char* rgb, int rows, std::ptrdiff_t stride);
    // After the last row: the end of the file reaches the sink.
    void Finish();

    // The library's objects; the library's C callbacks reach it.
    struct State;

private:
    std::unique_ptr<State> s_;
};
