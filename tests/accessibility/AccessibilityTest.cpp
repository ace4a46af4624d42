// What a screen reader learns of the explorer page through Qt's accessibility, read in the
// process: every control's role, name and description, the gauge's value, the status line's
// text, the page tabs; and focus marks that can be seen.
#include "tests/support/WindowFixture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <QAccessible>
#include <QImage>
#include <QRegularExpression>

#include "toolkit/PageControl.h"

namespace {

QAccessibleInterface* A(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

bool Cyrillic(const QString& s) { return s.contains(QRegularExpression(QStringLiteral("[А-Яа-яЁё]"))); }

std::string Str(const QString& s) { return s.toStdString(); }

// Relative luminance and contrast ratio as WCAG 2 defines them.
double Luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QImage Shot(QWidget* w)
{
    QImage image(w->size(), QImage::Format_RGB32);
    w->render(&image);
    return image;
}

// The focus mark: the pixels the focus changed that stand out at least 3:1 from what was there
// without it. How far that mark goes round its own bounds: the least share of any of its four
// sides that it covers, rounded corners left out (1 for a closed outline, 0 for none).
struct Mark {
    double closed = 0;
    QRect bounds;
};

Mark FocusMark(const QImage& without, const QImage& with)
{
    std::vector<QPoint> strong;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y) && Contrast(with.pixel(x, y), without.pixel(x, y)) >= 3)
                strong.emplace_back(x, y);
    if (strong.empty())
        return {};
    QRect bounds(strong.front(), strong.front());
    for (const QPoint& p : strong)
        bounds |= QRect(p, p);
    // Along each side, the positions that have a strong pixel within 2 pixels of the edge.
    std::vector<char> top(bounds.width()), bottom(bounds.width()), left(bounds.height()), right(bounds.height());
    for (const QPoint& p : strong) {
        const int x = p.x() - bounds.left(), y = p.y() - bounds.top();
        if (p.y() - bounds.top() <= 2)
            top[x] = 1;
        if (bounds.bottom() - p.y() <= 2)
            bottom[x] = 1;
        if (p.x() - bounds.left() <= 2)
            left[y] = 1;
        if (bounds.right() - p.x() <= 2)
            right[y] = 1;
    }
    const auto share = [](const std::vector<char>& side) {
        const int corner = std::min<int>(3, int(side.size()) / 4);
        return double(std::count(side.begin() + corner, side.end() - corner, 1)) / double(side.size() - 2 * corner);
    };
    return {std::min({share(top), share(bottom), share(left), share(right)}), bounds};
}

class Accessibility : public Window {};

}  // namespace

// Each control of the explorer page, with the role a screen reader is given for it. A control
// added to the page without a place here fails the test.
TEST_F(Accessibility, EveryControlOfTheExplorerPageHasItsRoleANameAndADescription)
{
    const std::map<QWidget*, QAccessible::Role> roles = {
        {f()->Image1, QAccessible::Graphic},         {f()->Image2, QAccessible::Graphic},
        {f()->PaintBox1, QAccessible::Graphic},      {f()->Bevel1, QAccessible::Border},
        {f()->Bevel2, QAccessible::Border},          {f()->Bevel3, QAccessible::Border},
        {f()->Gauge1, QAccessible::ProgressBar},     {f()->StatusBar1, QAccessible::StatusBar},
        {f()->Button1, QAccessible::Button},         {f()->Button2, QAccessible::Button},
        {f()->Button3, QAccessible::Button},         {f()->Button4, QAccessible::Button},
        {f()->Button5, QAccessible::Button},         {f()->Button6, QAccessible::Button},
        {f()->Button7, QAccessible::Button},         {f()->draw, QAccessible::Button},
        {f()->RadioGroup1, QAccessible::Grouping},   {f()->RadioGroup2, QAccessible::Grouping},
        {f()->RadioGroup3, QAccessible::Grouping},   {f()->Label3, QAccessible::StaticText},
        {f()->Edit1, QAccessible::EditableText},     {f()->Edit2, QAccessible::EditableText},
        {f()->Label1, QAccessible::StaticText},
    };
    for (QWidget* w : f()->TabSheet1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        SCOPED_TRACE(Str(w->objectName()));
        ASSERT_TRUE(roles.count(w)) << "a control with no role given";
        QAccessibleInterface* a = A(w);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), roles.at(w));
        if (w == f()->Label1) {
            // The readout is called by the C it shows, and says what that is.
            EXPECT_EQ(a->text(QAccessible::Name), w->property("text").toString());
            EXPECT_TRUE(Cyrillic(a->text(QAccessible::Description)));
            continue;
        }
        EXPECT_TRUE(Cyrillic(a->text(QAccessible::Name))) << Str(a->text(QAccessible::Name));
        if (w != f()->Label3 && !w->objectName().startsWith(QLatin1String("Bevel"))) {
            EXPECT_TRUE(Cyrillic(a->text(QAccessible::Description))) << "no description";
        }
    }
    for (RadioGroup* g : {f()->RadioGroup1, f()->RadioGroup2})
        for (int k = 0; g->Button(k); ++k) {
            EXPECT_EQ(A(g->Button(k))->role(), QAccessible::RadioButton);
            EXPECT_EQ(A(g->Button(k))->text(QAccessible::Name), g->Items().at(k));
        }

    EXPECT_EQ(A(f()->Image1)->text(QAccessible::Name), QStringLiteral("Множество Мандельброта"));
    EXPECT_EQ(A(f()->Image2)->text(QAccessible::Name), QStringLiteral("Множество Жюлиа"));
    EXPECT_EQ(A(f()->PaintBox1)->text(QAccessible::Name), QStringLiteral("Эскиз множества Жюлиа"));
    EXPECT_EQ(A(f()->RadioGroup1)->text(QAccessible::Name), QStringLiteral("Количество цветов"));
    // Buttons are called by their captions, which stay as they were.
    EXPECT_EQ(A(f()->Button2)->text(QAccessible::Name), QStringLiteral("Масштаб 9:1"));
    EXPECT_EQ(A(f()->Button4)->text(QAccessible::Name), QStringLiteral("Сохранить"));
    EXPECT_EQ(f()->RadioGroup1->title(), QStringLiteral("Кол. цветов"));
    EXPECT_TRUE(f()->Button4->toolTip().isEmpty());
}

// Two buttons with one caption say in their descriptions which picture they work on.
TEST_F(Accessibility, ButtonsThatShareACaptionAreToldApart)
{
    for (auto [mandelbrot, julia] : {std::pair{f()->Button2, f()->Button3}, std::pair{f()->Button4, f()->Button5}}) {
        ASSERT_EQ(mandelbrot->text(), julia->text());
        EXPECT_TRUE(A(mandelbrot)->text(QAccessible::Description).contains(QStringLiteral("Мандельброта")));
        EXPECT_TRUE(A(julia)->text(QAccessible::Description).contains(QStringLiteral("Жюлиа")));
    }
}

// The caption over the fields for C labels the first of them; each field has its own name.
TEST_F(Accessibility, TheFieldsForCAreNamedAndLabelled)
{
    EXPECT_EQ(f()->Label3->buddy(), f()->Edit1);
    const auto labels = A(f()->Edit1)->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front().first->object(), f()->Label3);
    EXPECT_EQ(A(f()->Edit1)->text(QAccessible::Name), QStringLiteral("Действительная часть числа С"));
    EXPECT_EQ(A(f()->Edit2)->text(QAccessible::Name), QStringLiteral("Мнимая часть числа С"));
    // The hints still reach the status line.
    Move(f()->Edit2, QPoint(5, 5));
    EXPECT_EQ(f()->StatusBar1->SimpleText(), QStringLiteral("Введите мнимую часть числа С"));
}

TEST_F(Accessibility, TheGaugeTellsItsValue)
{
    QAccessibleInterface* a = A(f()->Gauge1);
    QAccessibleValueInterface* value = a->valueInterface();
    ASSERT_NE(value, nullptr);
    // After the start-up renders the bar is full.
    EXPECT_EQ(value->currentValue().toInt(), f()->Gauge1->MaxValue());
    EXPECT_EQ(a->text(QAccessible::Value), "100%");

    f()->Gauge1->SetMaxValue(200);
    f()->Gauge1->SetProgress(50);
    EXPECT_EQ(value->currentValue().toInt(), 50);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 200);
    EXPECT_EQ(a->text(QAccessible::Value), "25%");
    f()->Gauge1->SetProgress(0);
    EXPECT_EQ(a->text(QAccessible::Value), "0%");

    // A render runs it up to its maximum again.
    Click(f()->Button1);
    EXPECT_EQ(value->currentValue().toInt(), value->maximumValue().toInt());
    EXPECT_EQ(a->text(QAccessible::Value), "100%");
}

TEST_F(Accessibility, TheStatusLineIsCalledByWhatItShows)
{
    QAccessibleInterface* a = A(f()->StatusBar1);
    Move(f()->Button2, QPoint(5, 5));
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Левой кнопкой мыши выберите нужный квадрат"));
    EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("Левой кнопкой мыши выберите нужный квадрат"));
    // Over the page itself the line is empty: then it is called by what it is.
    Move(f()->TabSheet1, QPoint(Width(f()->TabSheet1) - 3, 3));
    ASSERT_TRUE(f()->StatusBar1->SimpleText().isEmpty());
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Строка состояния"));
    EXPECT_TRUE(a->text(QAccessible::Value).isEmpty());
}

// The tabs are page tabs in a page tab list; each takes the focus from the Tab key and brings
// its page up with Space or Enter; Ctrl+Tab and Ctrl+PgDown go on a page, Ctrl+Shift+Tab and
// Ctrl+PgUp back, round the row.
TEST_F(Accessibility, PageTabsTakeTheFocusAndKeysSwitchPages)
{
    PageControl* pc = f()->PageControl1;
    EXPECT_EQ(A(pc)->role(), QAccessible::PageTabList);
    EXPECT_EQ(A(f()->TabSheet1)->text(QAccessible::Name), QStringLiteral("Множества Мандельброта и Жюлиа"));
    const QStringList captions = {QStringLiteral("Множества Мандельброта и Жюлиа"),
                                  QStringLiteral("Краткая теория фракталов"), QStringLiteral("О программе")};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* tab = A(pc->TabButton(i));
        EXPECT_EQ(tab->role(), QAccessible::PageTab);
        EXPECT_EQ(tab->text(QAccessible::Name), captions[i]);
        EXPECT_TRUE(tab->state().focusable);
        EXPECT_EQ(bool(tab->state().selected), i == 0);
    }

    pc->TabButton(0)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pc->TabButton(0), Qt::Key_Tab);
    EXPECT_TRUE(pc->TabButton(1)->hasFocus());
    EXPECT_EQ(pc->ActivePageIndex(), 0);
    QTest::keyClick(pc->TabButton(1), Qt::Key_Space);
    EXPECT_EQ(pc->ActivePageIndex(), 1);
    QTest::keyClick(pc->TabButton(1), Qt::Key_Tab);
    ASSERT_TRUE(pc->TabButton(2)->hasFocus());
    QTest::keyClick(pc->TabButton(2), Qt::Key_Return);
    EXPECT_EQ(pc->ActivePageIndex(), 2);
    EXPECT_TRUE(A(pc->TabButton(2))->state().selected);
    // Choosing the page that is up again leaves it up.
    QTest::keyClick(pc->TabButton(2), Qt::Key_Enter);
    EXPECT_EQ(pc->ActivePageIndex(), 2);
    EXPECT_TRUE(pc->TabButton(2)->isChecked());
    A(pc->TabButton(0))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pc->ActivePageIndex(), 0);

    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
    };
    const Step steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_Tab, Qt::ControlModifier, 2},
        {Qt::Key_Tab, Qt::ControlModifier, 0},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 2},
        {Qt::Key_PageDown, Qt::ControlModifier, 0},
    };
    f()->Edit1->setFocus(Qt::MouseFocusReason);
    for (const Step& s : steps) {
        QTest::keyClick(QApplication::focusWidget(), s.key, s.modifiers);
        EXPECT_EQ(pc->ActivePageIndex(), s.page);
        // The focus goes to the tab of the page that came up, and is marked.
        EXPECT_TRUE(pc->TabButton(s.page)->hasFocus());
        EXPECT_TRUE(f()->testAttribute(Qt::WA_KeyboardFocusChange));
    }
}

// A focused button, tab, radio item and edit field carry a mark that stands out at least 3:1
// from its ground and goes round the control's text.
TEST_F(Accessibility, FocusMarksStandOutFromTheirGround)
{
    QWidget* const controls[] = {f()->Button1,      f()->Button4,       f()->Edit1,
                                 f()->Edit2,        f()->RadioGroup1->Button(2), f()->RadioGroup2->Button(1),
                                 f()->PageControl1->TabButton(0), f()->PageControl1->TabButton(1)};
    for (QWidget* w : controls) {
        SCOPED_TRACE(Str(w->objectName().isEmpty() ? A(w)->text(QAccessible::Name) : w->objectName()));
        f()->Button6->setFocus(Qt::TabFocusReason);
        const QImage without = Shot(w);
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(w->hasFocus());
        // As a key that moves the focus leaves the window (see the page keys above).
        f()->setAttribute(Qt::WA_KeyboardFocusChange);
        const Mark mark = FocusMark(without, Shot(w));
        EXPECT_GE(mark.closed, 0.75) << "the mark does not go round";
        EXPECT_GE(mark.bounds.height(), w->height() / 2);
    }
}

// Without the focus, every control is drawn as the application's own style draws it.
TEST_F(Accessibility, UnfocusedControlsAreDrawnAsBefore)
{
    // A button that the mouse gave the focus shows no mark.
    f()->Button1->setFocus(Qt::MouseFocusReason);
    const QImage marked = Shot(f());
    int styled = 0;
    for (QWidget* w : f()->findChildren<QWidget*>())
        if (w->testAttribute(Qt::WA_SetStyle)) {
            ++styled;
            w->setStyle(nullptr);
        }
    ASSERT_GT(styled, 0);
    EXPECT_EQ(Shot(f()), marked);
}
