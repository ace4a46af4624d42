// libFuzzer entry: any bytes go to the RTF reader, which must neither crash nor blow the text up,
// and whose work and memory must stay within libFuzzer's -timeout and -rss_limit_mb.
#include "documents/RtfReader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextOption>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Text is laid out as on the About page, which needs fonts and so an application object.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "rtf_fuzzer";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    // A document with a layout, set as the About page sets its own: the writing of the text and
    // its layout are part of the work a slow input shows up in.
    QTextDocument doc;
    QTextOption option = doc.defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    doc.setDefaultTextOption(option);
    doc.setTextWidth(600);
    (void)doc.documentLayout();
    const int revision = doc.revision();
    const bool read = ReadRtf(bytes, &doc);

    // A refusal leaves the document as it was.
    if (!read && doc.revision() != revision)
        __builtin_trap();
    // Every shown character or paragraph end costs at least one byte of input, so the text can
    // never outgrow the file (the +1 is the paragraph end every document has).
    if (std::size_t(doc.characterCount()) > size + 1)
        __builtin_trap();
    // Walk what was built, as the text box will, and lay it all out.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it)
            (void)it.fragment().text();
    }
    (void)doc.toPlainText();
    (void)doc.size();
    // Qt trims its font caches on timers; without an event loop they would only grow.
    QCoreApplication::processEvents();
    return 0;
}
