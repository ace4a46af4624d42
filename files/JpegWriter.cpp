#include "files/JpegWriter.h"

#include <QImage>

#include "files/JpegRowWriter.h"

QByteArray EncodeJpeg(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    // JPEG output at this quality is far smaller than the raw pixels; a first guess of a
    // quarter of them spares most of the growing.
    bytes.reserve(static_cast<qsizetype>(rgb.width()) * rgb.height() * 3 / 4 + 4096);
    JpegRowWriter writer(rgb.width(), rgb.height(), [&bytes](const unsigned char* data, std::size_t size) {
        bytes.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    });
    writer.WriteRows(rgb.constBits(), rgb.height(), rgb.bytesPerLine());
    writer.Finish();
    return bytes;
}
