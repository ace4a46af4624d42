/*
 * Reads RTF bytes into a QTextDocument in two stages, so that input refused by the checks leaves
 * the document alone. Parser first walks the bytes once and collects paragraphs made of runs of
 * equally formatted text, together with a font table and a colour table that the runs refer to by
 * number. Braces push and pop the current format and destination, and a shared flag stops the walk
 * once a size limit is passed. Then the layout cost is estimated, and after that the result is
 * cleaned and written. The order is therefore Parse, FitsLayout, WriteTo; the free functions at
 * the end keep it and differ in where the bytes come from.
 */
#include "documents/RtfReader.h"

#include "documents/CombiningMarks.h"
#include "files/RegularFile.h"
#include "trial/DocumentSource.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextBoundaryFinder>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// The file comes from outside: a hostile nesting must not exhaust memory or the stack.
constexpr std::size_t kMaxGroupDepth = 1000;

// Passing one of these four limits sets overLimit_, which makes Parse return false: the text is
// refused as a whole, not cut short.
constexpr std::size_t kMaxParagraphs = kMaxRtfParagraphs;
constexpr std::size_t kMaxRuns = kMaxRtfRuns;
constexpr qsizetype kMaxCharacters = kMaxRtfCharacters;
constexpr std::size_t kMaxTableEntries = kMaxRtfTableEntries;

// Stretches of text without a place to break longer than this count against
// kMaxRtfLongStretches.
constexpr qsizetype kLongStretch = 1024;

// Control words longer than this are not RTF; the rest of the letters is read and dropped.
constexpr std::size_t kMaxWordLength = 32;

constexpr char16_t kUndefined = 0xFFFD;

// Upper halves (0x80..0xFF) of the single-byte Windows code pages that Russian and Western
// files use. They are built in so that the About text decodes the same on every Qt build,
// whatever converters it carries.
constexpr std::array<char16_t, 128> kCp1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    kUndefined, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

constexpr std::array<char16_t, 128> kCp1250 = {
    0x20AC, kUndefined, 0x201A, kUndefined, 0x201E, 0x2026, 0x2020, 0x2021,
    kUndefined, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    kUndefined, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    kUndefined, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
constexpr std::array<char16_t, 32> kCp1252Low = {
    0x20AC, kUndefined, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, kUndefined, 0x017D, kUndefined,
    kUndefined, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, kUndefined, 0x017E, 0x0178,
};

// Bytes outside 0x80..0x9F have the same number in Latin-1 and Unicode, so they pass unchanged.
// Example: 0x93 takes entry 0x13 (19) of the table, the left double quote 0x201C.
char16_t FromCp1252(unsigned char b)
{
    if (b >= 0x80 && b < 0xA0)
        return kCp1252Low[b - 0x80];
    return b;
}

// Code pages left to Qt's converters, by the names Qt knows them under.
const char* CodePageName(int cp)
{
    // 1250 and 1251 are absent because Decode handles them before it asks here. 1252 is absent
    // too: the null it gets leads Decode to its Western fallback, which is exactly that code page.
    switch (cp) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 852: return "IBM852";
    case 866: return "IBM866";
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 10000: return "macintosh";
    case 10007: return "x-mac-cyrillic";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 28591: return "ISO-8859-1";
    case 28592: return "ISO-8859-2";
    case 28595: return "ISO-8859-5";
    case 65001: return "UTF-8";
    default: return nullptr;
    }
}

// Tries the built-in tables, then Qt's converter, then Western. The same byte 0xC0 is entry 64 of
// either table: 0x0410 under 1251, 0x0154 under 1250. The bytes must hold whole characters, since
// nothing is carried over from one call to the next.
QString Decode(const QByteArray& bytes, int cp)
{
    QString out;
    out.reserve(bytes.size());
    const auto table = [&](const std::array<char16_t, 128>& upper) {
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            out += QChar(b < 0x80 ? char16_t(b) : upper[b - 0x80]);
        }
        return out;
    };
    if (cp == 1251)
        return table(kCp1251);
    if (cp == 1250)
        return table(kCp1250);
    if (const char* name = CodePageName(cp)) {
        QStringDecoder decoder(name, QStringDecoder::Flag::Stateless);
        // Whether a converter exists depends on the Qt build; without one the bytes go on to the
        // Western fallback below.
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    // Unknown code pages read as Western: the Latin letters and digits at least come out right.
    for (const char c : bytes)
        out += QChar(FromCp1252(static_cast<unsigned char>(c)));
    return out;
}

// The code page that a font's character set implies; 0 when it implies none and the
// document's own code page applies.
int CodePageOfCharset(int charset)
{
    // A font entry without \fcharset arrives here as -1 and gets 0 through the default case.
    switch (charset) {
    case 0: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}

// Where the content of the current group goes: into paragraphs, into font names, into colour
// entries, or nowhere. Nested groups inherit it, and closing a group brings back the outer one.
enum class Destination { Text, FontTable, ColorTable, Skipped };

// Format of a piece of text. Equality decides whether new text joins the previous run, so a field
// added here without meaning for the display would split runs and use up the run limit.
struct CharState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int vertical = 0; // -1 subscript, 0 baseline, 1 superscript
    int font = 0;
    // RTF counts sizes in half points, so the default 24 is 12 points.
    int halfPoints = 24;
    // Index into colors_, not a colour. It is checked when the text is written, so a number
    // without an entry is harmless here.
    int color = 0;
    bool operator==(const CharState&) const = default;
};

// Everything a group restores when it closes.
struct GroupState {
    CharState chr;
    Qt::Alignment alignment = Qt::AlignLeft;
    int unicodeSkip = 1;
    Destination destination = Destination::Text;
};

// Neighbouring text of equal format within a paragraph is kept in one run; see Append.
struct Run {
    CharState chr;
    QString text;
};

struct Paragraph {
    Qt::Alignment alignment = Qt::AlignLeft;
    CharState mark; // the format at the paragraph's end, which sets an empty line's height
    std::vector<Run> runs;
};

// A codePage of 0 means that the font implies none, and its text is decoded with the document's
// code page.
struct FontEntry {
    QString family;
    int codePage = 0;
};

// The control words the reader acts on. Every underline style counts as underlined; \ulc (the
// underline's colour) is not among them.
enum class Kw {
    Unknown, Bin, U, Uc, FontTable, ColorTable, SkippedDestination,
    Ansi, AnsiCodePage, Mac, Pc, Pca, DefaultFont,
    Font, Charset, FontCodePage, Red, Green, Blue,
    Par, Line, Tab, Bold, Italic, Underline, UnderlineNone, Strike, Hidden, Super, Sub, NoSuperSub,
    Plain, FontSize, Color, Pard, AlignLeft, AlignCenter, AlignRight, AlignJustify,
    EmDash, EnDash, EmSpace, EnSpace, QuarterEmSpace, Bullet, LeftQuote, RightQuote,
    LeftDoubleQuote, RightDoubleQuote,
};

// The table is built on the first call and kept. Its keys are views of string literals, which live
// as long as the program. Matching is case-sensitive. Table markup is flattened: "A\cell
// B\cell\row" reads as A, tab, B, tab and a paragraph break.
Kw Keyword(std::string_view w)
{
    static const std::unordered_map<std::string_view, Kw> kTable = [] {
        std::unordered_map<std::string_view, Kw> t = {
            {"bin", Kw::Bin}, {"u", Kw::U}, {"uc", Kw::Uc},
            {"fonttbl", Kw::FontTable}, {"colortbl", Kw::ColorTable},
            {"ansi", Kw::Ansi}, {"ansicpg", Kw::AnsiCodePage}, {"mac", Kw::Mac}, {"pc", Kw::Pc},
            {"pca", Kw::Pca}, {"deff", Kw::DefaultFont},
            {"f", Kw::Font}, {"fcharset", Kw::Charset}, {"cpg", Kw::FontCodePage},
            {"red", Kw::Red}, {"green", Kw::Green}, {"blue", Kw::Blue},
            {"par", Kw::Par}, {"row", Kw::Par}, {"page", Kw::Par},
            {"line", Kw::Line}, {"tab", Kw::Tab}, {"cell", Kw::Tab}, {"nestcell", Kw::Tab},
            {"b", Kw::Bold}, {"i", Kw::Italic}, {"ulnone", Kw::UnderlineNone},
            {"strike", Kw::Strike}, {"striked", Kw::Strike}, {"v", Kw::Hidden},
            {"super", Kw::Super}, {"sub", Kw::Sub}, {"nosupersub", Kw::NoSuperSub},
            {"plain", Kw::Plain}, {"fs", Kw::FontSize}, {"cf", Kw::Color}, {"pard", Kw::Pard},
            {"ql", Kw::AlignLeft}, {"qc", Kw::AlignCenter}, {"qr", Kw::AlignRight},
            {"qj", Kw::AlignJustify},
            {"emdash", Kw::EmDash}, {"endash", Kw::EnDash}, {"emspace", Kw::EmSpace},
            {"enspace", Kw::EnSpace}, {"qmspace", Kw::QuarterEmSpace}, {"bullet", Kw::Bullet},
            {"lquote", Kw::LeftQuote}, {"rquote", Kw::RightQuote},
            {"ldblquote", Kw::LeftDoubleQuote}, {"rdblquote", Kw::RightDoubleQuote},
        };
        for (const std::string_view w : {
                 "ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash",
                 "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash",
                 "ululdbwave", "ulw", "ulwave"})
            t.emplace(w, Kw::Underline);
        // Destinations whose content is never shown, also when a file leaves out the \*.
        for (const std::string_view w : {
                 "info", "stylesheet", "pict", "header", "headerl", "headerr", "headerf",
                 "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "atnid",
                 "atnauthor", "atndate", "atnref", "atntime", "fldinst", "xe", "tc", "txe",
                 "bkmkstart", "bkmkend", "filetbl", "listtable", "listoverridetable", "revtbl",
                 "rsidtbl", "generator", "themedata", "colorschememapping", "latentstyles",
                 "datastore", "xmlnstbl", "pgdsctbl", "template", "docvar", "private", "pn",
                 "pntxta", "pntxtb", "objdata", "objclass", "nonshppict", "author", "operator",
                 "title", "subject", "keywords", "comment", "doccomm", "company", "manager",
                 "category", "creatim", "revtim", "printim", "buptim", "userprops", "ftnsep",
                 "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn", "listpicture", "mmathPr"})
            t.emplace(w, Kw::SkippedDestination);
        return t;
    }();
    const auto it = kTable.find(w);
    return it == kTable.end() ? Kw::Unknown : it->second;
}

// Single-use reader: call Parse once, and use FitsLayout and WriteTo only after it returned true.
// Control words change state_, text goes through EmitByte or EmitText to Append, and paragraphs_
// holds the outcome.
class Parser {
public:
    explicit Parser(const QByteArray& data) : data_(data) {}

    // False when the data is not RTF or nests deeper than we follow.
    bool Parse()
    {
        // White space before the first brace is tolerated. pos_ stays on that brace, so the loop
        // opens the outermost group like any other and saved_ holds its entry.
        std::size_t start = 0;
        while (start < Size() && IsSpace(Byte(start)))
            ++start;
        if (data_.size() - qsizetype(start) < 5 || data_.mid(qsizetype(start), 5) != "{\\rtf")
            return false;
        pos_ = start;
        // Append and ParagraphBreak write to paragraphs_.back(), so one paragraph must exist
        // before the first text arrives.
        paragraphs_.emplace_back();

        while (pos_ < Size()) {
            // The methods that store text and table entries return nothing; they raise overLimit_
            // and the loop stops at the next byte. The returns further down test it again for a
            // limit passed by the last byte or while finishing.
            if (overLimit_)
                return false;
            const unsigned char c = Byte(pos_++);
            if (c == '{') {
                if (!OpenGroup())
                    return false;
                // Remembered for one step so that \* counts as a destination mark only right after
                // its brace. Line ends are skipped before the flag is cleared, so a line break
                // between the two does no harm.
                justOpened_ = true;
                continue;
            }
            if (c == '\r' || c == '\n') {
                // Line ends in RTF source are layout of the file, not of the text.
                continue;
            }
            const bool afterOpen = justOpened_;
            justOpened_ = false;
            if (c == '}') {
                // Bytes after the brace that closes the outermost group are not read.
                if (CloseGroup())
                    return !overLimit_;
            } else if (c == '\\') {
                ControlSequence(afterOpen);
            } else if (c == '\t') {
                if (!SkipFallback())
                    EmitText(u"\t");
            } else {
                if (!SkipFallback())
                    EmitByte(c);
            }
        }
        // Truncated: show what arrived.
        Finish();
        return !overLimit_;
    }

    // One edit block, so that a document shown in a text box is laid out once at the end
    // rather than once per run of text.
    void WriteTo(QTextDocument* doc) const
    {
        // Expects an empty document, as ReadRtf leaves it after clear(). Such a document already
        // has one block, so the first paragraph formats that block and the later ones insert their
        // own; inserting for the first as well would leave an empty line at the top.
        QTextCursor cursor(doc);
        cursor.beginEditBlock();
        bool first = true;
        for (const Paragraph& p : paragraphs_) {
            QTextBlockFormat block;
            block.setAlignment(p.alignment);
            if (first) {
                cursor.setBlockFormat(block);
                cursor.setBlockCharFormat(CharFormat(p.mark));
                first = false;
            } else {
                cursor.insertBlock(block, CharFormat(p.mark));
            }
            for (const Run& r : p.runs) {
                // Cleaning can leave nothing of a run, for example one made up of control
                // characters.
                const QString text = Clean(r.text);
                if (!text.isEmpty())
                    cursor.insertText(text, CharFormat(r.chr));
            }
        }
        cursor.endEditBlock();
    }

    // True when Qt can lay the text out promptly. Its height at its tallest, in points (every
    // place where a line may break taken as a line of the largest font in its paragraph), stays
    // within kMaxRtfHeightPoints; and Qt shapes a stretch of text without a place to break
    // again and again as it lays the line out, in time that grows faster than its length,
    // so such stretches are bounded one by one and together.
    bool FitsLayout() const
    {
        // An estimate without any layout. "a b c" with a largest size of 24 half points has breaks
        // after each space, so it counts as 3 lines and 3 * 24 / 2 = 36 points. An empty paragraph
        // counts as one line at the size of its mark.
        double height = 0;
        qsizetype longStretches = 0;
        for (const Paragraph& p : paragraphs_) {
            int halfPoints = p.mark.halfPoints;
            QString text;
            for (const Run& r : p.runs) {
                halfPoints = std::max(halfPoints, r.chr.halfPoints);
                // Runs are joined before breaks are looked for, because a long word stays one
                // stretch for the layout even when its format changes in the middle.
                text += r.text;
            }
            text = CapCombiningMarks(text);
            qsizetype lines = 1;
            qsizetype last = 0;
            QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
            while (!text.isEmpty()) {
                const qsizetype at = breaks.toNextBoundary();
                // The finder returns -1 when there is no further boundary; the rest of the text is
                // then the last stretch.
                const qsizetype end = at < 0 ? text.size() : at;
                const qsizetype stretch = end - last;
                if (stretch > kMaxRtfStretch)
                    return false;
                // A long stretch counts with its full length, not just the part above 1024: two of
                // 1500 characters add 3000, while one of exactly 1024 adds nothing.
                if (stretch > kLongStretch)
                    longStretches += stretch;
                last = end;
                if (at < 0 || at >= text.size())
                    break;
                ++lines;
            }
            height += double(lines) * halfPoints / 2.0;
        }
        return height <= kMaxRtfHeightPoints && longStretches <= kMaxRtfLongStretches;
    }

private:
    std::size_t Size() const { return std::size_t(data_.size()); }
    // The cast matters: a plain char may be signed, and bytes from 0x80 up would then compare as
    // negative and index the code page tables wrongly.
    unsigned char Byte(std::size_t i) const { return static_cast<unsigned char>(data_[qsizetype(i)]); }
    static bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
    static int HexValue(unsigned char c)
    {
        if (IsDigit(c))
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Saves the state and leaves it in force, so the new group starts with its parent's format and
    // destination. Pending bytes are not flushed, since the format has not changed yet; EmitByte
    // flushes them if it does.
    bool OpenGroup()
    {
        if (saved_.size() >= kMaxGroupDepth)
            return false;
        fallbackLeft_ = 0;
        saved_.push_back(state_);
        return true;
    }

    // True when the outermost group has closed and the document is complete.
    bool CloseGroup()
    {
        // The steps below work on the state of the group that is closing, so they come before it
        // is replaced: the font test reads its destination, and Finish takes the last paragraph's
        // alignment and mark from it.
        fallbackLeft_ = 0;
        FlushBytes();
        if (state_.destination == Destination::FontTable)
            CommitFont();
        if (saved_.size() == 1)
            Finish();
        // saved_ is not empty here: Parse starts on an opening brace and stops as soon as the last
        // entry is popped.
        state_ = saved_.back();
        saved_.pop_back();
        return saved_.empty();
    }

    // Runs once, either when the outermost group closes or when the data ends early. In "one\par
    // two\par}" the second \par has opened a third, empty paragraph, which is dropped, leaving
    // two. Without the final \par the last paragraph has not had its alignment and mark yet and
    // gets them here.
    void Finish()
    {
        FlushBytes();
        if (state_.destination == Destination::FontTable)
            CommitFont();
        // The closing \par of a file ends its last paragraph; it does not open an empty one.
        if (lastWasParagraph_ && paragraphs_.size() > 1) {
            paragraphs_.pop_back();
        } else {
            paragraphs_.back().alignment = state_.alignment;
            paragraphs_.back().mark = state_.chr;
        }
    }

    // After \uN the next N characters are the fallback for readers without Unicode; each byte,
    // escape or control word counts as one.
    bool SkipFallback()
    {
        if (fallbackLeft_ <= 0)
            return false;
        --fallbackLeft_;
        return true;
    }

    // Called with pos_ just behind the backslash. A letter starts a control word with an optional
    // number; anything else is a one-character symbol. A backslash that ends the data is ignored.
    void ControlSequence(bool afterOpen)
    {
        if (pos_ >= Size())
            return;
        const unsigned char c = Byte(pos_);
        if (!IsLetter(c)) {
            ++pos_;
            ControlSymbol(c, afterOpen);
            return;
        }
        std::array<char, kMaxWordLength> letters{};
        std::size_t length = 0;
        while (pos_ < Size() && IsLetter(Byte(pos_))) {
            // Only the first 32 letters are stored but all are counted, so a longer word is
            // recognised by its length and cannot pass for the known word it may begin with.
            if (length < letters.size())
                letters[length] = char(Byte(pos_));
            ++length;
            ++pos_;
        }
        // Longer words are not RTF; they are read and passed over.
        const Kw word = length <= letters.size() ? Keyword(std::string_view(letters.data(), length)) : Kw::Unknown;
        bool hasParam = false;
        bool negative = false;
        // The minus belongs to the number only when a digit follows; otherwise it is left in place
        // and read as text.
        if (pos_ + 1 < Size() && Byte(pos_) == '-' && IsDigit(Byte(pos_ + 1))) {
            negative = true;
            ++pos_;
        }
        // Digits beyond what an int holds are read and clamped, never overflowed.
        std::int64_t value = 0;
        while (pos_ < Size() && IsDigit(Byte(pos_))) {
            hasParam = true;
            // Stopping at 2^32 keeps the next multiplication far inside 64 bits and still lies
            // outside the int range. Example: 99999999999 stops at 4294967296 and is clamped to
            // INT32_MAX below.
            value = std::min<std::int64_t>(value * 10 + (Byte(pos_) - '0'), std::int64_t(1) << 32);
            ++pos_;
        }
        // One space after a control word is its delimiter and not text; a second one is text, so
        // "\b  x" yields a space and x.
        if (pos_ < Size() && Byte(pos_) == ' ')
            ++pos_;
        if (negative)
            value = -value;
        const int param = int(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));

        // Handled before the fallback count and before the destination is looked at: even where
        // the data is dropped, its bytes must be jumped over, or a brace among them would open or
        // close a group. The length is cut to what is left of the data.
        if (word == Kw::Bin) {
            // Raw bytes follow; none of them is markup.
            const std::size_t len = hasParam && param > 0 ? std::size_t(param) : 0;
            pos_ += std::min(len, Size() - pos_);
            SkipFallback();
            return;
        }
        if (SkipFallback())
            return;
        ControlWord(word, hasParam, param);
    }

    void ControlSymbol(unsigned char c, bool afterOpen)
    {
        // Example: \'c0 is 12 * 16 + 0 = 192. Without two hex digits the position stays, and what
        // follows is read as ordinary content. The fallback test comes first, so a malformed
        // escape counts as one character too.
        if (c == '\'') {
            int byte = -1;
            if (pos_ + 1 < Size()) {
                const int hi = HexValue(Byte(pos_));
                const int lo = HexValue(Byte(pos_ + 1));
                if (hi >= 0 && lo >= 0) {
                    byte = hi * 16 + lo;
                    pos_ += 2;
                }
            }
            if (SkipFallback() || byte < 0)
                return;
            EmitByte(static_cast<unsigned char>(byte));
            return;
        }
        if (SkipFallback())
            return;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            // Sent as a byte, not as text, so that it joins the pending bytes: in some code pages,
            // Shift_JIS among them, the backslash value can be the second half of a character. It
            // also reaches font names this way.
            EmitByte(c);
            break;
        case '~':
            EmitText(u"\u00A0");
            break;
        case '-':
            EmitText(u"\u00AD");
            break;
        case '_':
            EmitText(u"\u2011");
            break;
        case '\t':
            EmitText(u"\t");
            break;
        case '\r':
        case '\n':
            // A backslash before a line end means the same as \par. Of a CR LF pair the CR makes
            // the break, and the main loop then passes over the LF.
            ParagraphBreak();
            break;
        case '*':
            // Marks a destination that a reader may drop when it does not know it; we show
            // none of those.
            if (afterOpen)
                state_.destination = Destination::Skipped;
            break;
        default:
            break;
        }
    }

    void ControlWord(Kw w, bool hasParam, int param)
    {
        // Nothing inside a skipped group acts, not even a word that names another destination, so
        // the group and those nested in it stay skipped until it closes.
        switch (state_.destination) {
        case Destination::Skipped:
            return;
        case Destination::FontTable:
        case Destination::ColorTable:
        case Destination::Text:
            break;
        }
        switch (w) {
        case Kw::U: {
            // A signed 16-bit value in the file; negative ones stand for the upper half.
            int unit = param < 0 ? param + 65536 : param;
            if (unit < 0 || unit > 0xFFFF)
                unit = kUndefined;
            const char16_t c = char16_t(unit);
            EmitText(QStringView(&c, 1));
            // Set even when EmitText dropped the unit, as in hidden text, so that the fallback is
            // passed over there as well.
            fallbackLeft_ = state_.unicodeSkip;
            return;
        }
        case Kw::Uc:
            state_.unicodeSkip = std::max(0, param);
            return;
        case Kw::FontTable:
            state_.destination = Destination::FontTable;
            return;
        case Kw::ColorTable:
            state_.destination = Destination::ColorTable;
            // An entry left without its semicolon must not carry over into a new table.
            colorPending_.reset();
            return;
        case Kw::SkippedDestination:
            FlushBytes();
            state_.destination = Destination::Skipped;
            return;
        case Kw::Ansi:
            // The last of these words wins, so an \ansicpg after \ansi replaces the 1252 set here.
            documentCodePage_ = 1252;
            return;
        case Kw::AnsiCodePage:
            if (hasParam)
                documentCodePage_ = param;
            return;
        case Kw::Mac:
            documentCodePage_ = 10000;
            return;
        case Kw::Pc:
            documentCodePage_ = 437;
            return;
        case Kw::Pca:
            documentCodePage_ = 850;
            return;
        case Kw::DefaultFont:
            // Remembered for \plain and also put in force at once. Only the number is stored, so
            // the font table may come later.
            defaultFont_ = param;
            state_.chr.font = param;
            return;
        default:
            break;
        }
        if (state_.destination == Destination::FontTable)
            FontTableWord(w, param);
        else if (state_.destination == Destination::ColorTable)
            ColorTableWord(w, param);
        else
            TextWord(w, hasParam, param);
    }

    // \fN starts an entry and the words after it fill that entry in. The number, character set and
    // code page are reset here so that nothing of the previous font leaks into this one.
    void FontTableWord(Kw w, int param)
    {
        switch (w) {
        case Kw::Font:
            CommitFont();
            fontOpen_ = true;
            fontIndex_ = param;
            fontCharset_ = -1;
            fontCodePage_ = 0;
            break;
        case Kw::Charset:
            fontCharset_ = param;
            break;
        case Kw::FontCodePage:
            fontCodePage_ = param;
            break;
        default:
            break;
        }
    }

    // Reached from the semicolon, the next \fN, the end of a group and Finish. fontOpen_ makes the
    // first of these store the entry and the others do nothing.
    void CommitFont()
    {
        if (!fontOpen_)
            return;
        fontOpen_ = false;
        FontEntry entry;
        // An explicit \cpg wins over the character set. With neither, 0 is stored and the name is
        // decoded with the document's code page. Example: \fcharset204 gives 1251.
        entry.codePage = fontCodePage_ > 0 ? fontCodePage_ : CodePageOfCharset(fontCharset_);
        entry.family = Decode(fontName_, entry.codePage > 0 ? entry.codePage : documentCodePage_).trimmed();
        fontName_.clear();
        // A full table still lets an existing number be redefined, since that does not make it
        // grow.
        if (fonts_.size() >= kMaxTableEntries && !fonts_.count(fontIndex_)) {
            overLimit_ = true;
            return;
        }
        fonts_[fontIndex_] = entry;
    }

    // Theme, tint and shade words are not read; an entry without components is automatic.
    void ColorTableWord(Kw w, int param)
    {
        if (w != Kw::Red && w != Kw::Green && w != Kw::Blue)
            return;
        const int v = std::clamp(param, 0, 255);
        // The first component creates the entry with the others at 0, so \red255 alone is pure
        // red. Until then it stays empty, which stands for the automatic colour.
        if (!colorPending_)
            colorPending_ = QColor(0, 0, 0);
        if (w == Kw::Red)
            colorPending_->setRed(v);
        else if (w == Kw::Green)
            colorPending_->setGreen(v);
        else
            colorPending_->setBlue(v);
    }

    void TextWord(Kw w, bool hasParam, int param)
    {
        // \b and \b1 switch on, \b0 switches off.
        const bool on = !hasParam || param != 0;
        CharState& chr = state_.chr;
        switch (w) {
        case Kw::Par: ParagraphBreak(); break;
        case Kw::Line: EmitText(u"\u2028"); break;
        case Kw::Tab: EmitText(u"\t"); break;
        case Kw::Bold: chr.bold = on; break;
        case Kw::Italic: chr.italic = on; break;
        case Kw::Underline: chr.underline = on; break;
        case Kw::UnderlineNone: chr.underline = false; break;
        case Kw::Strike: chr.strike = on; break;
        case Kw::Hidden: chr.hidden = on; break;
        case Kw::Super: chr.vertical = 1; break;
        case Kw::Sub: chr.vertical = -1; break;
        case Kw::NoSuperSub: chr.vertical = 0; break;
        case Kw::Plain:
            // Resets all character properties, hidden included, and returns to the \deff font
            // rather than font 0. Alignment belongs to the paragraph and stays.
            chr = CharState{};
            chr.font = defaultFont_;
            break;
        case Kw::Font: chr.font = param; break;
        // Half points; Word's own range is 1 to 1638 points.
        case Kw::FontSize: chr.halfPoints = param > 0 ? std::clamp(param, 2, 3276) : 24; break;
        case Kw::Color: chr.color = param; break;
        // Alignment is copied into the paragraph when it ends, so the last one set before \par
        // holds for all of it. It is the one paragraph property kept, hence \pard resets nothing
        // else.
        case Kw::Pard:
        case Kw::AlignLeft: state_.alignment = Qt::AlignLeft; break;
        case Kw::AlignCenter: state_.alignment = Qt::AlignHCenter; break;
        case Kw::AlignRight: state_.alignment = Qt::AlignRight; break;
        case Kw::AlignJustify: state_.alignment = Qt::AlignJustify; break;
        case Kw::EmDash: EmitText(u"\u2014"); break;
        case Kw::EnDash: EmitText(u"\u2013"); break;
        case Kw::EmSpace: EmitText(u"\u2003"); break;
        case Kw::EnSpace: EmitText(u"\u2002"); break;
        case Kw::QuarterEmSpace: EmitText(u"\u2005"); break;
        case Kw::Bullet: EmitText(u"\u2022"); break;
        case Kw::LeftQuote: EmitText(u"\u2018"); break;
        case Kw::RightQuote: EmitText(u"\u2019"); break;
        case Kw::LeftDoubleQuote: EmitText(u"\u201C"); break;
        case Kw::RightDoubleQuote: EmitText(u"\u201D"); break;
        default: break;
        }
    }

    // Looked up for each byte of text, as the font table and the document's code page may still
    // change while the file is read.
    int CodePageOfFont(int font) const
    {
        const auto it = fonts_.find(font);
        if (it != fonts_.end() && it->second.codePage > 0)
            return it->second.codePage;
        return documentCodePage_;
    }

    // Takes one byte still in a code page and sends it to the place the current destination names.
    // Text bytes are collected here and decoded in FlushBytes.
    void EmitByte(unsigned char b)
    {
        switch (state_.destination) {
        case Destination::Text:
            break;
        case Destination::FontTable:
            // The semicolon ends a font entry, so bytes between it and the next \fN are ignored.
            // Names are cut at 256 bytes.
            if (b == ';')
                CommitFont();
            else if (fontOpen_ && fontName_.size() < 256)
                fontName_ += char(b);
            return;
        case Destination::ColorTable:
            if (b == ';') {
                if (colors_.size() >= kMaxTableEntries) {
                    overLimit_ = true;
                    return;
                }
                // Stored even when empty, because \cf counts entries by position. Example:
                // "{\colortbl;\red255;}" gives an empty entry 0 and red as entry 1.
                colors_.push_back(colorPending_);
                colorPending_.reset();
            }
            return;
        case Destination::Skipped:
            return;
        }
        if (state_.chr.hidden)
            return;
        lastWasParagraph_ = false;
        // Bytes are kept until the run ends so that a two-byte character split over two
        // escapes decodes as one.
        const int cp = CodePageOfFont(state_.chr.font);
        // The run ends when the code page or the format changes. Example: under code page 932,
        // \'83\'41 is one character; decoding after each escape would give two wrong ones.
        if (!pendingBytes_.isEmpty() && (pendingCodePage_ != cp || !(pendingChr_ == state_.chr)))
            FlushBytes();
        if (pendingBytes_.isEmpty()) {
            pendingCodePage_ = cp;
            pendingChr_ = state_.chr;
        }
        pendingBytes_ += char(b);
    }

    void EmitText(QStringView s)
    {
        if (state_.destination != Destination::Text || state_.chr.hidden)
            return;
        // Bytes read earlier must be stored first, or this text would overtake them.
        FlushBytes();
        lastWasParagraph_ = false;
        Append(state_.chr, s);
    }

    // Uses the format and code page noted with the first pending byte, not the current ones. In
    // "abc\b def" bold is already on when the d forces abc out, and abc must stay normal.
    void FlushBytes()
    {
        if (pendingBytes_.isEmpty())
            return;
        Append(pendingChr_, Decode(pendingBytes_, pendingCodePage_));
        pendingBytes_.clear();
    }

    // The one place where text enters a paragraph, so both totals are kept here. Characters are
    // counted in UTF-16 units over the whole text.
    void Append(const CharState& chr, QStringView s)
    {
        characters_ += s.size();
        if (characters_ > kMaxCharacters) {
            overLimit_ = true;
            return;
        }
        std::vector<Run>& runs = paragraphs_.back().runs;
        // Formats are compared when text arrives, not when a control word does, so "\i\i0" with
        // nothing between makes no run.
        if (runs.empty() || !(runs.back().chr == chr)) {
            if (++runCount_ > kMaxRuns) {
                overLimit_ = true;
                return;
            }
            runs.push_back(Run{chr, {}});
        }
        runs.back().text += s;
    }

    void ParagraphBreak()
    {
        if (state_.destination != Destination::Text)
            return;
        // Must come before the new paragraph is added, or the pending bytes would land in it.
        FlushBytes();
        paragraphs_.back().alignment = state_.alignment;
        // The format in force at the break, which may differ from that of the last run.
        paragraphs_.back().mark = state_.chr;
        if (paragraphs_.size() >= kMaxParagraphs) {
            overLimit_ = true;
            return;
        }
        paragraphs_.emplace_back();
        lastWasParagraph_ = true;
    }

    // Turns the numbers in a CharState into real fonts and colours. This waits until writing, when
    // both tables are complete.
    QTextCharFormat CharFormat(const CharState& chr) const
    {
        QTextCharFormat f;
        f.setFontWeight(chr.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(chr.italic);
        f.setFontUnderline(chr.underline);
        f.setFontStrikeOut(chr.strike);
        f.setFontPointSize(chr.halfPoints / 2.0);
        if (chr.vertical > 0)
            f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (chr.vertical < 0)
            f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        const auto font = fonts_.find(chr.font);
        if (font != fonts_.end() && !font->second.family.isEmpty()) {
            const QString& family = font->second.family;
            // Families get their places in the order the text asks for them, paragraph marks
            // included. Once the places are used up, text in a further family is written without
            // one and shows in the default font.
            if (shownFamilies_.contains(family) || shownFamilies_.size() < kMaxRtfFontFamilies) {
                shownFamilies_.insert(family);
                f.setFontFamilies(QStringList{family});
            }
        }
        // The automatic colour (an empty table entry or none at all) sets no colour: the text
        // then takes the colour of the widget that shows it.
        if (chr.color >= 0 && std::size_t(chr.color) < colors_.size() && colors_[std::size_t(chr.color)])
            f.setForeground(*colors_[std::size_t(chr.color)]);
        return f;
    }

    // Characters that a QTextDocument reads as structure (block and frame marks, object
    // anchors) or that have no glyph become plain text or go; unpaired surrogates become U+FFFD.
    static QString Clean(const QString& text)
    {
        const QString s = CapCombiningMarks(text);
        QString out;
        out.reserve(s.size());
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar c = s[i];
            // A complete pair is tested before the single surrogate below, which would otherwise
            // replace both halves.
            if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
                out += c;
                out += s[++i];
            } else if (c.isSurrogate()) {
                out += QChar(kUndefined);
            } else if (c == u'\t' || c == QChar::LineSeparator) {
                // Tab is below 0x20, so it has to be let through before the control characters are
                // dropped.
                out += c;
            } else if (c == QChar::ParagraphSeparator) {
                // A paragraph separator would make insertText start a new block; as a line
                // separator it breaks the line and leaves one block for each paragraph.
                out += QChar(QChar::LineSeparator);
            } else if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)) {
                // control characters carry nothing to show
            } else if (c == QChar::ObjectReplacementCharacter || c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1) {
                out += QChar(kUndefined);
            } else {
                out += c;
            }
        }
        return out;
    }

    // A reference, not a copy: the bytes must outlive the parser.
    const QByteArray& data_;
    std::size_t pos_ = 0;
    bool justOpened_ = false;
    int fallbackLeft_ = 0;

    GroupState state_;
    // One entry for each open group, holding the state to return to when it closes.
    std::vector<GroupState> saved_;

    int documentCodePage_ = 1252;
    int defaultFont_ = 0;
    std::map<int, FontEntry> fonts_;
    bool fontOpen_ = false;
    int fontIndex_ = 0;
    int fontCharset_ = -1;
    int fontCodePage_ = 0;
    QByteArray fontName_;
    // Indexed by the number in \cf; an empty entry means the automatic colour.
    std::vector<std::optional<QColor>> colors_;
    std::optional<QColor> colorPending_;

    // The font names the text is shown in: the first kMaxRtfFontFamilies it asks for.
    mutable QSet<QString> shownFamilies_;

    std::vector<Paragraph> paragraphs_;
    std::size_t runCount_ = 0;
    qsizetype characters_ = 0;
    bool overLimit_ = false;
    // True while the paragraph opened by the last break has received no visible text. Formatting
    // words and hidden text leave it set, so Finish can still drop that paragraph.
    bool lastWasParagraph_ = false;
    QByteArray pendingBytes_;
    int pendingCodePage_ = 1252;
    CharState pendingChr_;
};

} // namespace

// Returns false for a null document, for data that is not RTF, passes a limit or costs too much to
// lay out, and when an exception such as a failed allocation occurs. In the cases decided by the
// checks the document keeps its old content.
bool ReadRtf(const QByteArray& data, QTextDocument* doc)
{
    if (!doc)
        return false;
    try {
        Parser parser(data);
        if (!parser.Parse() || !parser.FitsLayout())
            return false;
        // Everything is read and checked before the document is touched; the writing itself is
        // one edit block, laid out once at its end.
        const bool undo = doc->isUndoRedoEnabled();
        // With undo off, loading leaves no steps that a user could undo, and Qt does not keep a
        // second record of the text. The earlier setting is put back afterwards.
        doc->setUndoRedoEnabled(false);
        doc->clear();
        parser.WriteTo(doc);
        doc->setUndoRedoEnabled(undo);
        return true;
    } catch (...) {
        return false;
    }
}

// False when the file could not be read within kMaxRtfFileBytes, and then the document is not
// touched; otherwise the answer of ReadRtf.
bool LoadRtfFile(const QString& path, QTextDocument* doc)
{
    const std::optional<QByteArray> data = ReadRegularFile(path, kMaxRtfFileBytes);
    return data && ReadRtf(*data, doc);
}

// The caller owns the result. Null means the file could not be read or was refused, so a
// half-filled document is not handed out.
std::unique_ptr<QTextDocument> LoadRtfDocument(const QString& path)
{
    auto doc = std::make_unique<QTextDocument>();
    if (!LoadRtfFile(path, doc.get()))
        return nullptr;
    return doc;
}

std::unique_ptr<QTextDocument> LoadRtfDocument(DocumentSource* source, const QString& path)
{
    if (!source)
        return nullptr;
    // The path is made absolute first; a relative one is taken from the current directory of the
    // process.
    const std::optional<QByteArray> data = source->Read(QString(), QFileInfo(path).absoluteFilePath(), kMaxRtfFileBytes);
    auto doc = std::make_unique<QTextDocument>();
    if (!data || !ReadRtf(*data, doc.get()))
        return nullptr;
    return doc;
}
