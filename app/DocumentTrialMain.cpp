// kestrane-document-trial: lays one document out the way the window would, under limits, and
// says "laid out" when it could ("refused" for a page the viewer's own bounds turn down); or
// decodes a picture for the save dialog's preview and writes it out as PNG. Arguments:
// about|theory|picture, the file's path, the text box's (or the preview's) width and height,
// the box's font (QFont::toString; empty for a picture), the box's device pixel ratio, the
// folder a linked page keeps to (empty for a start-up document), the CPU seconds and the
// megabytes of address space it may use. A document's files are asked of the program on
// descriptor 3 (TrialChannel.h), never read from the folder. Anything else it does (a crash,
// the limits' signals, an exit code other than 0) tells the program the file is not to be shown.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include <sys/resource.h>

#include <QApplication>
#include <QBuffer>
#include <QScrollBar>
#include <QTextEdit>
#include <QUrl>

#include "documents/HtmlViewer.h"
#include "documents/RtfReader.h"
#include "toolkit/SavePictureDialog.h"
#include "trial/DocumentTrial.h"
#include "trial/ServedSource.h"
#include "trial/TrialChannel.h"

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
    if (argc != 10)
        return 2;
    const long cpuSeconds = std::strtol(argv[8], nullptr, 10);
    const long megabytes = std::strtol(argv[9], nullptr, 10);
    if (cpuSeconds <= 0 || megabytes <= 0 || !Limit(RLIMIT_CPU, rlim_t(cpuSeconds)) || !Limit(RLIMIT_CORE, 0))
        return 2;
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizer reserves far more address space than it uses; there only CPU time counts.
    if (!Limit(RLIMIT_AS, rlim_t(megabytes) * 1024 * 1024))
        return 2;
#endif
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window's scale, however the window got it, is this process's one factor.
    const double scale = std::clamp(std::strtod(argv[6], nullptr), 0.25, 16.0);
    for (const char* other : {"QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_USE_PHYSICAL_DPI",
                              "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI"})
        qunsetenv(other);
    qputenv("QT_SCALE_FACTOR", QByteArray::number(scale, 'g', 17));
    qputenv("QT_SCALE_FACTOR_ROUNDING_POLICY", "PassThrough");
    QApplication app(argc, argv);
    const QString kind = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    const int width = std::clamp(QString::fromLocal8Bit(argv[3]).toInt(), 16, 16384);
    const int height = std::clamp(QString::fromLocal8Bit(argv[4]).toInt(), 16, 16384);
    QFont font;
    font.fromString(QString::fromLocal8Bit(argv[5]));
    const QString folder = QString::fromLocal8Bit(argv[7]);
    auto served = std::make_shared<ServedSource>(kTrialChannel);

    if (kind == QLatin1String("about")) {
        const std::optional<QByteArray> data = served->Read(QString(), path, kMaxRtfFileBytes);
        auto doc = std::make_unique<QTextDocument>();
        if (!data || !ReadRtf(*data, doc.get()))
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
        viewer.ReadFrom(served);
        if (!folder.isEmpty())
            viewer.KeepTo(folder);
        viewer.setFont(font);
        viewer.resize(width, height);
        viewer.show();
        const QUrl url = QUrl::fromLocalFile(path);
        viewer.setSource(url);
        if (viewer.source() != url) {
            std::printf("%s\n", kTrialRefused);
            std::fflush(stdout);
            return 0;
        }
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
    std::printf("%s\n", kTrialLaidOut);
    std::fflush(stdout);
    return 0;
}
