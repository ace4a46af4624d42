// The theory page's viewer with crafted pages in a folder the test makes: what it refuses to
// show, what it never opens, what it reads only once, and what a click on each kind of link
// does. Files are watched with inotify, so an open from any code path, Qt's included, counts.

#include <gtest/gtest.h>

#include <memory>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include "documents/HtmlViewer.h"

// Names in failure messages as text.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Names of the files opened in the watched folders since the last call.
class OpenWatch {
public:
    explicit OpenWatch(const QStringList& folders)
    {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        for (const QString& f : folders)
            inotify_add_watch(fd_, QFile::encodeName(f).constData(), IN_OPEN);
    }
    ~OpenWatch() { close(fd_); }
    bool Ok() const { return fd_ >= 0; }

    QStringList Opened()
    {
        QStringList names;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                names << (e->len ? QString::fromUtf8(e->name) : QStringLiteral("(the folder itself)"));
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        return names;
    }

private:
    int fd_ = -1;
};

// Stands in for the user's browser and mail program.
class Desktop : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
    Q_INVOKABLE void Open(const QUrl& url) { opened << url; }
};

QString Nest(const QString& open, const QString& close, int depth)
{
    return open.repeated(depth) + QStringLiteral("deep") + close.repeated(depth);
}

class Viewer : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        const QDir root(tmp_.path());
        ASSERT_TRUE(root.mkdir("page") && root.mkdir("outside"));
        page_ = QDir(root.filePath("page"));
        outside_ = QDir(root.filePath("outside"));
        // As in the program, which shows the page of the folder it was started in.
        old_ = QDir::currentPath();
        QDir::setCurrent(page_.path());
    }
    void TearDown() override
    {
        viewer_.reset();
        QDir::setCurrent(old_);
    }

    static void Write(const QString& path, const QByteArray& data)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    static void Picture(const QString& path, QColor colour)
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(path, "PNG"));
    }

    // Shows `html` as the page "teorfrac.htm" in the page folder.
    HtmlViewer& Show(const QByteArray& html)
    {
        Write(page_.filePath("teorfrac.htm"), html);
        viewer_ = std::make_unique<HtmlViewer>();
        viewer_->resize(600, 400);
        viewer_->show();
        viewer_->setSource(QUrl::fromLocalFile(page_.filePath("teorfrac.htm")));
        return *viewer_;
    }
    // Paints the viewer as the screen would, a few times over.
    QImage Paint(int times = 3)
    {
        QImage last;
        for (int i = 0; i < times; ++i) {
            viewer_->viewport()->repaint();
            last = viewer_->grab().toImage();
        }
        return last;
    }

    QTemporaryDir tmp_;
    QDir page_;
    QDir outside_;
    QString old_;
    std::unique_ptr<HtmlViewer> viewer_;
};

TEST_F(Viewer, PagesTooLargeOrTooDeepAreNotShown)
{
    const QString start = QStringLiteral("<html><body>");
    const QString end = QStringLiteral("</body></html>");
    const QString table = QStringLiteral("<table><tr><td>");
    const QString tableEnd = QStringLiteral("</td></tr></table>");
    const auto padded = [&](qint64 size) {
        // A page of the given size that costs nothing to lay out: mostly one comment.
        const QByteArray head = "<html><body><p>shown</p><!--";
        const QByteArray tail = "--></body></html>";
        return head + QByteArray(int(size - head.size() - tail.size()), 'x') + tail;
    };
    QByteArray utf16 = "\xFF\xFE";
    {
        QStringEncoder encoder(QStringEncoder::Utf16LE);
        utf16 += encoder.encode(start + Nest("<div>", "</div>", 20000) + end);
    }
    struct Case {
        const char* name;
        QByteArray html;
        bool shown;
    };
    const Case cases[] = {
        {"4000 nested tables", (start + Nest(table, tableEnd, 4000) + end).toUtf8(), false},
        {"1000 nested tables", (start + Nest(table, tableEnd, 1000) + end).toUtf8(), false},
        {"tables one past the limit", (start + Nest(table, tableEnd, HtmlViewer::kMaxTableDepth + 1) + end).toUtf8(), false},
        {"tables at the limit", (start + Nest(table, tableEnd, HtmlViewer::kMaxTableDepth) + end).toUtf8(), true},
        {"20000 nested divisions", (start + Nest("<div>", "</div>", 20000) + end).toUtf8(), false},
        {"20000 nested lists", (start + Nest("<ul><li>", "</li></ul>", 20000) + end).toUtf8(), false},
        {"20000 bold tags never closed", (start + QStringLiteral("<b>").repeated(20000) + "deep" + end).toUtf8(), false},
        {"the same divisions in UTF-16", utf16, false},
        {"divisions one past the limit", (start + Nest("<div>", "</div>", HtmlViewer::kMaxTagDepth - 1) + end).toUtf8(), false},
        {"divisions at the limit", (start + Nest("<div>", "</div>", HtmlViewer::kMaxTagDepth - 2) + end).toUtf8(), true},
        // Elements that end without an end tag do not add up.
        {"unclosed paragraphs, items and cells",
         (start + QStringLiteral("<p>deep").repeated(3000) + QStringLiteral("<ul>") + QStringLiteral("<li>x").repeated(500) +
          QStringLiteral("</ul><table>") + QStringLiteral("<tr><td>a<td>b").repeated(300) + QStringLiteral("</table>") + end)
             .toUtf8(),
         true},
        {"a page at the size limit", padded(HtmlViewer::kMaxPageBytes), true},
        // The costliest page the limits let through, for Qt's layout: tables nested as deep as
        // allowed, again and again up to the size limit.
        {"nested tables up to the size limit", [&] {
             const QByteArray one = (Nest(table, tableEnd, HtmlViewer::kMaxTableDepth)).toUtf8();
             QByteArray html = "<html><body>";
             while (html.size() + one.size() + 20 < HtmlViewer::kMaxPageBytes)
                 html += one;
             return html + "</body></html>";
         }(), true},
        // Qt's layout takes time in the square of a word's length when it breaks the word.
        {"one word as long as a page may be",
         "<html><body><p>shown " + QByteArray(int(HtmlViewer::kMaxPageBytes) - 50, 'w') + "</p></body></html>", true},
        {"a page one byte over", padded(HtmlViewer::kMaxPageBytes + 1), false},
        // Qt's layout stops working for good past about 8.4 million pixels.
        {"40000 lines of 300 pixels",
         "<html><body><p style=\"font-size:300px\">" + QByteArray("W<br>").repeated(40000) + "</p></body></html>", false},
        {"a page as tall as allowed",
         "<html><body><p style=\"font-size:300px\">shown" + QByteArray("W<br>").repeated(2000) + "</p></body></html>", true},
        {"style rules times elements past the budget",
         "<html><head><style>" + QByteArray("*{color:red}").repeated(1000) + "</style></head><body>" +
             QByteArray("<b>x</b>").repeated(1001) + "</body></html>", false},
        {"style rules times elements within the budget",
         "<html><head><style>" + QByteArray("*{color:red}").repeated(100) + "</style></head><body>shown" +
             QByteArray("<b>x</b>").repeated(9000) + "</body></html>", true},
        {"a table grid past the limit",
         "<html><body><table>" + QByteArray("<tr><td colspan=\"20000\">x</td></tr>").repeated(6) + "</table></body></html>", false},
        {"a table spanning rows past the limit",
         "<html><body><table><tr><td rowspan=\"1000000\">x</td>" + QByteArray("<td>x</td>").repeated(10) + "</tr></table></body></html>", false},
        // Qt's reader takes time in the square of the pictures in a paragraph.
        {"pictures one past the limit",
         "<html><body>" + QByteArray("<img src=p.png width=8 height=8>").repeated(HtmlViewer::kMaxPictures + 1) + "</body></html>", false},
        {"pictures at the limit",
         "<html><body>shown" + QByteArray("<img src=p.png width=8 height=8>").repeated(HtmlViewer::kMaxPictures) + "</body></html>", true},
        {"a table grid within the limit",
         "<html><body><table>" + QByteArray("<tr><td colspan=\"900\">shown</td></tr>").repeated(100) + "</table></body></html>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HtmlViewer& v = Show(c.html);
        if (c.shown) {
            EXPECT_EQ(v.source(), QUrl::fromLocalFile(page_.filePath("teorfrac.htm")));
            EXPECT_TRUE(v.toPlainText().contains(c.html.contains("shown") ? "shown" : "deep"));
            Paint(1);
        } else {
            EXPECT_TRUE(v.source().isEmpty());
            EXPECT_TRUE(v.toPlainText().isEmpty());
        }
    }
}

TEST_F(Viewer, APageThatIsNoRegularFileIsNotShown)
{
    ASSERT_EQ(mkfifo(QFile::encodeName(page_.filePath("fifo.htm")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), page_.filePath("zero.htm")));
    ASSERT_TRUE(page_.mkdir("folder.htm"));
    for (const char* name : {"fifo.htm", "zero.htm", "folder.htm", "missing.htm"}) {
        SCOPED_TRACE(name);
        HtmlViewer v;
        v.setSource(QUrl::fromLocalFile(page_.filePath(QLatin1String(name))));
        EXPECT_TRUE(v.source().isEmpty());
        EXPECT_TRUE(v.toPlainText().isEmpty());
    }
}

TEST_F(Viewer, NothingOutsideThePageFolderIsOpened)
{
    for (const char* name : {"secret.png", "absolute.png", "file-url.png", "body.png", "cell.png", "styled.png", "linked.png"})
        Picture(outside_.filePath(QLatin1String(name)), Qt::blue);
    Write(outside_.filePath("style.css"), "p { color: red; }");
    Picture(page_.filePath("inside.png"), Qt::red);
    ASSERT_TRUE(QFile::link(outside_.filePath("linked.png"), page_.filePath("link.png")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), page_.filePath("zero.png")));
    ASSERT_EQ(mkfifo(QFile::encodeName(page_.filePath("fifo.png")).constData(), 0600), 0);

    const QString out = outside_.path();
    const QString html = QStringLiteral(
        "<html><head><link rel=\"stylesheet\" href=\"../outside/style.css\"></head>"
        "<body background=\"%1/body.png\"><p>Start</p>"
        "<img src=\"inside.png\" width=\"64\" height=\"64\">"
        "<img src=\"../outside/secret.png\"><img src=\"%1/absolute.png\"><img src=\"file://%1/file-url.png\">"
        "<img src=\"link.png\"><img src=\"zero.png\"><img src=\"fifo.png\"><img src=\"/dev/zero\">"
        "<img src=\"/dev/stdin\"><img src=\"figures/../../outside/secret.png\">"
        "<table background=\"../outside/cell.png\"><tr><td>cell</td></tr></table>"
        "<p style=\"background-image: url(../outside/styled.png)\">styled</p></body></html>").arg(out);

    OpenWatch watch({out});
    ASSERT_TRUE(watch.Ok());
    HtmlViewer& v = Show(html.toUtf8());
    const QImage shot = Paint();
    v.verticalScrollBar()->setValue(v.verticalScrollBar()->maximum());
    Paint();

    EXPECT_EQ(watch.Opened(), QStringList());
    EXPECT_TRUE(v.toPlainText().contains("Start"));
    EXPECT_TRUE(v.toPlainText().contains("cell"));
    // The picture inside the folder is shown.
    bool red = false;
    for (int y = 0; y < shot.height() && !red; ++y)
        for (int x = 0; x < shot.width() && !red; ++x)
            red = shot.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_TRUE(red) << "inside.png is not on the page";
}

TEST_F(Viewer, EachPictureIsReadOnceHoweverOftenThePagePaints)
{
    Write(page_.filePath("broken.png"), "this is no picture");
    Picture(page_.filePath("good.png"), Qt::green);
    OpenWatch watch({page_.path()});
    ASSERT_TRUE(watch.Ok());
    Show("<html><body><p>pictures</p><img src=\"broken.png\"><img src=\"good.png\">"
         "<img src=\"missing.png\"><img src=\"./broken.png\"></body></html>");
    // The kernel merges repeated opens of one file into one event until they are read, so
    // the events are collected after every paint: a count is the number of paints that read.
    QStringList opened = watch.Opened();
    for (int i = 0; i < 6; ++i) {
        if (i == 3)
            viewer_->resize(300, 200);
        Paint(1);
        opened += watch.Opened();
    }
    EXPECT_EQ(opened.count("good.png"), 1) << opened.join(", ").toStdString();
    EXPECT_EQ(opened.count("broken.png"), 1) << opened.join(", ").toStdString();
    EXPECT_EQ(opened.count("missing.png"), 0);
}

// Style sheets the page links or imports: the viewer follows the imports itself, 8 levels deep
// at most, and Qt is never asked for an imported sheet, so it never recurses on its own.
class ImportWatch : public HtmlViewer {
public:
    QStringList sheetsAsked;
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type == QTextDocument::StyleSheetResource)
            sheetsAsked << name.fileName();
        return HtmlViewer::loadResource(type, name);
    }
};

// True when the paragraph whose text is `word` is drawn in red.
bool Red(const QTextDocument* doc, const QString& word)
{
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (b.text() == word)
            return b.begin().fragment().charFormat().foreground().color() == QColor(Qt::red);
    return false;
}

TEST_F(Viewer, ImportsAreFollowedHereWithinTheirBounds)
{
    // A chain c0.css -> c1.css -> ... in which sheet i makes class "s<i>" red.
    for (int i = 0; i < 12; ++i)
        Write(page_.filePath(QStringLiteral("c%1.css").arg(i)),
              QStringLiteral("@import \"c%1.css\";\n.s%2 { color: #ff0000 }").arg(i + 1).arg(i).toUtf8());
    // Each way of writing the head of a sheet that Qt's reader follows, and two it does not.
    Write(page_.filePath("head.css"), "@charset \"utf-8\"; <!-- /* note */ @import url( \"u.css\" ) ;\n"
                                      "@import url(bare.css) screen, print; @import 'single.css' all;"
                                      "@import \"print.css\" print; --> .own { color: #ff0000 } @import \"late.css\";");
    for (const char* name : {"u", "bare", "single", "print", "late"})
        Write(page_.filePath(QLatin1String(name) + ".css"),
              QStringLiteral(".%1 { color: #ff0000 }").arg(QLatin1String(name)).toUtf8());
    QByteArray chainBody;
    for (int i = 0; i < 12; ++i)
        chainBody += "<p class=s" + QByteArray::number(i) + ">" + QByteArray::number(i) + "</p>";
    QStringList chainRed;
    for (int i = 0; i < HtmlViewer::kMaxImportDepth; ++i)
        chainRed << QString::number(i);

    struct Case {
        const char* name;
        QByteArray head;
        QByteArray body;
        QStringList red;         // the paragraphs drawn red
        QStringList sheetsAsked; // by Qt, for both the measuring read and the page shown
    };
    const Case cases[] = {
        {"a chain of imports from a linked sheet", "<link rel=stylesheet type=text/css href=c0.css>", chainBody, chainRed,
         {"c0.css", "c0.css"}},
        {"a chain of imports from the page's style", "<style>@import \"c0.css\";</style>", chainBody, chainRed,
         {"c0.css", "c0.css"}},
        {"every way of writing an import", "<link rel=stylesheet type=text/css href=head.css>",
         "<p class=u>u</p><p class=bare>bare</p><p class=single>single</p><p class=print>print</p>"
         "<p class=late>late</p><p class=own>own</p>",
         {"u", "bare", "single", "own"}, {"head.css", "head.css"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(page_.filePath("teorfrac.htm"), "<html><head>" + c.head + "</head><body>" + c.body + "</body></html>");
        ImportWatch v;
        v.resize(600, 400);
        v.show();
        v.setSource(QUrl::fromLocalFile(page_.filePath("teorfrac.htm")));
        QStringList red;
        for (QTextBlock b = v.document()->begin(); b.isValid(); b = b.next())
            if (Red(v.document(), b.text()))
                red << b.text();
        EXPECT_EQ(red, c.red);
        EXPECT_EQ(v.sheetsAsked, c.sheetsAsked);
    }
}

// Where the link leads, what the desktop should be asked to open (if anything), and whether
// the page shown stays.
TEST_F(Viewer, LinksOpenTheWebInTheBrowserAndNothingElseOutside)
{
    Write(outside_.filePath("page.htm"), "<html><body>outside page</body></html>");
    Write(page_.filePath("second.htm"), "<html><body>second page</body></html>");
    ASSERT_EQ(mkfifo(QFile::encodeName(page_.filePath("fifo.htm")).constData(), 0600), 0);
    struct Case {
        QString href;
        QUrl opened;       // asked of the desktop; empty: nothing
    };
    const Case cases[] = {
        {"http://example.org/fractals", QUrl("http://example.org/fractals")},
        {"https://example.org/julia?c=1", QUrl("https://example.org/julia?c=1")},
        {"mailto:author@example.org", {}},
        {"ftp://example.org/", {}},
        {"javascript:alert(1)", {}},
        {"/etc/passwd", {}},
        {"file:///proc/self/environ", {}},
        {"../outside/page.htm", {}},
        {"fifo.htm", {}},
    };
    QString links = QStringLiteral("<p><a href=\"#end\">to the end</a></p>");
    for (const Case& c : cases)
        links += QStringLiteral("<p><a href=\"%1\">link %1</a></p>").arg(c.href);
    links += QStringLiteral("<p><a href=\"second.htm\">the second page</a></p>");
    const QString html = QStringLiteral("<html><body>%1<p style=\"margin-top: 3000px\"><a name=\"end\">End</a></p></body></html>").arg(links);

    Desktop desktop;
    for (const char* scheme : {"http", "https", "mailto", "ftp", "file", "javascript"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &desktop, "Open");
    OpenWatch watch({outside_.path()});
    HtmlViewer& v = Show(html.toUtf8());
    const QUrl page = v.source();
    const QString text = v.toPlainText();
    ASSERT_TRUE(text.contains("End"));

    const auto click = [&](const QString& href) {
        v.verticalScrollBar()->setValue(0);
        QTextDocument* doc = v.document();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().anchorHref() == href) {
                    QTextCursor at(doc);
                    at.setPosition(it.fragment().position() + it.fragment().length() / 2);
                    v.setTextCursor(at);
                    v.ensureCursorVisible();
                    QTest::mouseClick(v.viewport(), Qt::LeftButton, Qt::NoModifier, v.cursorRect(at).center());
                    QApplication::processEvents();
                    return true;
                }
        return false;
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.href.toStdString());
        desktop.opened.clear();
        ASSERT_TRUE(click(c.href));
        EXPECT_EQ(desktop.opened, c.opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{c.opened});
        EXPECT_EQ(v.source(), page);
        EXPECT_EQ(v.toPlainText(), text);
    }
    EXPECT_EQ(watch.Opened(), QStringList());

    // An anchor on the page: the page scrolls down to it.
    ASSERT_TRUE(click("#end"));
    EXPECT_GT(v.verticalScrollBar()->value(), 0);
    EXPECT_EQ(v.toPlainText(), text);
    EXPECT_TRUE(desktop.opened.isEmpty());

    // Another page in the folder is shown.
    ASSERT_TRUE(click("second.htm"));
    EXPECT_EQ(v.source(), QUrl::fromLocalFile(page_.filePath("second.htm")));
    EXPECT_EQ(v.toPlainText().trimmed(), QStringLiteral("second page"));

    for (const char* scheme : {"http", "https", "mailto", "ftp", "file", "javascript"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "HtmlViewerTest.moc"
