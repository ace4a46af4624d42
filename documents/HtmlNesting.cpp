/*
 * Scans HTML once, left to right, and measures how deeply its elements nest and how many elements,
 * pictures and table cells it holds. Run() moves from one '<' to the next, lets SkipTag() or
 * SkipRawText() pass over what starts there, and hands names to Open() and Close(). Those two keep
 * a stack of open elements and, beside it, a stack of table grids. A grid gathers rows and cells
 * while its table is open; its total joins the result when the table is popped or the scan ends.
 */
#include "documents/HtmlNesting.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <vector>

#include <QString>

namespace {

bool IsAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsNameChar(QChar c) { return IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u':'; }

bool OneOf(const QString& name, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == QLatin1String(n); });
}

// These are counted but not pushed, since no end tag would come to pop them.
bool IsVoid(const QString& name)
{
    return OneOf(name, {"area", "base", "basefont", "br", "col", "embed", "frame", "hr", "img", "input",
                        "isindex", "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

// Tags inside these are plain text: Run() jumps past the matching end tag, so these elements never
// reach the stack.
bool IsRawText(const QString& name) { return OneOf(name, {"script", "style", "title", "textarea", "xmp"}); }

// Elements whose start ends an open paragraph.
bool ClosesParagraph(const QString& name)
{
    return OneOf(name, {"p", "div", "ul", "ol", "dl", "table", "pre", "blockquote", "h1", "h2", "h3", "h4",
                        "h5", "h6", "hr", "center", "address", "form", "fieldset", "menu", "dir"});
}

// The number in a tag's attribute `name` ("colspan=3", "rowspan = '2'"), or 1 when the
// attribute is missing or holds no number; clamped so that products cannot overflow.
qint64 AttributeNumber(QStringView tag, QLatin1StringView name)
{
    for (qsizetype at = tag.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
         at = tag.indexOf(name, at + 1, Qt::CaseInsensitive)) {
        // Whitespace must come before the name, so the end of "data-colspan" is passed over and
        // the search goes on.
        if (at > 0 && !tag[at - 1].isSpace())
            continue;
        qsizetype i = at + name.size();
        while (i < tag.size() && tag[i].isSpace())
            ++i;
        if (i >= tag.size() || tag[i] != u'=')
            continue;
        ++i;
        while (i < tag.size() && (tag[i].isSpace() || tag[i] == u'"' || tag[i] == u'\''))
            ++i;
        qint64 value = 0;
        bool any = false;
        while (i < tag.size() && tag[i] >= u'0' && tag[i] <= u'9') {
            // Clamping at each digit keeps value * 10 in range however long the number is:
            // "99999999999" ends as 16777216.
            value = std::min<qint64>(value * 10 + (tag[i].unicode() - u'0'), 1 << 24);
            any = true;
            ++i;
        }
        // A span of 0 counts as 1, so a cell takes at least one row and one column.
        return any ? std::max<qint64>(value, 1) : 1;
    }
    return 1;
}

// The grid of one open table as its rows arrive. A cell that spans rows also takes columns in
// the rows below it.
struct TableGrid {
    qint64 rows = 0;
    qint64 columns = 0;     // the widest row so far
    qint64 rowColumns = 0;  // the row being read
    qint64 lastRow = 0;     // the last row a cell reaches into
    qint64 carried = 0;     // columns taken by cells from rows above
    std::map<qint64, qint64> spans; // columns carried, by the row where they stop

    // Rows count from 1. A cell in row 1 with colspan=2 and rowspan=3 is filed under row 4, the
    // first row free of it: rows 2 and 3 start with two columns taken, and opening row 4 releases
    // them. EndRow() has to run before rowColumns is overwritten, or the finished row's width
    // would be lost.
    void NewRow()
    {
        EndRow();
        ++rows;
        while (!spans.empty() && spans.begin()->first <= rows) {
            carried -= spans.begin()->second;
            spans.erase(spans.begin());
        }
        rowColumns = carried;
    }
    void Cell(qint64 colspan, qint64 rowspan)
    {
        // A cell may come with no <tr> before it; it then starts the first row itself.
        if (rows == 0)
            NewRow();
        rowColumns += colspan;
        lastRow = std::max(lastRow, rows + rowspan - 1);
        if (rowspan > 1) {
            spans[rows + rowspan] += colspan;
            carried += colspan;
        }
    }
    void EndRow() { columns = std::max(columns, rowColumns); }
    // Cells may reach below the last row, so the larger row count is used: one row with a single
    // cell of colspan=3 and rowspan=5 gives 5 x 3 = 15.
    qint64 Cells()
    {
        EndRow();
        return std::min<qint64>(std::max(rows, lastRow) * columns, qint64(1) << 40);
    }
};

class Scanner {
public:
    Scanner(QStringView html, int maxDepth, int maxTableDepth)
        : s_(html), maxDepth_(maxDepth), maxTableDepth_(maxTableDepth) {}

    HtmlNesting Run()
    {
        qsizetype i = 0;
        const qsizetype n = s_.size();
        while (i < n && !Exceeded()) {
            i = s_.indexOf(u'<', i);
            if (i < 0)
                break;
            if (s_.mid(i).startsWith(u"<!--")) {
                // A comment that is never closed takes the rest of the text with it.
                const qsizetype end = s_.indexOf(u"-->", i + 4);
                i = end < 0 ? n : end + 3;
            } else if (i + 1 < n && (s_[i + 1] == u'!' || s_[i + 1] == u'?')) {
                i = SkipTag(i + 2);
            } else if (i + 2 < n && s_[i + 1] == u'/' && IsAsciiLetter(s_[i + 2])) {
                qsizetype j = i + 2;
                const QString name = Name(j);
                i = SkipTag(j);
                Close(name);
            } else if (i + 1 < n && IsAsciiLetter(s_[i + 1])) {
                qsizetype j = i + 1;
                const QString name = Name(j);
                bool selfClosing = false;
                i = SkipTag(j, &selfClosing);
                ++result_.elements;
                if (name == QLatin1String("img"))
                    ++result_.pictures;
                if (IsRawText(name)) {
                    const qsizetype start = i;
                    i = SkipRawText(i, name);
                    if (name == QLatin1String("style"))
                        result_.styleText += s_.mid(start, i - start);
                } else {
                    // A cell counts even when written self-closing, though such a tag opens
                    // nothing. Outside a table there is no grid to add it to.
                    if (!tables_.empty() && (name == QLatin1String("td") || name == QLatin1String("th"))) {
                        const QStringView tag = s_.mid(j, i - j);
                        tables_.back().Cell(AttributeNumber(tag, QLatin1StringView("colspan")),
                                            AttributeNumber(tag, QLatin1StringView("rowspan")));
                    }
                    if (!IsVoid(name) && !selfClosing)
                        Open(name);
                }
            } else {
                ++i;
            }
        }
        // Tables still open at the end of the text, or when a limit stopped the scan, count as far
        // as they were read.
        while (!tables_.empty()) {
            result_.tableCells = std::min<qint64>(result_.tableCells + tables_.back().Cells(), qint64(1) << 40);
            tables_.pop_back();
        }
        return result_;
    }

private:
    // A value equal to its limit is still allowed. Past it the scan stops at once, so the other
    // counts then cover only the text read so far.
    bool Exceeded() const { return result_.depth > maxDepth_ || result_.tableDepth > maxTableDepth_; }

    // Leaves j past the whole name even when the returned text is cut. Start and end tags are cut
    // alike, so a long name still matches itself.
    QString Name(qsizetype& j) const
    {
        const qsizetype start = j;
        while (j < s_.size() && IsNameChar(s_[j]))
            ++j;
        // Longer names are no HTML element; cut them so that comparing stays cheap.
        return s_.mid(start, std::min<qsizetype>(j - start, 16)).toString().toLower();
    }

    // Past the '>' that ends the tag begun before `j`, with quoted attribute values skipped.
    qsizetype SkipTag(qsizetype j, bool* selfClosing = nullptr) const
    {
        QChar quote;
        QChar last;
        for (; j < s_.size(); ++j) {
            const QChar c = s_[j];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                // `last` ignores spaces and quoted text, so "<div / >" is self-closing and "<div
                // title='/'>" is not.
                if (selfClosing)
                    *selfClosing = last == u'/';
                return j + 1;
            } else if (!c.isSpace()) {
                last = c;
            }
        }
        // A missing '>' or an open quote runs to the end of the text, which also ends the loop in
        // Run().
        return j;
    }

    qsizetype SkipRawText(qsizetype i, const QString& name) const
    {
        const QString end = QLatin1String("</") + name;
        const qsizetype at = s_.indexOf(end, i, Qt::CaseInsensitive);
        // Without an end tag the rest of the text counts as the element's content.
        return at < 0 ? s_.size() : SkipTag(at + end.size());
    }

    // The innermost open element named in `names`, searching no further out than an element
    // named in `scope`; -1 when there is none.
    qsizetype FindOpen(std::initializer_list<const char*> names, std::initializer_list<const char*> scope) const
    {
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
            if (OneOf(stack_[std::size_t(k)], names))
                return k;
            if (OneOf(stack_[std::size_t(k)], scope))
                return -1;
        }
        return -1;
    }

    // Closes entry k and everything inside it; -1 closes nothing, so a FindOpen() result can be
    // passed straight in. Each "table" entry in stack_ has its grid in tables_, in the same order.
    // Both must be popped together, or later cells would land in the wrong grid.
    void PopTo(qsizetype k)
    {
        if (k < 0)
            return;
        for (std::size_t m = std::size_t(k); m < stack_.size(); ++m)
            if (stack_[m] == QLatin1String("table") && !tables_.empty()) {
                result_.tableCells = std::min<qint64>(result_.tableCells + tables_.back().Cells(), qint64(1) << 40);
                tables_.pop_back();
            }
        stack_.resize(std::size_t(k));
    }

    // Implied ends come before the push, so siblings do not add up: in "<ul><li>a<li>b" the second
    // li replaces the first and the depth stays 2. The second list of names in each search stops
    // it at the enclosing container, so in "<ul><li><ul><li>" the outer li stays open and the
    // depth is 4.
    void Open(const QString& name)
    {
        static constexpr std::initializer_list<const char*> kBlockScope = {"td", "th", "table", "body", "html", "button", "caption"};
        if (ClosesParagraph(name))
            PopTo(FindOpen({"p"}, kBlockScope));
        if (name == QLatin1String("li"))
            PopTo(FindOpen({"li"}, {"ul", "ol", "menu", "dir", "td", "th", "table"}));
        else if (name == QLatin1String("dt") || name == QLatin1String("dd"))
            PopTo(FindOpen({"dt", "dd"}, {"dl", "td", "th", "table"}));
        else if (name == QLatin1String("td") || name == QLatin1String("th"))
            PopTo(FindOpen({"td", "th"}, {"tr", "table"}));
        else if (name == QLatin1String("tr"))
            PopTo(FindOpen({"tr"}, {"table"}));
        else if (OneOf(name, {"thead", "tbody", "tfoot"}))
            PopTo(FindOpen({"thead", "tbody", "tfoot"}, {"table"}));
        else if (name == QLatin1String("option"))
            PopTo(FindOpen({"option"}, {"select"}));

        stack_.push_back(name);
        if (name == QLatin1String("table"))
            tables_.emplace_back();
        else if (name == QLatin1String("tr") && !tables_.empty())
            tables_.back().NewRow();
        result_.depth = std::max(result_.depth, int(stack_.size()));
        result_.tableDepth = std::max(result_.tableDepth, int(tables_.size()));
    }

    // An end tag with no open element of its name is ignored. In "<b><i></b>" the end tag closes
    // both elements.
    void Close(const QString& name)
    {
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
            if (stack_[std::size_t(k)] == name) {
                PopTo(k);
                return;
            }
        }
    }

    // Only a view: the text given to Measure() has to stay alive during the scan.
    QStringView s_;
    int maxDepth_;
    int maxTableDepth_;
    std::vector<QString> stack_;
    std::vector<TableGrid> tables_; // the open tables, outermost first
    HtmlNesting result_;
};

} // namespace

HtmlNesting HtmlNesting::Measure(QStringView html, int maxDepth, int maxTableDepth)
{
    return Scanner(html, maxDepth, maxTableDepth).Run();
}
