#pragma once

#include <cstddef>
#include <functional>
#include <memory>

// A baseline JPEG written row by row as the window's save writes it: 24-bit RGB input,
// libjpeg's default settings at quality 90, rows from the top down. The bytes go to `sink` as
// libjpeg produces them, so a picture of any height needs only a few rows of memory, and the
// file is byte for byte the one a whole picture encoded at once gives.
//
// Throws PlatformError with libjpeg's message when the library reports an error (an empty
// picture, a side beyond kMaxJpegSide); an exception from the sink is passed on as it is.
// After either the writer is spent: further calls throw again.
class JpegRowWriter {
public:
    using Sink = std::function<void(const unsigned char* data, std::size_t size)>;

    JpegRowWriter(int width, int height, Sink sink);
    ~JpegRowWriter();
    JpegRowWriter(const JpegRowWriter&) = delete;
    JpegRowWriter& operator=(const JpegRowWriter&) = delete;

    // `rows` rows of packed RGB triples, `stride` bytes apart, following the rows written so far.
    void WriteRows(const unsigned char* rgb, int rows, std::ptrdiff_t stride);
    // After the last row: the end of the file reaches the sink.
    void Finish();

    // The library's objects; the library's C callbacks reach it.
    struct State;

private:
    std::unique_ptr<State> s_;
};

// libjpeg's limit on either side of a picture.
inline constexpr int kMaxJpegSide = 65500;
