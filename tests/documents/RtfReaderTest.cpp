/*
 * Feeds RTF to LoadRtfFile and ReadRtf, then inspects the QTextDocument they fill: its text block
 * by block, its character formats and its paragraph alignment. Most tests are tables of cases run
 * in a loop, each case with a fresh document, so no case depends on another. Rejection is tested
 * by starting from a document that already holds "built-in" and requiring its text, and often its
 * revision number, to stay as they were. The limit tests build their input from the kMaxRtf
 * constants, so they follow those constants when they change. The memory test runs the reader in a
 * forked child and gets its verdict back as an exit code.
 */
#include "documents/CombiningMarks.h"
#include "documents/RtfReader.h"

#include <QColor>
#include <QSet>
#include <QFile>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// The literal must end in a zero unit, because its length is found by scanning; text after an
// embedded U+0000 would be dropped.
QString U(const char16_t* s) { return QString::fromUtf16(s); }

// RTF_DATA_DIR has to be a string literal macro from the build, since it is joined with "/" at
// compile time.
QString DataPath(const char* name) { return QStringLiteral(RTF_DATA_DIR "/") + QString::fromLatin1(name); }

// A source is either inline RTF or the name of a file under data/.
QByteArray Source(const std::string& source)
{
    // The first character alone decides. Inline RTF with leading blanks, or an empty string, would
    // be taken for a file name, so tests of such input call ReadRtf directly.
    if (!source.empty() && source[0] == '{')
        return QByteArray::fromStdString(source);
    QFile f(DataPath(source.c_str()));
    // ASSERT_TRUE cannot be used in a function that returns a value. After a failed open the
    // result is an empty array, which ReadRtf rejects, so the calling test stops at its own
    // assertion.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << source;
    return f.readAll();
}

// Blocks joined by '\n'; line breaks inside a block stay U+2028.
QString BlockText(const QTextDocument& doc)
{
    // N blocks give N-1 separators, so "a\n" means two blocks, the second one empty. That is how
    // the cases tell an extra empty paragraph from a closed one.
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << b.text();
    return blocks.join(u'\n');
}

// The expected or actual appearance of one character. The defaults describe plain 12-point text in
// no particular colour, and the member order matters because the tables fill it by position.
struct Look {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<QColor> color; // none: the widget's own text colour
    double points = 12;
    QString family;              // empty: not checked
};

// Reduces a character format to the properties the tests compare, so that unrelated properties Qt
// may set cannot fail a case.
Look LookOf(const QTextCharFormat& f)
{
    Look l;
    l.bold = f.fontWeight() == QFont::Bold;
    l.italic = f.fontItalic();
    l.underline = f.fontUnderline();
    // foreground() returns a default brush when no colour was set, which would look like black.
    // Asking for the property keeps "no colour" apart from "black".
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        l.color = f.foreground().color();
    l.points = f.fontPointSize();
    // value(0) gives an empty string when the format names no family, so a missing family needs no
    // separate check.
    l.family = f.fontFamilies().toStringList().value(0);
    return l;
}

// The comparison is exact, so a stray or lost paragraph, tab or line break fails as surely as a
// wrong letter.
TEST(RtfReader, WordProcessorFilesReadAsTheirText)
{
    struct Case {
        const char* file;
        QString text;
    };
    const Case cases[] = {
        {"wordpad_about.rtf",
         U(u"Программа \"Kestrane\"\n"
           u"\n"
           u"\"Kestrane\" показывает связь множества Мандельброта с множествами Жюлиа.\u2028"
           u"Нажатие левой кнопки строит множество в цвете.\n"
           u"·\t1024×768, 64 цвета\n"
           u"Café «1.0»")},
        {"word_about.rtf",
         U(u"Программа “Kestrane”\n"
           u"Разрешение и число цветов – скорость и качество № 1—2. € 10\n"
           u"Verdana éè")},
        {"libreoffice_about.rtf",
         U(u"Программа “Kestrane”\n"
           u"\n"
           u"Двигайте курсор по множеству Мандельброта: число C фиксируется, а в правом нижнем углу "
           u"виден эскиз множества Жюлиа. Ёлка ёж\t“З”\n"
           u"高文 😀 end")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QTextDocument doc;
        ASSERT_TRUE(LoadRtfFile(DataPath(c.file), &doc));
        EXPECT_EQ(BlockText(doc), c.text);
    }
}

// Finds each fragment in the loaded text and checks every one of its characters, so a format that
// starts late or ends early inside the fragment is noticed.
TEST(RtfReader, FragmentsCarryTheirCharacterFormat)
{
    const QColor navy(0, 0, 128);
    struct Case {
        std::string source;
        QString fragment;
        Look look;
    };
    const Case cases[] = {
        {"wordpad_about.rtf", U(u"Программа"), {true, false, false, navy, 16, "Times New Roman"}},
        {"wordpad_about.rtf", U(u"связь"), {false, false, true, {}, 12, "Times New Roman"}},
        {"wordpad_about.rtf", U(u"Мандельброта"), {true, false, false, {}, 12, {}}},
        {"wordpad_about.rtf", U(u"Жюлиа"), {false, true, false, {}, 12, {}}},
        {"wordpad_about.rtf", U(u"левой кнопки"), {false, false, false, QColor(192, 0, 0), 12, {}}},
        {"wordpad_about.rtf", U(u"1024×768"), {false, false, false, {}, 10, "Arial CYR"}},
        {"wordpad_about.rtf", U(u"Café"), {false, false, false, {}, 11, "Calibri"}},
        {"word_about.rtf", U(u"Программа"), {true, false, false, navy, 16, "Times New Roman"}},
        {"word_about.rtf", U(u"и число цветов"), {false, true, false, {}, 12, {}}},
        {"word_about.rtf", U(u"€ 10"), {false, false, true, QColor(255, 0, 0), 14, {}}},
        {"word_about.rtf", U(u"Verdana"), {false, false, false, {}, 10, "Verdana"}},
        {"libreoffice_about.rtf", U(u"Программа"), {true, false, false, navy, 14, "Liberation Sans"}},
        {"libreoffice_about.rtf", U(u"фиксируется"), {false, true, false, {}, 12, "Liberation Serif"}},
        {"libreoffice_about.rtf", U(u"Ёлка ёж"), {false, false, true, QColor(0, 128, 0), 12, {}}},
        {"libreoffice_about.rtf", U(u"“З”"), {true, false, false, {}, 12, {}}},
        {"libreoffice_about.rtf", U(u"高文"), {false, false, false, {}, 10, "Noto Sans CJK SC"}},
        // Groups restore what they changed; \plain drops everything to the default font.
        {R"({\rtf1 a{\b b{\i\ul c}d}e})", "c", {true, true, true, {}, 12, {}}},
        {R"({\rtf1 a{\b b{\i\ul c}d}e})", "d", {true, false, false, {}, 12, {}}},
        {R"({\rtf1 a{\b b{\i\ul c}d}e})", "e", {false, false, false, {}, 12, {}}},
        {R"({\rtf1\deff1{\fonttbl{\f0 A;}{\f1 B;}}{\colortbl;\red1\green2\blue3;}\f0\fs40\b\cf1 x\plain y})", "y",
         {false, false, false, {}, 12, "B"}},
        {R"({\rtf1{\colortbl;\red1\green2\blue3;}\b\i\ul\cf1 x\b0\i0\ul0\cf0 y})", "y", {false, false, false, {}, 12, {}}},
        {R"({\rtf1{\colortbl;\red1\green2\blue3;}\b\i\ul\cf1 x\ulnone\cf7 y})", "y", {true, true, false, {}, 12, {}}},
        {R"({\rtf1\ul\ulnone\ulc3 x})", "x", {false, false, false, {}, 12, {}}},
        {R"({\rtf1\fs0 x\fs-4 y\fs9 z})", "xy", {false, false, false, {}, 12, {}}},
        {R"({\rtf1\fs0 x\fs-4 y\fs9 z})", "z", {false, false, false, {}, 4.5, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " / " + c.fragment.toStdString());
        QTextDocument doc;
        ASSERT_TRUE(ReadRtf(Source(c.source), &doc));
        // find() returns the first match and ignores case by default, so a fragment must not occur
        // earlier in the text with another look.
        const QTextCursor found = doc.find(c.fragment);
        ASSERT_FALSE(found.isNull());
        for (int pos = found.selectionStart(); pos < found.selectionEnd(); ++pos) {
            QTextCursor at(&doc);
            // A cursor reports the format of the character before it, so the character at pos is
            // read from pos + 1.
            at.setPosition(pos + 1);
            const Look got = LookOf(at.charFormat());
            EXPECT_EQ(got.bold, c.look.bold) << pos;
            EXPECT_EQ(got.italic, c.look.italic) << pos;
            EXPECT_EQ(got.underline, c.look.underline) << pos;
            // Presence is compared first; the colour values can be compared only when both sides
            // have one.
            EXPECT_EQ(got.color.has_value(), c.look.color.has_value()) << pos;
            if (got.color && c.look.color) {
                EXPECT_EQ(got.color->rgb(), c.look.color->rgb()) << pos;
            }
            EXPECT_DOUBLE_EQ(got.points, c.look.points) << pos;
            if (!c.look.family.isEmpty()) {
                EXPECT_EQ(got.family, c.look.family) << pos;
            }
        }
    }
}

// In the inline source, \qr makes block 0 right-aligned, \pard resets block 1 to left, \qc inside
// the group centres block 2, and closing the group brings block 3 back to left.
TEST(RtfReader, ParagraphsKeepTheirAlignment)
{
    struct Case {
        std::string source;
        // Counted from 0, with empty paragraphs included.
        int block;
        Qt::Alignment alignment;
    };
    const Case cases[] = {
        {"wordpad_about.rtf", 0, Qt::AlignHCenter},
        {"wordpad_about.rtf", 2, Qt::AlignLeft},
        {"word_about.rtf", 0, Qt::AlignHCenter},
        {"word_about.rtf", 1, Qt::AlignJustify},
        {"libreoffice_about.rtf", 0, Qt::AlignHCenter},
        {"libreoffice_about.rtf", 2, Qt::AlignJustify},
        {R"({\rtf1\qr a\par\pard b\par{\qc c\par}d})", 0, Qt::AlignRight},
        {R"({\rtf1\qr a\par\pard b\par{\qc c\par}d})", 1, Qt::AlignLeft},
        {R"({\rtf1\qr a\par\pard b\par{\qc c\par}d})", 2, Qt::AlignHCenter},
        {R"({\rtf1\qr a\par\pard b\par{\qc c\par}d})", 3, Qt::AlignLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " / " + std::to_string(c.block));
        QTextDocument doc;
        ASSERT_TRUE(ReadRtf(Source(c.source), &doc));
        const QTextBlock block = doc.findBlockByNumber(c.block);
        ASSERT_TRUE(block.isValid());
        // The mask removes the vertical flags. Qt reports a block with no alignment of its own as
        // AlignLeft, so unset and explicit left pass alike.
        EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, c.alignment);
    }
}

// Builds RTF whose groups are nested depth levels deep, the outer \rtf1 group included: Nested(3)
// is {\rtf1 {{x}}}. The depth must be at least 1, as depth - 1 is cast to an unsigned size.
std::string Nested(int depth)
{
    return "{\\rtf1 " + std::string(std::size_t(depth - 1), '{') + "x" + std::string(std::size_t(depth), '}');
}

// Checks text only. In the three-font case the same byte e8 reads as č through character set 238,
// as и through 204, and as è where \cpg1252 overrides 204. In the \bin4 case the four raw bytes
// {}\} are skipped uninterpreted; if their braces counted, the group would end early and b would
// be lost.
TEST(RtfReader, TokensAndDestinationsGiveTheRightText)
{
    struct Case {
        std::string rtf;
        QString text;
        const char* converter = nullptr; // a Qt converter the case needs
    };
    const Case cases[] = {
        {R"({\rtf1 a\\b\{c\}d\~e\-f\_g})", U(u"a\\b{c}d\u00A0e\u00ADf\u2011g")},
        {" \r\n\t{\\rtf1 x}", "x"},
        {"{\\rtf1 a\\\r\nb\\\nc}", "a\nb\nc"},
        {"{\\rtf1 a\r\n b\tc}", "a b\tc"},
        // Unicode: negative values are the upper half; \ucN fallbacks are skipped, control
        // words and escapes counting as one each, and never past a group boundary.
        {R"({\rtf1\uc0 \u-1279 x\u1046 y})", U(u"ﬁxЖy")},
        {R"({\rtf1\uc2\u1046\'c6\'c6z \u1046\tab z})", U(u"Жz Ж")},
        {R"({\rtf1\u1046 ab})", U(u"Жb")},
        {R"({\rtf1\uc3\u1046{x}y})", U(u"Жxy")},
        {R"({\rtf1{\uc0 \u1046 a}\u1046 bc})", U(u"ЖaЖc")},
        {R"({\rtf1\uc0 a\u0 b\'07c\u65532 d\u-560 e\u-10179 f})", U(u"abc\uFFFDd\uFFFDe\uFFFDf")},
        // Code pages: the document's, then the font's character set, then the font's own.
        {R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2, \'a8\'b8})", U(u"Привет, Ёё")},
        {R"({\rtf1\ansi \'80\'e9\'9f})", U(u"€éŸ")},
        {R"({\rtf1\ansi\ansicpg1250 \'b9\'9c\'e8})", U(u"ąśč")},
        {R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset238 CE;}{\f1\fcharset204 CYR;}{\f2\fcharset204\cpg1252 W;}}\f0\'e8\f1\'e8\f2\'e8})",
         U(u"čиè")},
        {R"({\rtf1\ansi\ansicpg866 \'8f\'e0\'a8})", U(u"При"), "IBM866"},
        {R"({\rtf1\ansi\ansicpg936 \'b8\'df\'ce\'c4})", U(u"高文"), "GBK"},
        // Destinations that are read but not shown, or skipped whole.
        {R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red9;}{\stylesheet{Normal;}}{\info{\title T}}a})", "a"},
        {R"({\rtf1 a{\*\foo b{c}}d{\pict 0a0b}e{\header h}f{\footer g}h})", "adefh"},
        {R"({\rtf1 a{\foo b}c{\field{\*\fldinst PAGE}{\fldrslt 7}}})", "abc7"},
        {R"({\rtf1 a{\v hidden}b})", "ab"},
        {R"({\rtf1 a\bin4 {}\}b})", "ab"},
        {R"({\rtf1 a\bin99999999999 xyz})", "a"},
        // Paragraphs: the file's last \par closes the last paragraph, it opens no new one.
        {R"({\rtf1 a\par})", "a"},
        {R"({\rtf1 a\par\par})", "a\n"},
        {R"({\rtf1 a\line b\tab c\par d})", U(u"a\u2028b\tc\nd")},
        {R"({\rtf1})", ""},
        {"{\\rtf", ""},
        // Damaged data: what was read is kept.
        {R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\par \b \'e2\'e5)", U(u"При\nве")},
        {R"({\rtf1 {\b x)", "x"},
        {R"({\rtf1 a\'zzb\'4})", "azzb4"},
        {R"({\rtf1 a} trailing {b})", "a"},
        {"{\\rtf1 a\\", "a"},
        {R"({\rtf1 \u-2147483648 x\u99999999999999999999 y\uc2147483647\u65 zzz})", U(u"\uFFFD\uFFFDA")},
        {R"({\rtf1{\colortbl;\red99999999999\green-5;}\cf1 x\cf-2147483648 y\f-7 z})", "xyz"},
        {R"({\rtf1 x\abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz1 y})", "xy"},
        {Nested(1000), "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf.substr(0, 120));
        // Not every Qt build has the IBM866 and GBK converters. Such a case is passed over without
        // a failure, while cases with a null converter run everywhere.
        if (c.converter && !QStringDecoder(c.converter).isValid())
            continue;
        QTextDocument doc;
        ASSERT_TRUE(ReadRtf(QByteArray::fromStdString(c.rtf), &doc));
        EXPECT_EQ(BlockText(doc), c.text);
    }
}

// Each case breaks the opening in one way or nests too deeply. The signature is case-sensitive and
// must come first, though the accepting test shows that leading blanks are allowed; a UTF-8 byte
// order mark is not.
TEST(RtfReader, RejectedDataLeavesTheDocumentAlone)
{
    const std::string cases[] = {
        "",
        "  \r\n",
        "plain text",
        "{\\rt",
        "{rtf1 x}",
        "\\rtf1 x}",
        "{\\RTF1 x}",
        "\xEF\xBB\xBF{\\rtf1 x}",
        "<html>{\\rtf1 x}</html>",
        Nested(1001),
        Nested(5000),
    };
    for (const std::string& c : cases) {
        SCOPED_TRACE(c.substr(0, 40));
        QTextDocument doc(QStringLiteral("built-in"));
        // An edit raises the revision even when it ends with the same text, so equal revisions
        // show that nothing was replaced and put back.
        const int revision = doc.revision();
        EXPECT_FALSE(ReadRtf(QByteArray::fromStdString(c), &doc));
        EXPECT_EQ(doc.toPlainText(), QStringLiteral("built-in"));
        EXPECT_EQ(doc.revision(), revision);
    }
    // One document serves a missing file and then a directory, and must still hold its text at the
    // end. Between them and that check, a null target must give false, not a crash.
    QTextDocument doc(QStringLiteral("built-in"));
    EXPECT_FALSE(LoadRtfFile(DataPath("no_such_file.rtf"), &doc));
    EXPECT_FALSE(LoadRtfFile(QStringLiteral(RTF_DATA_DIR), &doc));
    EXPECT_FALSE(ReadRtf("{\\rtf1 x}", nullptr));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("built-in"));
}

// The built-in single-byte tables must agree with the platform's converters wherever a byte
// has a character.
TEST(RtfReader, CodePageTablesAgreeWithQtConverters)
{
    // Set only after a real comparison. Without it, a Qt that has none of the three converters
    // would make the test pass having checked nothing.
    bool compared = false;
    for (const int cp : {1250, 1251, 1252}) {
        const QByteArray name = "windows-" + QByteArray::number(cp);
        QStringDecoder reference(name.constData());
        if (!reference.isValid())
            continue;
        // Only the upper half is compared, because the lower half is ASCII in all three code
        // pages.
        for (int b = 0x80; b <= 0xFF; ++b) {
            SCOPED_TRACE(std::to_string(cp) + " byte " + std::to_string(b));
            const char byte = char(b);
            const QString expected = reference.decode(QByteArray(&byte, 1));
            // Converters may map an unassigned byte to U+FFFD or to the control range below
            // U+00A0. Neither is a character to hold the tables to.
            if (expected.size() != 1 || expected[0].unicode() < 0xA0 || expected[0] == QChar::ReplacementCharacter)
                continue; // no character there
            char escape[8];
            // Writes four characters such as \'e8. The space placed before it in the source ends
            // the number of \ansicpg and is not text.
            std::snprintf(escape, sizeof escape, "\\'%02x", b);
            QTextDocument doc;
            ASSERT_TRUE(ReadRtf(QByteArray("{\\rtf1\\ansi\\ansicpg") + QByteArray::number(cp) + ' ' + escape + '}', &doc));
            EXPECT_EQ(BlockText(doc), expected);
            compared = true;
        }
    }
    if (!compared)
        GTEST_SKIP() << "this Qt has no Windows code-page converters to compare with";
}

// Joins copies of a piece into large test input, reserving the full size first so that the string
// is not reallocated as it grows. The count must not be negative, since it is cast to an unsigned
// size.
std::string Repeat(const std::string& piece, int times)
{
    std::string out;
    out.reserve(piece.size() * std::size_t(times));
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Files that once took the reader quadratic time: a new run of text at every character. They
// load whole (a slow reader shows as the test's time-out, not as a failed check here).
TEST(RtfReader, ManyShortRunsLoadWhole)
{
    // The two fonts differ in character set, so byte e0 is Cyrillic а in \f0 and à in \f1.
    // Alternating them changes the code page at every character.
    const std::string fonts = R"({\fonttbl{\f0\fcharset204 A;}{\f1\fcharset0 B;}})";
    struct Case {
        const char* name;
        std::string rtf;
        QString text;
    };
    // The last case has kMaxRtfParagraphs - 1 breaks and a final x, which makes exactly the
    // permitted number of paragraphs. The test of the limits adds one more.
    const Case cases[] = {
        {"bold on and off", "{\\rtf1 " + Repeat("\\b a\\b0 a", 14000) + "}", QString(28000, u'a')},
        {"font at every character", "{\\rtf1 " + fonts + Repeat("\\f0 a\\f1 b", 14000) + "}",
         QString::fromLatin1(QByteArray("ab").repeated(14000))},
        {"code page at every character", "{\\rtf1\\ansi " + fonts + Repeat("\\f0\\'e0\\f1\\'e0", 14000) + "}",
         U(u"а\u00E0").repeated(14000)},
        {"paragraphs up to the limit", "{\\rtf1 " + Repeat("x\\par ", kMaxRtfParagraphs - 1) + "x}",
         QString::fromLatin1(QByteArray("x\n").repeated(kMaxRtfParagraphs - 1)) + u'x'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ASSERT_TRUE(ReadRtf(QByteArray::fromStdString(c.rtf), &doc));
        EXPECT_EQ(BlockText(doc), c.text);
    }
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(QByteArray::fromStdString(cases[0].rtf), &doc));
    // The source repeats a bold a followed by a plain one, so even positions are bold. Two
    // positions at each end show that the formats have not drifted over 28000 characters.
    for (const int pos : {0, 1, 27998, 27999}) {
        QTextCursor at(&doc);
        at.setPosition(pos + 1);
        EXPECT_EQ(at.charFormat().fontWeight() == QFont::Bold, pos % 2 == 0) << pos;
    }
}

// Past a limit the reader stops and the document keeps what it showed.
TEST(RtfReader, DataPastTheLimitsLeavesTheDocumentAlone)
{
    struct Case {
        const char* name;
        std::string rtf;
    };
    const Case cases[] = {
        {"paragraph flood", "{\\rtf1 " + Repeat("\\\n", 500000) + "}"},
        {"one paragraph too many", "{\\rtf1 " + Repeat("\\par ", kMaxRtfParagraphs) + "x}"},
        {"one run too many", "{\\rtf1 " + Repeat("{\\b a}a", kMaxRtfRuns / 2) + "{\\b a}}"},
        {"characters", "{\\rtf1\\uc0 " + Repeat("\\u1046", kMaxRtfCharacters + 1) + "}"},
        {"font table", "{\\rtf1{\\fonttbl" + [] {
             std::string t;
             // The bound is inclusive, which gives kMaxRtfTableEntries + 1 fonts.
             for (int i = 0; i <= kMaxRtfTableEntries; ++i)
                 t += "{\\f" + std::to_string(i) + " F;}";
             return t;
         }() + "} x}"},
        {"colour table", "{\\rtf1{\\colortbl" + Repeat(";", kMaxRtfTableEntries + 1) + "} x}"},
        // Taller than Qt's layout can take at its tallest: every place a line may break a line.
        {"huge words, one paragraph", "{\\rtf1\\fs3276 " + Repeat("W ", 700) + "}"},
        {"huge paragraphs", "{\\rtf1" + Repeat("\\fs3276 W\\par", 700) + "}"},
        {"huge empty paragraphs", "{\\rtf1\\fs3276" + Repeat("\\par", 700) + "}"},
        // Qt shapes a stretch without a place to break again and again while laying it out.
        {"a stretch without a break one past the limit", "{\\rtf1 " + std::string(kMaxRtfStretch + 1, 'a') + "}"},
        {"long stretches adding up past the limit",
         "{\\rtf1 " + Repeat(std::string(30000, 'a') + "\\par ", 9) + "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc(QStringLiteral("built-in"));
        const int revision = doc.revision();
        EXPECT_FALSE(ReadRtf(QByteArray::fromStdString(c.rtf), &doc));
        EXPECT_EQ(doc.toPlainText(), QStringLiteral("built-in"));
        // A reader that filled the document first and undid it on reaching the limit would pass
        // the text check but fail here.
        EXPECT_EQ(doc.revision(), revision);
    }
}

// What is cheap to keep but costly to show is cut down, and the text is still read.
TEST(RtfReader, CostlyDetailsAreCutAndTheTextStays)
{
    {
        SCOPED_TRACE("the tallest text within the bound");
        QTextDocument doc;
        // The same words at the same size are refused at 700, so the height bound lies between the
        // two counts. \fs3276 is 1638 points.
        EXPECT_TRUE(ReadRtf(QByteArray::fromStdString("{\\rtf1\\fs3276 " + Repeat("W ", 500) + "}"), &doc));
    }
    {
        SCOPED_TRACE("long stretches without a break up to the limits");
        QTextDocument doc;
        // Each stretch is exactly at the limit, and \par keeps them from joining into one. Their
        // sum must also stay within the limit on the total, which nine stretches of 30000 exceed.
        EXPECT_TRUE(ReadRtf(QByteArray::fromStdString("{\\rtf1 " + Repeat(std::string(kMaxRtfStretch, 'a') + "\\par ", 8) + "}"), &doc));
    }
    {
        SCOPED_TRACE("combining marks past the cap on one letter");
        // Code page 65001 is UTF-8, so the mark goes in as raw UTF-8 bytes rather than as an
        // escape.
        const QByteArray mark = QString(QChar(0x0301)).toUtf8();
        QTextDocument doc;
        ASSERT_TRUE(ReadRtf("{\\rtf1\\ansi\\ansicpg65001 a" + mark.repeated(100) + "b" + mark.repeated(3) + "}", &doc));
        // The 100 marks on a are cut to the cap, while b keeps all three of its own, which shows
        // that the count starts again with the next letter.
        EXPECT_EQ(doc.toPlainText(), u'a' + QString(kMaxCombiningMarks, QChar(0x0301)) + u'b' + QString(3, QChar(0x0301)));
    }
    {
        SCOPED_TRACE("more font names than are looked up");
        std::string table = "{\\fonttbl";
        std::string text;
        // Eight fonts more than the limit, each used for one x so that its family would show up in
        // a fragment.
        for (int i = 0; i < kMaxRtfFontFamilies + 8; ++i) {
            table += "{\\f" + std::to_string(i) + " Font" + std::to_string(i) + ";}";
            text += "\\f" + std::to_string(i) + " x";
        }
        QTextDocument doc;
        ASSERT_TRUE(ReadRtf(QByteArray::fromStdString("{\\rtf1" + table + "}" + text + "}"), &doc));
        QSet<QString> families;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                for (const QString& family : it.fragment().charFormat().fontFamilies().toStringList())
                    families.insert(family);
        // The surplus fonts must add no further family, yet the next check requires their eight
        // letters to be there.
        EXPECT_EQ(families.size(), kMaxRtfFontFamilies);
        EXPECT_EQ(doc.toPlainText(), QString(kMaxRtfFontFamilies + 8, u'x'));
    }
    {
        SCOPED_TRACE("a file of 12 MiB, most of it a picture");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = QDir(dir.path()).filePath("about.rtf");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 1536 × 1024 copies of eight hex digits make 12,582,912 bytes, all inside a \pict group
        // that is not shown.
        f.write("{\\rtf1{\\pict\\pngblip " + QByteArray("89abcdef").repeated(1536 * 1024) + "}Text\\par}");
        // Closing writes out what QFile still buffers, so the reader sees the whole file.
        f.close();
        QTextDocument doc;
        ASSERT_TRUE(LoadRtfFile(path, &doc));
        EXPECT_EQ(doc.toPlainText(), QStringLiteral("Text"));
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define KESTRANE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Compilers that lack __SANITIZE_ADDRESS__ may answer through __has_feature instead. The test of
// it is nested because a preprocessor without it could not parse the call in the same condition.
#define KESTRANE_UNDER_ASAN 1
#endif
#endif

// Unused under AddressSanitizer, whose shadow memory makes the memory bound meaningless.
[[maybe_unused]] long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives this in kilobytes. It is a high-water mark that does not fall when memory is
    // freed, so only the growth between two readings says anything.
    return usage.ru_maxrss;
}

// The first field of statm is the size of the address space in pages. An unreadable file gives -1
// and an unparsable number gives 0, so the caller treats anything not above zero as failure.
[[maybe_unused]] long AddressSpaceBytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    return status.readAll().split(' ').value(0).toLong() * sysconf(_SC_PAGESIZE);
}

// A megabyte of paragraph breaks once took hundreds of megabytes. In a child with its address
// space capped, the reader refuses it, leaves the text alone and stays within a small bound.
TEST(RtfReader, ParagraphFloodStaysWithinAMemoryBound)
{
#ifdef KESTRANE_UNDER_ASAN
    GTEST_SKIP() << "address space caps and peak sizes mean nothing under AddressSanitizer";
#else
    // The opening and closing take 8 bytes and each break takes 2, so an even limit of N bytes
    // gives a flood of N - 8 bytes, just within it.
    const QByteArray flood = QByteArray::fromStdString("{\\rtf1 " + Repeat("\\\n", int(kMaxRtfFileBytes / 2) - 8) + "}");
    ASSERT_LE(flood.size(), kMaxRtfFileBytes);
    constexpr long kBoundKilobytes = 64 * 1024;
    // The address space cap and the peak size belong to a whole process. In a child, the cap
    // cannot affect later tests.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A small read first, so that what is set up on first use falls before the baseline and is
        // not charged to the flood.
        QTextDocument warmUp;
        (void)ReadRtf("{\\rtf1 warm-up\\par}", &warmUp);
        QTextDocument doc(QStringLiteral("built-in"));
        const long space = AddressSpaceBytes();
        // The child leaves by _exit throughout, which skips exit handlers and buffers inherited
        // from the parent. A gtest failure recorded here would never reach the parent, so the
        // codes carry the result: 2 and 3 for setup, 4 for a wrong outcome, 5 for memory.
        if (space <= 0)
            _exit(2);
        // The cap is relative to what is already mapped, leaving 512 MiB of headroom. Runaway
        // allocation then fails in the child instead of exhausting the machine.
        const rlimit cap{rlim_t(space + 512L * 1024 * 1024), rlim_t(space + 512L * 1024 * 1024)};
        if (setrlimit(RLIMIT_AS, &cap) != 0)
            _exit(3);
        const long before = PeakKilobytes();
        const bool read = ReadRtf(flood, &doc);
        const long grown = PeakKilobytes() - before;
        if (read || doc.toPlainText() != QStringLiteral("built-in"))
            _exit(4);
        _exit(grown < kBoundKilobytes ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Running into the cap can end the child through an abort, which counts as a signal and has no
    // exit code to look at.
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_NE(WEXITSTATUS(status), 4) << "the flood was read or changed the text";
    EXPECT_NE(WEXITSTATUS(status), 5) << "the peak grew by more than " << kBoundKilobytes << " KB";
    // Also catches codes 2 and 3, where the child could not set up the measurement.
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

// Only regular files of at most kMaxRtfFileBytes are read; the rest count as missing.
TEST(RtfReader, OnlyRegularFilesWithinTheSizeLimitAreRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir d(dir.path());
    // A failed ASSERT_TRUE returns from the lambda only, so the test carries on. The data reaches
    // the disk when f is destroyed at the end of the call.
    const auto write = [&](const char* name, const QByteArray& data) {
        QFile f(d.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    const QByteArray small = "{\\rtf1 from the file}";
    write("about.rtf", small);
    // Padding after the closing brace is ignored as text, so big.rtf, at one byte over the limit,
    // and limit.rtf, exactly on it, differ from about.rtf only in size.
    write("big.rtf", small + QByteArray(int(kMaxRtfFileBytes) - small.size() + 1, ' '));
    write("limit.rtf", small + QByteArray(int(kMaxRtfFileBytes) - small.size(), ' '));
    // Opening a FIFO for reading blocks until a writer appears, and there is none. A reader that
    // opened it before checking its type would hang here.
    ASSERT_EQ(mkfifo(QFile::encodeName(d.filePath("fifo.rtf")).constData(), 0600), 0);
    // /dev/zero has no end, so it must be refused by its type, not by reading until a limit is
    // reached.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), d.filePath("zero.rtf")));
    ASSERT_TRUE(QFile::link(d.filePath("fifo.rtf"), d.filePath("fifo-link.rtf")));
    // Links are judged by their target: this one leads to a regular file and is read, while the
    // link to the FIFO is refused.
    ASSERT_TRUE(QFile::link(d.filePath("about.rtf"), d.filePath("link.rtf")));
    ASSERT_TRUE(d.mkdir("folder.rtf"));

    struct Case {
        const char* name;
        bool read;
    };
    const Case cases[] = {
        {"about.rtf", true}, {"link.rtf", true}, {"limit.rtf", true},
        {"big.rtf", false}, {"fifo.rtf", false}, {"fifo-link.rtf", false}, {"zero.rtf", false},
        {"folder.rtf", false}, {"missing.rtf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc(QStringLiteral("built-in"));
        EXPECT_EQ(LoadRtfFile(d.filePath(QLatin1String(c.name)), &doc), c.read);
        EXPECT_EQ(doc.toPlainText(), c.read ? QStringLiteral("from the file") : QStringLiteral("built-in"));
    }
}

} // namespace
