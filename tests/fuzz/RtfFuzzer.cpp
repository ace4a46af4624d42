// libFuzzer entry: any bytes go to the RTF reader, which must neither crash nor blow the text up.
#include "RtfReader.h"

#include <QByteArray>
#include <QTextBlock>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument doc;
    const int revision = doc.revision();
    const bool read = ReadRtf(bytes, &doc);

    // A refusal leaves the document as it was.
    if (!read && doc.revision() != revision)
        __builtin_trap();
    // Every shown character or paragraph end costs at least one byte of input, so the text can
    // never outgrow the file (the +1 is the paragraph end every document has).
    if (std::size_t(doc.characterCount()) > size + 1)
        __builtin_trap();
    // Walk what was built, as the text box will.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it)
            (void)it.fragment().text();
    }
    (void)doc.toPlainText();
    return 0;
}
