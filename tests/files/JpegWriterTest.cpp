/*
 * Checks EncodeJpeg from three sides: its bytes against a reference libjpeg encoding, its decoded
 * pixels against the source picture, and the format properties of its output. The first two tests
 * walk the same table of sizes and pixel formats, building each picture from a fixed seed, so a
 * rerun encodes identical input. The last test feeds images that must end in a PlatformError.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <QImage>

#include "files/JpegWriter.h"
#include "files/PlatformError.h"
#include "tests/support/JpegReference.h"

namespace {

// Four flat quadrants (so their centres survive compression) over a scatter of single
// noisy pixels near the edges (so the entropy coder has real work).
QImage Picture(int w, int h, QImage::Format format)
{
    QImage image(w, h, QImage::Format_ARGB32);
    const QRgb quadrant[4] = {qRgb(200, 30, 40), qRgb(20, 180, 60), qRgb(30, 50, 220), qRgb(250, 250, 250)};
    unsigned seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Since y < h and x < w, each doubled quotient is 0 or 1. At width 37, x = 18 gives 36
            // / 37 = 0 and x = 19 gives 38 / 37 = 1.
            QRgb p = quadrant[(y * 2 / h) * 2 + (x * 2 / w)];
            // Steps for every pixel, noisy or not; unsigned overflow wraps, so the sequence is
            // well defined.
            seed = seed * 1103515245u + 12345u;
            if (x == 0 || y == 0)
                p = qRgb((seed >> 8) & 255, (seed >> 16) & 255, (seed >> 24) & 255);
            image.setPixel(x, y, p);
        }
    return image.convertToFormat(format);
}

struct Case {
    const char* name;
    int width, height;
    QImage::Format format;
};

const Case kCases[] = {
    {"single pixel", 1, 1, QImage::Format_RGB32},
    {"odd sizes, not a multiple of the block", 37, 23, QImage::Format_ARGB32},
    {"wide 24-bit", 160, 64, QImage::Format_RGB888},
    {"tall 32-bit", 48, 130, QImage::Format_RGB32},
    {"16-bit source", 64, 64, QImage::Format_RGB16},
};

// Largest difference in a single channel, alpha ignored: (200, 30, 40) against (205, 28, 40) gives
// 5.
int Distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

TEST(JpegWriter, GivesTheSameBytesAsAPlainLibjpegEncodingEveryTime)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QImage image = Picture(c.width, c.height, c.format);
        const QByteArray first = EncodeJpeg(image);
        EXPECT_EQ(first, EncodeJpeg(image));
        EXPECT_EQ(first, jpegref::Encode(image));
    }
}

TEST(JpegWriter, DecodesToTheSameSizeAndColours)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QImage image = Picture(c.width, c.height, c.format);
        const jpegref::Decoded d = jpegref::Decode(EncodeJpeg(image));
        ASSERT_TRUE(d.valid);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        // Of the table's cases only the single pixel gets here; its width - 2 would be -1, outside
        // the picture.
        if (c.width < 16 || c.height < 16) {
            EXPECT_LE(Distance(d.At(0, 0), image.pixel(0, 0)), 12);
            continue;
        }
        // Quadrant centres, and a point one step away from each corner of the picture.
        for (const auto& [x, y] : {std::pair{c.width / 4, c.height / 4}, std::pair{3 * c.width / 4, c.height / 4},
                                   std::pair{c.width / 4, 3 * c.height / 4}, std::pair{3 * c.width / 4, 3 * c.height / 4},
                                   std::pair{c.width - 2, c.height - 2}}) {
            SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
            // The reference is the converted picture, so colour that RGB16 already lost is not
            // counted against the encoder.
            EXPECT_LE(Distance(d.At(x, y), image.pixel(x, y)), 6);
        }
    }
}

// Baseline, colour, and the quantisation that quality 90 gives libjpeg's standard tables:
// each entry scaled by 20% and rounded, never below 1.
TEST(JpegWriter, WritesBaselineColourAtQuality90)
{
    const jpegref::Decoded d = jpegref::Decode(EncodeJpeg(Picture(64, 64, QImage::Format_RGB32)));
    ASSERT_TRUE(d.valid);
    EXPECT_FALSE(d.progressive);
    EXPECT_EQ(d.components, 3);
    EXPECT_EQ(d.colorSpace, JCS_YCbCr);
    struct Entry {
        int index, luma, chroma;
    };
    // Natural (row-major) order: first entry, second, last; the standard values there are
    // luma 16, 11, 99 and chroma 17, 18, 99.
    for (const Entry e : {Entry{0, 3, 3}, Entry{1, 2, 4}, Entry{63, 20, 20}}) {
        SCOPED_TRACE(e.index);
        // 20% of 16, 11 and 99 is 3.2, 2.2 and 19.8, hence 3, 2 and 20.
        EXPECT_EQ(d.lumaQuant[e.index], e.luma);
        EXPECT_EQ(d.chromaQuant[e.index], e.chroma);
    }
}

TEST(JpegWriter, ReportsWhatLibjpegRejects)
{
    // 70000 is beyond the 65535 that JPEG's 16-bit size fields can hold; the other two are null
    // images.
    for (const QImage& image : {QImage(), QImage(0, 5, QImage::Format_RGB32), QImage(70000, 1, QImage::Format_RGB32)}) {
        SCOPED_TRACE(testing::Message() << image.width() << "x" << image.height());
        try {
            EncodeJpeg(image);
            ADD_FAILURE() << "no error";
        } catch (const PlatformError& e) {
            EXPECT_FALSE(e.Message().isEmpty());
        }
    }
}

} // namespace
