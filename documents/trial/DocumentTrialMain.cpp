// kestrane-document-trial: lays one start-up document out the way the window would, under
// limits, and says "laid out" when it could; or decodes a picture for the save dialog's preview
// and writes it out as PNG. Arguments: about|theory|picture, the file's path, the text box's (or
// the preview's) width and height, the box's font (QFont::toString; empty for a picture), the
// CPU seconds and the megabytes of address space it may use. Anything else it does (a crash,
// the limits' signals, an exit code other than 0) tells the program the file is not to be shown.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <sys/resource.h>

#include <QApplication>
#include <QBuffer>
#include <QScrollBar>
#include <QTextEdit>
#include <QUrl>

#include "HtmlViewer.h"
#include "SavePictureDialog.h"
#include "RtfReader.h"

namespace {

bool Limit(int resource, rlim_t value)
{
    const rlimit limit{value, value};
    return setrlimit(resource, &limit) == 0;
}

// Shows the box's start and its end, so all of the text is laid out and painted.
void ShowAll(QAbstractScrollArea* box)
{
    (void)box->viewport()->grab();
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    (void)box->viewport()->grab();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 8)
        return 2;
    const long cpuSeconds = std::strtol(argv[6], nullptr, 10);
    const long megabytes = std::strtol(argv[7], nullptr, 10);
    if (cpuSeconds <= 0 || megabytes <= 0 || !Limit(RLIMIT_CPU, rlim_t(cpuSeconds)) || !Limit(RLIMIT_CORE, 0))
        return 2;
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizer reserves far more address space than it uses; there only CPU time counts.
    if (!Limit(RLIMIT_AS, rlim_t(megabytes) * 1024 * 1024))
        return 2;
#endif
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString kind = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    const int width = std::clamp(QString::fromLocal8Bit(argv[3]).toInt(), 16, 16384);
    const int height = std::clamp(QString::fromLocal8Bit(argv[4]).toInt(), 16, 16384);
    QFont font;
    font.fromString(QString::fromLocal8Bit(argv[5]));

    if (kind == QLatin1String("about")) {
        std::unique_ptr<QTextDocument> doc = LoadRtfDocument(path);
        if (!doc)
            return 1;
        QTextEdit box;
        box.setFont(font);
        box.setReadOnly(true);
        box.setWordWrapMode(QTextOption::WordWrap);
        box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        doc->setDefaultFont(box.document()->defaultFont());
        doc->setParent(&box);
        box.setDocument(doc.release());
        box.resize(width, height);
        box.show();
        ShowAll(&box);
    } else if (kind == QLatin1String("theory")) {
        HtmlViewer viewer;
        viewer.setFont(font);
        viewer.resize(width, height);
        viewer.show();
        viewer.setSource(QUrl::fromLocalFile(path));
        ShowAll(&viewer);
    } else if (kind == QLatin1String("picture")) {
        // The preview's box: the font argument is empty. The answer is the preview as PNG.
        const QImage preview = SavePictureDialog::DecodePreview(path, QSize(width, height));
        if (preview.isNull())
            return 1;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!preview.save(&buffer, "PNG"))
            return 1;
        std::fwrite(png.constData(), 1, size_t(png.size()), stdout);
        std::fflush(stdout);
        return 0;
    } else {
        return 2;
    }
    std::printf("laid out\n");
    std::fflush(stdout);
    return 0;
}
