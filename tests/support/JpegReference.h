#pragma once

// Test-side libjpeg helpers, written apart from the program's encoder so that a fault in one
// shows up as a difference against the other.

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QByteArray>
#include <QImage>

#include <jpeglib.h>

namespace jpegref {

// The picture as packed RGB triples, read pixel by pixel (alpha ignored).
inline std::vector<unsigned char> RgbTriples(const QImage& image)
{
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<std::size_t>(image.width()) * image.height() * 3);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            rgb.push_back(static_cast<unsigned char>(qRed(p)));
            rgb.push_back(static_cast<unsigned char>(qGreen(p)));
            rgb.push_back(static_cast<unsigned char>(qBlue(p)));
        }
    return rgb;
}

// Baseline JPEG at quality 90 with every other setting at libjpeg's default.
inline QByteArray Encode(const QImage& image)
{
    std::vector<unsigned char> rgb = RgbTriples(image);
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(image.width());
    c.image_height = static_cast<JDIMENSION>(image.height());
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    for (int y = 0; y < image.height(); ++y) {
        JSAMPROW row = rgb.data() + static_cast<std::size_t>(y) * image.width() * 3;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    QByteArray out(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return out;
}

// What a decoder finds in a JPEG file. `valid` is false when libjpeg rejects the data.
struct Header {
    bool valid = false;
    int width = 0;
    int height = 0;
    int components = 0;
    bool progressive = false;
    J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
    int lumaQuant[DCTSIZE2] = {};
    int chromaQuant[DCTSIZE2] = {};
};

struct Decoded : Header {
    QImage image; // RGB888, empty unless valid
    QRgb At(int x, int y) const { return image.pixel(x, y); }
};

namespace detail {

struct Err {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

inline void Jump(j_common_ptr c)
{
    std::longjmp(reinterpret_cast<Err*>(c->err)->jump, 1);
}

// Reads the header and, when `pixels` is given, the RGB rows into it (`stride` bytes a row).
// Only plain C data lives here, since a libjpeg error longjmps out of the middle.
inline bool Read(const unsigned char* data, unsigned long size, Header* h, unsigned char* pixels,
                 std::size_t stride)
{
    jpeg_decompress_struct c;
    Err err;
    c.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = Jump;
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_decompress(&c);
        return false;
    }
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, data, size);
    if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&c);
        return false;
    }
    h->width = static_cast<int>(c.image_width);
    h->height = static_cast<int>(c.image_height);
    h->components = c.num_components;
    h->progressive = c.progressive_mode;
    h->colorSpace = c.jpeg_color_space;
    for (int i = 0; i < DCTSIZE2; ++i) {
        h->lumaQuant[i] = c.quant_tbl_ptrs[0] ? c.quant_tbl_ptrs[0]->quantval[i] : -1;
        h->chromaQuant[i] = c.quant_tbl_ptrs[1] ? c.quant_tbl_ptrs[1]->quantval[i] : -1;
    }
    if (pixels != nullptr) {
        c.out_color_space = JCS_RGB;
        jpeg_start_decompress(&c);
        while (c.output_scanline < c.output_height) {
            JSAMPROW row = pixels + c.output_scanline * stride;
            jpeg_read_scanlines(&c, &row, 1);
        }
        jpeg_finish_decompress(&c);
    }
    jpeg_destroy_decompress(&c);
    return true;
}

} // namespace detail

inline Decoded Decode(const QByteArray& data)
{
    Decoded d;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const auto size = static_cast<unsigned long>(data.size());
    if (!detail::Read(bytes, size, &d, nullptr, 0))
        return Decoded{};
    QImage image(d.width, d.height, QImage::Format_RGB888);
    if (image.isNull() || !detail::Read(bytes, size, &d, image.bits(), static_cast<std::size_t>(image.bytesPerLine())))
        return Decoded{};
    d.image = image;
    d.valid = true;
    return d;
}

} // namespace jpegref
