#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// The About page's text comes from a rich-text file that a word processor wrote, and Qt reads
// no RTF, so this reads the part of it such a file uses: paragraphs and line breaks, bold,
// italic, underline, font, size and colour, code-page and Unicode text. Pictures, headers,
// document information and the other destinations are passed over.

// Fills `doc` from RTF bytes. Returns false (and leaves `doc` untouched) when the data is not RTF
// (does not start with "{\rtf" after optional whitespace) or cannot be read. Never throws, never
// crashes, whatever the bytes.
bool ReadRtf(const QByteArray& data, QTextDocument* doc);

// Convenience: reads the file; false when it cannot be opened or ReadRtf fails.
bool LoadRtfFile(const QString& path, QTextDocument* doc);
