#include "JpegWriter.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QImage>

#include <jpeglib.h>

#include "PlatformError.h"

namespace {

// libjpeg's default error handler calls exit(). Ours jumps back into Compress() instead, which
// is why Compress() holds nothing but plain C data: a longjmp skips destructors.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void JumpOnError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->pub.format_message(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Result of one compression. `data` is malloc'ed: either the caller's buffer, or a larger
// one libjpeg allocated when the caller's was too small; the caller frees both.
struct Compressed {
    unsigned char* data;
    unsigned long size;
};

// Compresses `height` rows of packed RGB triples into `*out`. Returns false with libjpeg's
// text in `message` on failure. `out->data` must come in as a malloc'ed buffer of
// `out->size` bytes; libjpeg writes into it and replaces it only if it runs out of room.
bool Compress(const unsigned char* rgb, int width, int height, int stride, Compressed* out,
              char* message)
{
    jpeg_compress_struct cinfo;
    ErrorManager err;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JumpOnError;
    err.message[0] = '\0';

    if (setjmp(err.jump) != 0) {
        jpeg_destroy_compress(&cinfo);
        std::memcpy(message, err.message, sizeof err.message);
        return false;
    }

    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out->data, &out->size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg only reads the row; its interface is not const-qualified.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<std::size_t>(cinfo.next_scanline) * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

QByteArray EncodeJpeg(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);

    // A first buffer about the size of the raw pixels: JPEG output at this quality is far
    // smaller, so libjpeg rarely needs to grow it.
    const unsigned long initial =
        static_cast<unsigned long>(rgb.width()) * static_cast<unsigned long>(rgb.height()) * 3 + 4096;
    unsigned char* const own = static_cast<unsigned char*>(std::malloc(initial));
    if (own == nullptr)
        throw std::bad_alloc();
    Compressed out{own, initial};
    char message[JMSG_LENGTH_MAX];

    const bool ok = Compress(rgb.constBits(), rgb.width(), rgb.height(),
                             static_cast<int>(rgb.bytesPerLine()), &out, message);
    if (!ok) {
        // On failure libjpeg has not handed a grown buffer back; ours is still ours.
        std::free(own);
        throw PlatformError(QString::fromLocal8Bit(message));
    }
    QByteArray bytes(reinterpret_cast<const char*>(out.data), static_cast<qsizetype>(out.size));
    if (out.data != own)
        std::free(out.data);
    std::free(own);
    return bytes;
}
