#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

// Pictures within every size limit that cost a reader far more than their size says.

// A progressive JPEG of 4000 x 4000 grey pixels whose last scan comes `repeats` times more
// before its end: small on disk, within every size limit, and each repeat is one more pass of
// Qt's reader over all 250 000 blocks.
inline QByteArray RepeatedScans(int repeats)
{
    QImage image(4000, 4000, QImage::Format_Grayscale8);
    image.fill(128);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(image))
        return {};
    // Markers: FF xx and a two-byte length, but a scan's data runs on to the next marker that
    // is neither a stuffed FF 00 nor a restart.
    qsizetype lastScan = -1;
    qsizetype end = -1;
    for (qsizetype i = 2; i + 1 < jpeg.size();) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (marker == 0xD9) {
            end = i;
            break;
        }
        if (i + 3 >= jpeg.size())
            break;
        qsizetype next = i + 2 + ((static_cast<unsigned char>(jpeg[i + 2]) << 8) | static_cast<unsigned char>(jpeg[i + 3]));
        if (marker == 0xDA) {
            lastScan = i;
            while (next + 1 < jpeg.size() &&
                   !(static_cast<unsigned char>(jpeg[next]) == 0xFF && jpeg[next + 1] != 0 &&
                     (static_cast<unsigned char>(jpeg[next + 1]) < 0xD0 || static_cast<unsigned char>(jpeg[next + 1]) > 0xD7)))
                ++next;
        }
        i = next;
    }
    if (lastScan < 0 || end < 0)
        return {};
    return jpeg.left(end) + jpeg.mid(lastScan, end - lastScan).repeated(repeats) + jpeg.mid(end);
}

