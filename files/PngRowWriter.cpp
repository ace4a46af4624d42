#include "files/PngRowWriter.h"

#include <csetjmp>
#include <cstring>
#include <exception>
#include <string>
#include <utility>

#include <QString>

#include <png.h>

#include "files/PlatformError.h"

struct PngRowWriter::State {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Sink sink;
    std::exception_ptr sinkFailure;
    std::string message;
    bool spent = false;
};

namespace {

PngRowWriter::State* PngStateOf(png_structp png)
{
    return static_cast<PngRowWriter::State*>(png_get_io_ptr(png));
}

// libpng's default error handler prints and then longjmps; ours keeps the message for the
// exception and jumps back into the member that called the library.
extern "C" void PngJumpOnError(png_structp png, png_const_charp message)
{
    auto* s = static_cast<PngRowWriter::State*>(png_get_error_ptr(png));
    s->message = message;
    png_longjmp(png, 1);
}

extern "C" void PngIgnoreWarning(png_structp, png_const_charp) {}

// The sink may throw; no exception may cross libpng's C frames, so it is kept and libpng is
// stopped through its error handler.
extern "C" void PngDeliver(png_structp png, png_bytep data, png_size_t size)
{
    PngRowWriter::State* s = PngStateOf(png);
    try {
        s->sink(data, size);
    } catch (...) {
        s->sinkFailure = std::current_exception();
        png_error(png, "write error");
    }
}

extern "C" void PngFlush(png_structp) {}

[[noreturn]] void PngFail(PngRowWriter::State* s)
{
    if (s->png)
        png_destroy_write_struct(&s->png, &s->info);
    s->spent = true;
    if (s->sinkFailure)
        std::rethrow_exception(s->sinkFailure);
    if (s->message.empty())
        s->message = "PNG writer used after its end";
    throw PlatformError(QString::fromStdString(s->message));
}

} // namespace

PngRowWriter::PngRowWriter(int width, int height, Sink sink) : s_(std::make_unique<State>())
{
    State* s = s_.get();
    s->sink = std::move(sink);
    s->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, s, PngJumpOnError, PngIgnoreWarning);
    if (!s->png)
        throw std::bad_alloc();
    if (setjmp(png_jmpbuf(s->png)) != 0)
        PngFail(s);
    s->info = png_create_info_struct(s->png);
    if (!s->info)
        png_error(s->png, "out of memory");
    png_set_write_fn(s->png, s, PngDeliver, PngFlush);
    png_set_IHDR(s->png, s->info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Level 1 and one filter: the pictures are bands of flat colour, which the Sub filter turns
    // into runs of zeros; zlib's fastest level still finds them, at several times the speed of
    // its default, and the encoder keeps pace with the renderers.
    png_set_compression_level(s->png, 1);
    png_set_filter(s->png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(s->png, s->info);
}

PngRowWriter::~PngRowWriter()
{
    if (s_->png)
        png_destroy_write_struct(&s_->png, &s_->info);
}

void PngRowWriter::WriteRows(const unsigned char* rgb, int rows, std::ptrdiff_t stride)
{
    State* s = s_.get();
    if (s->spent)
        PngFail(s);
    if (setjmp(png_jmpbuf(s->png)) != 0)
        PngFail(s);
    for (int i = 0; i < rows; ++i)
        png_write_row(s->png, rgb + i * stride);
}

void PngRowWriter::Finish()
{
    State* s = s_.get();
    if (s->spent)
        PngFail(s);
    if (setjmp(png_jmpbuf(s->png)) != 0)
        PngFail(s);
    png_write_end(s->png, nullptr);
    png_destroy_write_struct(&s->png, &s->info);
    s->spent = true;
}
