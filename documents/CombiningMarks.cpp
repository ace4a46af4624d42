/*
 * Copies the text, dropping the marks past kMaxCombiningMarks in a run; the count restarts at the
 * next character that is no mark.
 */
#include "documents/CombiningMarks.h"

#include <QChar>

QString CapCombiningMarks(QStringView text)
{
    QString out;
    out.reserve(text.size());
    int marks = 0;
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text[i].unicode();
        qsizetype length = 1;
        // A surrogate pair counts as one character and is kept or dropped whole.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        marks = QChar::isMark(c) ? marks + 1 : 0;
        if (marks <= kMaxCombiningMarks)
            out.append(text.mid(i, length));
        i += length;
    }
    return out;
}
