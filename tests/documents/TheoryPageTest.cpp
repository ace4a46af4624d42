// The shipped theory page, loaded the way the window loads it: the program's HTML viewer
// pointed at the file's local URL. Checks what a user would notice on the page: a title, text that
// decoded as Russian, pictures that load at the size the page gives them, table-of-contents
// links that land on an anchor, and nothing that reaches outside the page's folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include "documents/HtmlViewer.h"

namespace {

const QString kPagePath = QStringLiteral(KESTRANE_THEORY_PAGE);

struct PageContents {
    QStringList images;          // image names as the page writes them
    QList<QTextImageFormat> imageFormats;
    QStringList links;           // anchor targets
    QSet<QString> anchorNames;   // named anchors
};

PageContents Walk(const QTextDocument& doc)
{
    PageContents page;
    // Blocks run through table cells as well, in document order.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                page.images << format.toImageFormat().name();
                page.imageFormats << format.toImageFormat();
            }
            if (format.isAnchor()) {
                if (!format.anchorHref().isEmpty())
                    page.links << format.anchorHref();
                for (const QString& name : format.anchorNames())
                    page.anchorNames.insert(name);
            }
        }
    }
    return page;
}

class TheoryPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(kPagePath)) << qPrintable(kPagePath);
        browser_.setSource(QUrl::fromLocalFile(kPagePath));
    }

    HtmlViewer browser_;
};

TEST_F(TheoryPage, HasTitleAndDecodedRussianText)
{
    EXPECT_FALSE(browser_.documentTitle().trimmed().isEmpty());

    const QString text = browser_.toPlainText();
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter)) << "the page did not decode cleanly";
    // The title and the body are Russian: Cyrillic letters, not mojibake.
    for (const QString& s : {browser_.documentTitle(), text}) {
        const bool cyrillic = std::any_of(s.begin(), s.end(), [](QChar c) {
            return c.script() == QChar::Script_Cyrillic;
        });
        EXPECT_TRUE(cyrillic) << qPrintable(s.left(80));
    }
}

TEST_F(TheoryPage, EveryImageExistsAndLoadsAtItsStatedSize)
{
    const PageContents page = Walk(*browser_.document());
    ASSERT_FALSE(page.images.isEmpty()) << "the page shows no pictures";

    const QUrl base = QUrl::fromLocalFile(kPagePath);
    for (qsizetype i = 0; i < page.images.size(); ++i) {
        const QString& name = page.images[i];
        SCOPED_TRACE(name.toStdString());
        const QUrl url = QUrl(name);
        EXPECT_TRUE(url.isRelative()) << "pictures are referenced relative to the page";

        const QString file = base.resolved(url).toLocalFile();
        ASSERT_TRUE(QFileInfo(file).isFile()) << qPrintable(file);
        const QImage image(file);
        ASSERT_FALSE(image.isNull()) << "not a readable picture: " << qPrintable(file);

        // The viewer must find it too: it resolves the name against the page's own URL.
        const QVariant data = browser_.loadResource(QTextDocument::ImageResource, url);
        const QImage viewed = data.userType() == QMetaType::QImage
                                  ? data.value<QImage>()
                                  : QImage::fromData(data.toByteArray());
        EXPECT_FALSE(viewed.isNull()) << "the viewer cannot load it";

        // A stated size that differs from the file would rescale the figure and blur it.
        const QTextImageFormat& format = page.imageFormats[i];
        if (format.hasProperty(QTextFormat::ImageWidth)) {
            EXPECT_EQ(qRound(format.width()), image.width());
        }
        if (format.hasProperty(QTextFormat::ImageHeight)) {
            EXPECT_EQ(qRound(format.height()), image.height());
        }
    }
}

TEST_F(TheoryPage, LinksStayOnThePage)
{
    const PageContents page = Walk(*browser_.document());
    for (const QString& link : page.links) {
        SCOPED_TRACE(link.toStdString());
        ASSERT_TRUE(link.startsWith(QLatin1Char('#'))) << "only links within the page";
        EXPECT_TRUE(page.anchorNames.contains(link.mid(1))) << "no anchor of that name";
    }
}

TEST_F(TheoryPage, HasNoExternalReferencesOrScripts)
{
    QFile file(kPagePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString source = QString::fromUtf8(file.readAll());

    // Anywhere in the source: attributes, style sheet or text.
    const char* const forbidden[] = {"http:", "https:", "ftp:", "javascript:", "<script",
                                     "file:", "mailto:", "@import"};
    for (const char* token : forbidden)
        EXPECT_FALSE(source.contains(QLatin1String(token), Qt::CaseInsensitive)) << token;

    // And in what the viewer made of it.
    const PageContents page = Walk(*browser_.document());
    for (const QString& target : page.links + page.images) {
        const QUrl url(target);
        EXPECT_TRUE(url.scheme().isEmpty()) << qPrintable(target);
    }
}


// The page's source as written: what the document drops (alt texts) is checked here.
QString PageSource()
{
    QFile file(kPagePath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every picture is a numbered figure: the caption after the N-th picture starts «Рис. N.», and
// the text refers to it somewhere else as well («рис. N»), so none is left for the reader to
// find on their own.
TEST_F(TheoryPage, EveryFigureIsNumberedAndReferredTo)
{
    const QString source = PageSource();
    static const QRegularExpression img(QStringLiteral("<img\\b[^>]*>"));
    static const QRegularExpression caption(QStringLiteral("Рис\\.(?:&nbsp;|\\s)(\\d+)\\."));
    QList<qsizetype> ends;
    for (auto it = img.globalMatch(source); it.hasNext();)
        ends << it.next().capturedEnd();
    ASSERT_FALSE(ends.isEmpty());

    // In the text as shown, no-break spaces read as spaces.
    const QString text = browser_.toPlainText();
    for (qsizetype i = 0; i < ends.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        SCOPED_TRACE("picture " + std::to_string(number));
        const QRegularExpressionMatch m = caption.match(source, ends[i]);
        ASSERT_TRUE(m.hasMatch()) << "no caption after the picture";
        EXPECT_TRUE(i + 1 == ends.size() || m.capturedStart() < ends[i + 1]) << "its caption is not next to it";
        EXPECT_EQ(m.captured(1).toInt(), number);

        const QRegularExpression mention(QStringLiteral("[Рр]ис\\.\\s%1(?!\\d)").arg(number));
        EXPECT_GE(text.count(mention), 2) << "named only in its own caption";
    }
}

// Every picture has an alt text; a picture of a Julia set, a sketch or an orbit names its C,
// written as the text writes numbers: the minus sign, not a hyphen.
TEST_F(TheoryPage, EveryPictureHasAnAltTextGivingItsC)
{
    const QString source = PageSource();
    static const QRegularExpression img(QStringLiteral("<img\\b[^>]*\\bsrc=\"([^\"]*)\"[^>]*>"));
    static const QRegularExpression alt(QStringLiteral("\\balt=\"([^\"]*)\""));
    static const QRegularExpression givesC(QStringLiteral("C = (?:−?\\d|i\\b)"));
    static const QRegularExpression hyphenMinus(QStringLiteral("(?:^|[\\s(])-\\d"));
    int pictures = 0;
    for (auto it = img.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString file = QFileInfo(m.captured(1)).fileName();
        SCOPED_TRACE(file.toStdString());
        ++pictures;
        const QRegularExpressionMatch a = alt.match(m.captured(0));
        ASSERT_TRUE(a.hasMatch());
        const QString text = a.captured(1);
        EXPECT_FALSE(text.trimmed().isEmpty());
        EXPECT_FALSE(text.contains(hyphenMinus)) << qPrintable(text);
        for (const char* prefix : {"julia_", "sketch_", "orbit_"}) {
            if (file.startsWith(QLatin1String(prefix))) {
                EXPECT_TRUE(text.contains(givesC)) << qPrintable(text);
            }
        }
    }
    EXPECT_GT(pictures, 0);
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
