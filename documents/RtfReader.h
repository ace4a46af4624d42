#pragma once

#include <memory>

#include <QByteArray>
#include <QString>
#include <QTextDocument>

class DocumentSource;


// The About page's text comes from a rich-text file that a word processor wrote, and Qt reads
// no RTF, so this reads the part of it such a file uses: paragraphs and line breaks, bold,
// italic, underline, font, size and colour, code-page and Unicode text. Pictures, headers,
// document information and the other destinations are passed over.

// The largest About file read. An About text is a few kilobytes, but a word processor writes
// a picture in it as hex, at twice its size; pictures are passed over cheaply.
constexpr qint64 kMaxRtfFileBytes = 16 * 1024 * 1024;

// What an About text needs, many times over. Past any of these the data is not an About text
// and the reader gives up, so memory and work stay bounded whatever it holds.
constexpr int kMaxRtfParagraphs = 10000;
constexpr int kMaxRtfRuns = 100000;          // stretches of text in one format
constexpr int kMaxRtfCharacters = 2000000;
constexpr int kMaxRtfTableEntries = 4096;    // fonts, and colours

// Qt's text layout stops working once a document is taller than about 8.4 million pixels
// (it loops for good). Before anything is shown, the text is measured at its tallest: every
// place where a line may break counted as a line, each as high as the largest font of its
// paragraph. That sum, in points, stays below this, which keeps the laid-out text under
// 2 million pixels at 96 dpi, and under the ceiling at up to three times that density.
constexpr double kMaxRtfHeightPoints = 1000000;

// Qt shapes a stretch of text with no place to break (a long word) over and over while it lays
// out its line, in time that grows faster than the stretch. One such stretch holds at most
// this many characters, and all stretches longer than 1024 characters together at most
// kMaxRtfLongStretches.
constexpr int kMaxRtfStretch = 32768;
constexpr int kMaxRtfLongStretches = 256 * 1024;

// Fonts that the text is shown in: each new name costs Qt a search of the system's fonts.
// Text in further fonts is shown in the text box's own font.
constexpr int kMaxRtfFontFamilies = 32;

// Fills `doc` from RTF bytes. Returns false (and leaves `doc` untouched) when the data is not RTF
// (does not start with "{\rtf" after optional whitespace), cannot be read, or holds more than an
// About text can: more paragraphs, runs of differently formatted text, characters, font or
// colour table entries, or deeper groups than the reader follows, or would be taller than
// kMaxRtfHeightPoints or hold longer stretches without a break than the limits above. Combining marks past kMaxCombiningMarks on one letter are dropped.
// Never throws, never crashes, whatever the bytes; the time taken grows in proportion to the
// data.
bool ReadRtf(const QByteArray& data, QTextDocument* doc);

// Convenience: reads the file; false when it is not a regular file of at most kMaxRtfFileBytes
// (a FIFO, a device, a folder, a missing file) or ReadRtf fails.
bool LoadRtfFile(const QString& path, QTextDocument* doc);

// The file read into a document of its own, to be shown once it is complete; nothing when
// LoadRtfFile would return false.
std::unique_ptr<QTextDocument> LoadRtfDocument(const QString& path);
// The same from `source` (DocumentSource.h), which gives the file at its absolute path; nothing
// without a source.
std::unique_ptr<QTextDocument> LoadRtfDocument(DocumentSource* source, const QString& path);
