#pragma once

#include <QByteArray>

class QImage;

// Encodes a picture as a baseline JPEG file image: 24-bit RGB input, libjpeg's default
// settings at quality 90, rows from the top down. The same picture always gives the same
// bytes. Throws PlatformError with libjpeg's message when the library reports an error
// (an empty picture, for one); nothing is written anywhere.
QByteArray EncodeJpeg(const QImage& image);
