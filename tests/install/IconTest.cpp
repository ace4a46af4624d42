#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include "tools/IconArt.h"

namespace {

const QDir kIcons(QStringLiteral(KESTRANE_ICON_DIR));

// The committed PNGs hold exactly the pixels the icon tool draws from the explorer core.
TEST(Icon, CommittedPngsAreWhatTheToolDraws)
{
    for (const int size : icon::PngSizes()) {
        SCOPED_TRACE(size);
        const QImage committed(kIcons.filePath(QStringLiteral("%1x%1.png").arg(size)));
        ASSERT_FALSE(committed.isNull());
        const QImage drawn = icon::RenderPng(size);
        EXPECT_EQ(committed.size(), QSize(size, size));
        EXPECT_TRUE(committed.convertToFormat(QImage::Format_ARGB32) == drawn)
            << "run `cmake --build <build> --target icon` after changing the icon or the core";
    }
}

TEST(Icon, CommittedSvgIsWhatTheToolDraws)
{
    QFile committed(kIcons.filePath(QStringLiteral("scalable.svg")));
    ASSERT_TRUE(committed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(committed.readAll() == icon::RenderSvg())
        << "run `cmake --build <build> --target icon` after changing the icon or the core";
}

// The icon is the set on a rounded square: the corners are clear, the middle is opaque, and
// the set itself (left of the centre of the main cardioid) is black.
TEST(Icon, ShowsTheSetOnARoundedSquare)
{
    const QImage large = icon::RenderPng(256);
    EXPECT_EQ(qAlpha(large.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(large.pixel(255, 255)), 0);
    EXPECT_EQ(qAlpha(large.pixel(128, 128)), 255);
    EXPECT_EQ(large.pixel(160, 128), qRgba(0, 0, 0, 255));
    EXPECT_NE(large.pixel(30, 30) & 0xFFFFFF, 0u);
}

}  // namespace
