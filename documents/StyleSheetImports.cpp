#include "documents/StyleSheetImports.h"

namespace {

class HeadReader {
public:
    explicit HeadReader(QStringView css) : s_(css) {}

    // Passes white space, comments and the HTML comment marks that may wrap a sheet.
    void SkipSpace()
    {
        for (;;) {
            while (i_ < s_.size() && s_[i_].isSpace())
                ++i_;
            if (At(u"/*")) {
                const qsizetype end = s_.indexOf(u"*/", i_ + 2);
                i_ = end < 0 ? s_.size() : end + 2;
            } else if (At(u"<!--")) {
                i_ += 4;
            } else if (At(u"-->")) {
                i_ += 3;
            } else {
                return;
            }
        }
    }

    // True, and past it, when the text goes on with `keyword` (ASCII, any case) and then
    // something that cannot continue the keyword.
    bool TakeKeyword(QStringView keyword)
    {
        if (i_ + keyword.size() > s_.size() || s_.mid(i_, keyword.size()).compare(keyword, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype after = i_ + keyword.size();
        if (after < s_.size() && (s_[after].isLetterOrNumber() || s_[after] == u'-' || s_[after] == u'_'))
            return false;
        i_ = after;
        return true;
    }

    // A quoted string, its quotes taken off; escapes are kept as written.
    bool TakeString(QString& text)
    {
        if (i_ >= s_.size() || (s_[i_] != u'"' && s_[i_] != u'\''))
            return false;
        const QChar quote = s_[i_];
        qsizetype j = i_ + 1;
        while (j < s_.size() && s_[j] != quote) {
            if (s_[j] == u'\n')
                return false;
            if (s_[j] == u'\\')
                ++j;
            ++j;
        }
        if (j >= s_.size())
            return false;
        text = s_.mid(i_ + 1, j - i_ - 1).toString();
        i_ = j + 1;
        return true;
    }

    // "url(" with a quoted or a bare address, then ")".
    bool TakeUrl(QString& text)
    {
        if (!TakeKeyword(u"url") || i_ >= s_.size() || s_[i_] != u'(')
            return false;
        ++i_;
        SkipSpace();
        if (!TakeString(text)) {
            const qsizetype start = i_;
            while (i_ < s_.size() && s_[i_] != u')' && !s_[i_].isSpace())
                ++i_;
            text = s_.mid(start, i_ - start).toString();
        }
        SkipSpace();
        if (i_ >= s_.size() || s_[i_] != u')' || text.isEmpty())
            return false;
        ++i_;
        return true;
    }

    // The rest of the statement up to its semicolon, which it passes.
    bool TakeUntilSemicolon(QString& text)
    {
        const qsizetype end = s_.indexOf(u';', i_);
        if (end < 0)
            return false;
        text = s_.mid(i_, end - i_).toString();
        i_ = end + 1;
        return true;
    }

    qsizetype Position() const { return i_; }
    void SetPosition(qsizetype i) { i_ = i; }

private:
    bool At(QStringView text) const { return s_.mid(i_).startsWith(text); }

    QStringView s_;
    qsizetype i_ = 0;
};

bool ForScreen(const QString& media)
{
    const QStringList list = media.split(u',', Qt::SkipEmptyParts);
    if (media.trimmed().isEmpty())
        return true;
    for (const QString& m : list) {
        const QString name = m.trimmed();
        if (name.compare(QLatin1String("screen"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

StyleSheetImports StyleSheetImports::Split(QStringView css)
{
    StyleSheetImports result;
    HeadReader r(css);
    r.SkipSpace();
    if (r.TakeKeyword(u"@charset")) {
        QString ignored;
        if (!r.TakeUntilSemicolon(ignored))
            return {{}, QString()};
    }
    for (;;) {
        r.SkipSpace();
        const qsizetype start = r.Position();
        if (!r.TakeKeyword(u"@import"))
            break;
        r.SkipSpace();
        QString href;
        QString media;
        if (!(r.TakeString(href) || r.TakeUrl(href)) || !r.TakeUntilSemicolon(media)) {
            // Not an import Qt would follow: the head ends here, and Qt passes over the rest of
            // this statement as an unknown rule.
            r.SetPosition(start);
            break;
        }
        if (ForScreen(media))
            result.hrefs << href;
    }
    result.rest = css.mid(r.Position()).toString();
    return result;
}
