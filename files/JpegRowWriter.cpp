#include "files/JpegRowWriter.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include <QString>

#include <jpeglib.h>

#include "files/PlatformError.h"

namespace {

// Output goes to the sink in pieces of this size.
constexpr std::size_t kJpegBufferSize = 64 * 1024;

} // namespace

// libjpeg's default error handler calls exit(). Ours jumps back into the member that called
// the library, which holds nothing but plain data across the call: a longjmp skips destructors.
struct JpegRowWriter::State {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errorManager;
    jpeg_destination_mgr destination;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    Sink sink;
    std::vector<unsigned char> buffer;
    std::exception_ptr sinkFailure;
    bool created = false;
    bool spent = false;
};

namespace {

JpegRowWriter::State* JpegStateOf(j_common_ptr cinfo)
{
    return static_cast<JpegRowWriter::State*>(cinfo->client_data);
}

extern "C" void JpegJumpOnError(j_common_ptr cinfo)
{
    JpegRowWriter::State* s = JpegStateOf(cinfo);
    cinfo->err->format_message(cinfo, s->message);
    std::longjmp(s->jump, 1);
}

extern "C" void JpegStartDestination(j_compress_ptr cinfo)
{
    JpegRowWriter::State* s = JpegStateOf(reinterpret_cast<j_common_ptr>(cinfo));
    cinfo->dest->next_output_byte = s->buffer.data();
    cinfo->dest->free_in_buffer = s->buffer.size();
}

// The sink may throw; no exception may cross libjpeg's C frames, so it is kept and the
// callback jumps back as the error handler does.
bool JpegDeliver(JpegRowWriter::State* s, std::size_t size)
{
    try {
        s->sink(s->buffer.data(), size);
        return true;
    } catch (...) {
        s->sinkFailure = std::current_exception();
        return false;
    }
}

extern "C" boolean JpegEmptyDestination(j_compress_ptr cinfo)
{
    JpegRowWriter::State* s = JpegStateOf(reinterpret_cast<j_common_ptr>(cinfo));
    if (!JpegDeliver(s, s->buffer.size())) {
        std::longjmp(s->jump, 1);
    }
    cinfo->dest->next_output_byte = s->buffer.data();
    cinfo->dest->free_in_buffer = s->buffer.size();
    return TRUE;
}

extern "C" void JpegTermDestination(j_compress_ptr cinfo)
{
    JpegRowWriter::State* s = JpegStateOf(reinterpret_cast<j_common_ptr>(cinfo));
    const std::size_t used = s->buffer.size() - cinfo->dest->free_in_buffer;
    if (used > 0 && !JpegDeliver(s, used)) {
        std::longjmp(s->jump, 1);
    }
}

// After a longjmp: the compression object is released and the failure raised.
[[noreturn]] void JpegFail(JpegRowWriter::State* s)
{
    if (s->created)
        jpeg_destroy_compress(&s->cinfo);
    s->created = false;
    s->spent = true;
    if (s->sinkFailure)
        std::rethrow_exception(s->sinkFailure);
    if (s->message[0] == '\0')
        std::strcpy(s->message, "JPEG writer used after its end");
    throw PlatformError(QString::fromLocal8Bit(s->message));
}

} // namespace

JpegRowWriter::JpegRowWriter(int width, int height, Sink sink) : s_(std::make_unique<State>())
{
    State* s = s_.get();
    std::memset(&s->cinfo, 0, sizeof s->cinfo);
    s->cinfo.err = jpeg_std_error(&s->errorManager);
    s->errorManager.error_exit = JpegJumpOnError;
    s->message[0] = '\0';
    s->sink = std::move(sink);
    s->buffer.resize(kJpegBufferSize);

    if (setjmp(s->jump) != 0)
        JpegFail(s);
    jpeg_create_compress(&s->cinfo);
    s->created = true;
    s->cinfo.client_data = s;
    s->destination.init_destination = JpegStartDestination;
    s->destination.empty_output_buffer = JpegEmptyDestination;
    s->destination.term_destination = JpegTermDestination;
    s->cinfo.dest = &s->destination;
    s->cinfo.image_width = static_cast<JDIMENSION>(width);
    s->cinfo.image_height = static_cast<JDIMENSION>(height);
    s->cinfo.input_components = 3;
    s->cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&s->cinfo);
    jpeg_set_quality(&s->cinfo, 90, TRUE);
    jpeg_start_compress(&s->cinfo, TRUE);
}

JpegRowWriter::~JpegRowWriter()
{
    if (s_->created)
        jpeg_destroy_compress(&s_->cinfo);
}

void JpegRowWriter::WriteRows(const unsigned char* rgb, int rows, std::ptrdiff_t stride)
{
    State* s = s_.get();
    if (s->spent)
        JpegFail(s);
    if (setjmp(s->jump) != 0)
        JpegFail(s);
    for (int i = 0; i < rows; ++i) {
        // libjpeg only reads the row; its interface is not const-qualified.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + i * stride);
        jpeg_write_scanlines(&s->cinfo, &row, 1);
    }
}

void JpegRowWriter::Finish()
{
    State* s = s_.get();
    if (s->spent)
        JpegFail(s);
    if (setjmp(s->jump) != 0)
        JpegFail(s);
    jpeg_finish_compress(&s->cinfo);
    jpeg_destroy_compress(&s->cinfo);
    s->created = false;
    s->spent = true;
}
