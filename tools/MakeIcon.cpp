// Makes the program's icon from its own Mandelbrot picture: PNGs of the usual icon-theme
// sizes and an SVG, written as <size>x<size>.png and scalable.svg. The output depends on
// nothing but the explorer core, so running it again gives the committed files back.
//
// Usage: make_icon [output folder]   (default: desktop/icons of the source tree)

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>

#include "tools/IconArt.h"

int main(int argc, char** argv)
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString::fromUtf8(KESTRANE_ICON_DIR);
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "make_icon: cannot create %s\n", qPrintable(folder));
        return 1;
    }
    bool ok = true;
    for (const int size : icon::PngSizes()) {
        const QString path = dir.filePath(QStringLiteral("%1x%1.png").arg(size));
        if (!icon::RenderPng(size).save(path, "PNG", 9)) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", qPrintable(path));
            ok = false;
        }
    }
    QFile svg(dir.filePath(QStringLiteral("scalable.svg")));
    if (!svg.open(QIODevice::WriteOnly) || svg.write(icon::RenderSvg()) < 0) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", qPrintable(svg.fileName()));
        ok = false;
    }
    return ok ? 0 : 1;
}
