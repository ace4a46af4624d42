#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <string>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "core/Place.h"
#include "core/PlaceText.h"
#include "core/ViewWindow.h"
#include "files/JpegWriter.h"
#include "tests/support/WindowFixture.h"
#include "toolkit/RadioGroup.h"

// kestrane-render at the size of the window's pictures draws the window's own pictures: the
// PNG holds the very pixels of the picture surface, and the JPEG is the file the window's
// «Сохранить» writes, byte for byte. The window is the real one, offscreen; each case puts a
// place, a colour count and an order into it and renders as a colour change does.

namespace {

using namespace kestrane;

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ViewWindow Zoomed(ViewWindow w, std::initializer_list<int> cells, const ViewWindow& defaults)
{
    for (const int cell : cells)
        ApplyZoomCell(w, static_cast<std::uint8_t>(cell), defaults);
    return w;
}

struct PosterCase {
    const char* name;
    Place place;
    int colours;
    int order;  // 0..3
};

Place Make(std::initializer_list<int> man, std::initializer_list<int> jul, double cre, double cim)
{
    Place p;
    p.Man = Zoomed(kMandelDefaultWindow, man, kMandelDefaultWindow);
    p.Jul = Zoomed(kJuliaDefaultWindow, jul, kJuliaDefaultWindow);
    p.CRe = cre;
    p.CIm = cim;
    // Cells the place still holds must not be applied again by either side.
    p.ManZoomCell = man.size() ? static_cast<std::uint8_t>(*(man.end() - 1)) : 0;
    p.JulZoomCell = jul.size() ? static_cast<std::uint8_t>(*(jul.end() - 1)) : 0;
    return p;
}

const PosterCase kCases[] = {
    {"start", Place{}, 32, 0},
    {"default views, 1024 colours, order 3", Make({}, {}, -0.75, 0.1), 1024, 2},
    {"centre ninth, 64 colours, order 2", Make({5}, {5}, -0.1226, 0.7449), 64, 1},
    {"seahorse valley, 512 colours, order 4", Make({5, 5, 2, 5, 8, 6, 1}, {3, 7}, -0.75, -0.1), 512, 3},
    {"top left ninth twice, 128 colours", Make({1, 1}, {9}, 0.285, 0.01), 128, 0},
};

class PosterOfWindow : public Window, public testing::WithParamInterface<PosterCase> {
protected:
    // Runs kestrane-render; returns its exit status, with its stderr in `errors`.
    int Render(const QStringList& args, QString* errors = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral(KESTRANE_RENDER), args);
        EXPECT_TRUE(p.waitForFinished(120000));
        if (errors)
            *errors = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
};

TEST_P(PosterOfWindow, HasTheWindowsPixelsAndSavedJpeg)
{
    const PosterCase& c = GetParam();
    // As «Кол. цветов» and «Очередность цветов» change colours: ApplyZoom off around both
    // renders, so the place's windows are drawn as they stand.
    PutPlace(S(), c.place);
    S().ApplyZoom = false;
    S().ColorCount = c.colours;
    f()->RadioGroup2->SetItemIndex(c.order);
    S().ApplyZoom = false;
    f()->ManFill();
    f()->JullFill();
    S().ApplyZoom = true;

    PlaceRecord record{PlaceOf(S()), c.colours, c.order};
    const QString text = QString::fromStdString(PlaceToText(record));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const struct {
        const char* picture;
        PictureSurface* image;
    } pictures[] = {{"mandelbrot", f()->Image1}, {"julia", f()->Image2}};
    for (const auto& pic : pictures) {
        const QImage surface = pic.image->Surface().convertToFormat(QImage::Format_RGB888);
        const QString size = QStringLiteral("%1x%2").arg(surface.width()).arg(surface.height());
        const QString png = dir.filePath(QStringLiteral("%1.png").arg(pic.picture));
        const QString jpg = dir.filePath(QStringLiteral("%1.jpg").arg(pic.picture));
        QString errors;
        ASSERT_EQ(Render({"--place", text, "--picture", pic.picture, "--size", size, png}, &errors), 0)
            << errors.toStdString();
        EXPECT_TRUE(errors.isEmpty()) << "stderr is not a terminal: " << errors.toStdString();
        ASSERT_EQ(Render({"--quiet", "--place", text, "--picture", pic.picture, "--size", size, jpg}), 0);

        const QImage poster = QImage(png).convertToFormat(QImage::Format_RGB888);
        ASSERT_EQ(poster.size(), surface.size()) << c.name << ", " << pic.picture;
        int differing = 0;
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x)
                differing += surface.pixel(x, y) != poster.pixel(x, y);
        EXPECT_EQ(differing, 0) << c.name << ", " << pic.picture << " (" << size.toStdString() << ")";
        EXPECT_TRUE(ReadAll(jpg) == EncodeJpeg(pic.image->Bitmap24())) << c.name << ", " << pic.picture;
    }
}

INSTANTIATE_TEST_SUITE_P(Places, PosterOfWindow, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PosterCase>& info) {
                             std::string name;
                             for (const char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

}  // namespace
