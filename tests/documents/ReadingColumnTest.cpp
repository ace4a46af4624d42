// The shipped theory page in the program's viewer with the window's reading column, at the
// widths of today's windows: lines a reader can follow, the column centred, and a horizontal
// scroll bar only for what really is wider than the page.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include "documents/HtmlViewer.h"
#include "toolkit/ReadingColumn.h"

namespace {

const QString kPagePath = QStringLiteral(KESTRANE_THEORY_PAGE);
// As the window sets it up.
constexpr int kColumnCharacters = 86;

// The longest line, in characters, of the text outside tables (a table cell's lines are
// shorter than the column by the table's other cells).
int LongestLine(const QTextDocument& doc)
{
    int longest = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (QTextCursor(block).currentTable())
            continue;
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i)
            longest = std::max(longest, layout->lineAt(i).textLength());
    }
    return longest;
}

class ReadingColumnTest : public testing::TestWithParam<int> {
protected:
    // Shown at this width, laid out and settled.
    void Show(HtmlViewer& viewer, int width)
    {
        viewer.resize(width, 900);
        viewer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        viewer.document()->documentLayout()->documentSize();
        QApplication::processEvents();
    }
};

TEST_P(ReadingColumnTest, LinesOfAboutNinetyCharactersCentredWithoutAHorizontalScrollBar)
{
    const int width = GetParam();
    HtmlViewer viewer;
    ReadingColumn column(&viewer, kColumnCharacters);
    viewer.setSource(QUrl::fromLocalFile(kPagePath));
    Show(viewer, width);

    const QTextDocument& doc = *viewer.document();
    const int longest = LongestLine(doc);
    EXPECT_LE(longest, 90) << "at " << width << " px";
    const QTextFrameFormat frame = doc.rootFrame()->frameFormat();
    EXPECT_EQ(frame.leftMargin(), frame.rightMargin());
    const int viewport = viewer.viewport()->width();
    if (viewport - 2 * doc.documentMargin() > column.ColumnWidth()) {
        // A wide window: the text takes the column, centred, and its lines fill it.
        EXPECT_LE(viewport - frame.leftMargin() - frame.rightMargin(), column.ColumnWidth() + 1);
        EXPECT_GE(viewport - frame.leftMargin() - frame.rightMargin(), column.ColumnWidth() - 1);
        EXPECT_GE(longest, 75);
    } else {
        EXPECT_EQ(frame.leftMargin(), doc.documentMargin());
    }
    EXPECT_FALSE(viewer.horizontalScrollBar()->isVisible()) << "at " << width << " px";
    EXPECT_EQ(viewer.horizontalScrollBar()->maximum(), 0);
}

INSTANTIATE_TEST_SUITE_P(Widths, ReadingColumnTest, testing::Values(760, 1366, 1920, 2560, 3840),
                         [](const auto& info) { return std::to_string(info.param); });

// A new page gets the column too, and a table wider than the page brings the scroll bar
// that reaches it.
TEST(ReadingColumnWiderContent, ANewPageIsCentredAndWhatIsWiderScrolls)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&dir](const char* name, const QByteArray& body) {
        QFile page(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html><body>" + body + "</body></html>");
        return page.fileName();
    };
    const QString first = write("first.htm", "<p>Short text.</p>");
    const QString wide = write("wide.htm", "<p>Short text.</p><table width=\"3000\"><tr><td>wide</td></tr></table>");

    HtmlViewer viewer;
    ReadingColumn column(&viewer, kColumnCharacters);
    viewer.setSource(QUrl::fromLocalFile(first));
    viewer.resize(2560, 900);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    EXPECT_FALSE(viewer.horizontalScrollBar()->isVisible());
    viewer.setSource(QUrl::fromLocalFile(wide));
    ASSERT_EQ(viewer.source(), QUrl::fromLocalFile(wide));
    viewer.document()->documentLayout()->documentSize();
    QApplication::processEvents();

    const QTextFrameFormat frame = viewer.document()->rootFrame()->frameFormat();
    EXPECT_GT(frame.leftMargin(), 500);
    EXPECT_EQ(frame.leftMargin(), frame.rightMargin());
    EXPECT_TRUE(viewer.horizontalScrollBar()->isVisible());
    EXPECT_GT(viewer.horizontalScrollBar()->maximum(), 0);
}

} // namespace
