// The theory page in the window's own viewer, with the window at its smallest size and at two
// common screens: no formula (a span of class "f") is broken across lines. Qt breaks lines
// after "|" and "/" even before a no-break space, so the page puts a word joiner there; this
// catches a formula written without one, or one that has grown too long for the narrowest page.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

#include "app/Init.h"
#include "app/MinimumSize.h"
#include "app/Unit1.h"
#include "tests/support/FakeDisplay.h"
#include "toolkit/PageControl.h"

namespace {

const QString kPagePath = QStringLiteral(KESTRANE_THEORY_PAGE);

// The formulas as the reader sees them: the text of every span of class "f", no-break spaces
// and plain spaces alike.
QStringList Formulas()
{
    QFile file(kPagePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString source = QString::fromUtf8(file.readAll());
    QStringList formulas;
    static const QRegularExpression span(QStringLiteral("<span class=\"f\">(.*?)</span>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    for (auto it = span.globalMatch(source); it.hasNext();) {
        QTextDocument piece;
        piece.setHtml(it.next().captured(1));
        formulas << piece.toRawText().replace(QChar::Nbsp, QLatin1Char(' ')).trimmed();
    }
    formulas.removeDuplicates();
    return formulas;
}

// Wherever a line falls, a formula gives the layout no place to break: the viewer turns its
// spaces into no-break spaces, and Qt's line breaking then finds no opportunity inside it.
TEST(Formulas, HaveNoPlaceToBreakAtAnyWidth)
{
    const QStringList formulas = Formulas();
    ASSERT_GT(formulas.size(), 10) << "no formulas found in " << qPrintable(kPagePath);
    // Each formula stands in a sentence, after a word and a space: at the very start of a text
    // Qt finds a break inside a number ("0,|3673") that it never takes within a line.
    const QString before = QStringLiteral("при ");
    for (QString formula : formulas) {
        formula.replace(QLatin1Char(' '), QChar::Nbsp);
        const QString text = before + formula;
        QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
        lines.setPosition(before.size());
        for (qsizetype at = lines.toNextBoundary(); at > 0 && at < text.size(); at = lines.toNextBoundary()) {
            EXPECT_FALSE(lines.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity)
                << "«" << formula.toStdString() << "» may break before «" << text.mid(at).toStdString() << "»";
        }
    }
}

// A screen of 0 x 0 stands for the window's smallest size.
class FormulaLines : public testing::TestWithParam<QSize> {
protected:
    void SetUp() override
    {
        display_ = std::make_unique<FakeDisplay>(QSize(1280, 1024));
        form_ = std::make_unique<TForm1>(*display_);
        Form1 = form_.get();
        QSize screen = GetParam();
        if (screen.isEmpty())
            screen = MinimumClientSize(Form1);
        display_->SetScreen(screen);
        ArrangeForm();
    }
    void TearDown() override
    {
        Form1 = nullptr;
        form_.reset();
    }

    std::unique_ptr<FakeDisplay> display_;
    std::unique_ptr<TForm1> form_;
};

TEST_P(FormulaLines, NoFormulaBreaksAcrossLines)
{
    const QStringList formulas = Formulas();
    ASSERT_GT(formulas.size(), 10) << "no formulas found in " << qPrintable(kPagePath);

    QTextBrowser* theory = Form1->Theory;
    theory->setSource(QUrl::fromLocalFile(kPagePath));
    Form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    Form1->PageControl1->SetActivePageIndex(1);
    theory->document()->documentLayout()->documentSize();
    QApplication::processEvents();
    SCOPED_TRACE("page " + std::to_string(theory->viewport()->width()) + " px wide");
    ASSERT_LT(theory->viewport()->width(), Form1->width() + 1);

    const QTextDocument& doc = *theory->document();
    for (const QString& formula : formulas) {
        SCOPED_TRACE(formula.toStdString());
        int found = 0;
        // Blocks run through table cells too.
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            const QString text = block.text().replace(QChar::Nbsp, QLatin1Char(' '));
            const QTextLayout* layout = block.layout();
            for (qsizetype at = text.indexOf(formula); at >= 0; at = text.indexOf(formula, at + 1)) {
                ++found;
                const int first = layout->lineForTextPosition(static_cast<int>(at)).lineNumber();
                const int last = layout->lineForTextPosition(static_cast<int>(at + formula.size() - 1)).lineNumber();
                EXPECT_EQ(first, last) << "in «" << block.text().toStdString() << "»";
            }
        }
        EXPECT_GT(found, 0) << "the formula is not on the page as written";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, FormulaLines,
                         testing::Values(QSize(0, 0), QSize(1366, 768), QSize(1920, 1080)),
                         [](const auto& info) {
                             return info.param.isEmpty() ? std::string("Smallest")
                                                         : std::to_string(info.param.width());
                         });

}  // namespace
