/*
 * Checks the window as it stands right after start-up: its controls, the two default pictures and
 * the grid of points behind them, the status hints under the mouse, and the two optional files
 * about.rtf and teorfrac.htm. The first two tests get a window that the Window fixture has already
 * started. The StartupFiles tests run in a temporary current directory and call Start() themselves
 * once their files are in place, because the files are picked up during start-up. The last test
 * starts one window per case in the same directory, so it clears away files and window between
 * cases.
 */
#include <string>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextEdit>

#include "display/service/Resolution.h"
#include "tests/support/WindowFixture.h"
#include "toolkit/PageControl.h"

using namespace kestrane;

TEST_F(Window, StartsWithBothDefaultPicturesAndItsControls)
{
    EXPECT_EQ(f()->windowTitle(), "Form1");
    EXPECT_TRUE(f()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(f()->PageControl1->ActivePageIndex(), 0);
    EXPECT_EQ(f()->Image1->size(), QSize(312, 312));
    EXPECT_EQ(f()->Image2->size(), QSize(312, 312));

    // Explorer state after start-up.
    EXPECT_EQ(S().ColorCount, 32);
    EXPECT_TRUE(S().ApplyZoom);
    EXPECT_EQ(S().ManWindow(), kMandelDefaultWindow);
    EXPECT_EQ(S().JulWindow(), kJuliaDefaultWindow);
    // One point more than the picture has pixels in each direction, 312 + 1, so that both edges of
    // the shown window are points of the grid: column 0 lies at -2.25 and column 312 at 0.75.
    EXPECT_EQ(S().PointGrid.Columns(), 313);
    EXPECT_EQ(S().PointGrid.Rows(), 313);
    // EXPECT_EQ compares doubles exactly, so a last column reached by adding up steps of 3/312
    // with a rounding error would fail here.
    EXPECT_EQ(S().PointGrid.At(0, 0).Re, -2.25);
    EXPECT_EQ(S().PointGrid.At(0, 0).Im, -1.5001);
    EXPECT_EQ(S().PointGrid.At(312, 312).Re, 0.75);
    EXPECT_EQ(S().PointGrid.At(312, 312).Im, 1.5);

    // Top left of the Mandelbrot picture escapes after 5 steps; the Julia set of 0 is a
    // black disc in the middle with colour around it.
    EXPECT_EQ(f()->Image1->Pixel(0, 0), f()->SetColor(5));
    EXPECT_EQ(f()->Image2->Pixel(156, 156), kBlack);
    EXPECT_EQ(f()->Image2->Pixel(0, 0), f()->SetColor(4));

    // The bar ended full and the status line covers it.
    EXPECT_EQ(f()->Gauge1->Progress(), f()->Gauge1->MaxValue());
    EXPECT_EQ(f()->Gauge1->MaxValue(), 313);
    EXPECT_TRUE(f()->StatusBar1->isVisible());

    EXPECT_FALSE(f()->draw->isVisible());
    EXPECT_FALSE(f()->Button7->isVisible());
    EXPECT_FALSE(f()->RadioGroup3->isVisible());
    EXPECT_TRUE(f()->PaintBox1->isVisible());
    EXPECT_TRUE(f()->Label1->text().isEmpty());
    EXPECT_EQ(f()->RadioGroup1->Items(), QStringList({"32", "64", "128", "512", "1024"}));
    // Index 0 is the item "32", which agrees with the ColorCount of 32 checked above.
    EXPECT_EQ(f()->RadioGroup1->ItemIndex(), 0);
    EXPECT_EQ(f()->RadioGroup2->ItemIndex(), 0);
    EXPECT_EQ(f()->RadioGroup2->Items().size(), 4);
    EXPECT_EQ(f()->Button1->text(), QStringLiteral("Масштаб 1:1"));
    EXPECT_EQ(f()->Button6->text(), QStringLiteral("Разрешение"));
    ASSERT_NE(f()->Resol, nullptr);
}

TEST_F(Window, StatusHintsFollowTheMouse)
{
    struct Step {
        QWidget* over;
        QString status;
    };
    // The order matters: Button2 and Button3 share one hint, and the bare page between them must
    // clear the line. Without that row, a text left over from Button2 would pass for Button3's.
    const Step steps[] = {
        {f()->Button1, QStringLiteral("Востановить исходные размеры множества Мандельброта")},
        {f()->Button2, QStringLiteral("Левой кнопкой мыши выберите нужный квадрат")},
        {f()->TabSheet1, QString()},
        {f()->Button3, QStringLiteral("Левой кнопкой мыши выберите нужный квадрат")},
        {f()->Button4, QStringLiteral("Cохранить множество Мандельброта")},
        {f()->Button5, QStringLiteral("Cохранить множество Жюлиа")},
        {f()->Edit1, QStringLiteral("Введите действительную часть числа С")},
        {f()->Edit2, QStringLiteral("Введите мнимую часть числа С")},
        {f()->draw, QStringLiteral("Построить множество Жюлиа по указанному С")},
        {f()->PaintBox1, QStringLiteral("Примерный вид множества Жюлиа")},
        {f()->Image2, QStringLiteral("Множество Жюлиа")},
        {f()->Image1, QStringLiteral("Щелкните для постпоения множества Жюлиа с данным С")},
    };
    for (const auto& s : steps) {
        Move(s.over, {3, 3});
        EXPECT_EQ(f()->StatusBar1->SimpleText(), s.status) << s.over->objectName().toStdString();
    }
    // Only the button that shows tooltips has one.
    EXPECT_FALSE(f()->draw->toolTip().isEmpty());
    EXPECT_TRUE(f()->Button1->toolTip().isEmpty());
}

namespace {

// Starts the window in a fresh current directory holding the given files.
class StartupFiles : public Window {
protected:
    // Does not call Window::SetUp, so no window exists yet when the test body begins. The test
    // writes its files first and then calls Start().
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        old_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
    }
    void TearDown() override
    {
        // The base class cleans up while the temporary directory is still current. The directory
        // must be left before dir_ removes it, which happens when the fixture is destroyed after
        // TearDown.
        Window::TearDown();
        QDir::setCurrent(old_);
    }
    // The QFile closes at the end of the function, so the data is on disk before a later Start()
    // reads it. A failed ASSERT returns from Write alone; the test is marked as failed but runs
    // on.
    void Write(const QString& name, const QByteArray& data)
    {
        QFile file(dir_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    QTemporaryDir dir_;
    QString old_;
};

}  // namespace

TEST_F(StartupFiles, NeitherFileKeepsTheBuiltInTextAndABlankTheoryPage)
{
    Start();
    const QString about = f()->RichEdit1->toPlainText();
    EXPECT_TRUE(about.startsWith(QStringLiteral("Программа \"Kestrane\"")));
    EXPECT_EQ(about.split('\n').size(), 12);
    EXPECT_TRUE(f()->RichEdit1->isReadOnly());
    EXPECT_TRUE(f()->Theory->source().isEmpty());
    EXPECT_TRUE(f()->Theory->toPlainText().isEmpty());
}

TEST_F(StartupFiles, BothFilesFromTheCurrentDirectory)
{
    // The escapes are Windows-1251 bytes, as \ansicpg1251 and \fcharset204 declare: \'cf has to
    // come out as П. A reader that ignored the code page would not give the expected Привет.
    Write("about.rtf", "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}"
                       "\\f0 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 about\\par}");
    Write("teorfrac.htm", "<html><head><title>T</title></head><body><p>Фракталы</p></body></html>");
    Start();
    // Trimmed because the closing \par may leave an empty line at the end.
    EXPECT_EQ(f()->RichEdit1->toPlainText().trimmed(), QStringLiteral("Привет about"));
    EXPECT_EQ(f()->Theory->source().toLocalFile(), QDir(dir_.path()).filePath("teorfrac.htm"));
    EXPECT_TRUE(f()->Theory->toPlainText().contains(QStringLiteral("Фракталы")));
}

// The file exists and can be opened but does not begin as RTF, so the fallback has to go by the
// content and not just by whether the file is there.
TEST_F(StartupFiles, AnUnreadableAboutFileKeepsTheBuiltInText)
{
    Write("about.rtf", "this is not rich text");
    Start();
    EXPECT_TRUE(f()->RichEdit1->toPlainText().startsWith(QStringLiteral("Программа")));
}

namespace {

std::string Repeat(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

}  // namespace

// Files that once froze, crashed or half-filled the window. Each either loads whole (a slow
// load shows as the test's time-out) or counts as missing: the built-in About text, an empty
// theory page.
TEST_F(StartupFiles, CraftedFilesLoadWholeOrCountAsMissing)
{
    const QString about = dir_.filePath("about.rtf");
    const QString theory = dir_.filePath("teorfrac.htm");
    // Opening a FIFO for reading blocks until a writer appears, and /dev/zero never reaches an
    // end, so a plain open and read at start-up would hang. Both helpers return true when the
    // special file was made.
    const auto fifo = [](const QString& path) { return mkfifo(QFile::encodeName(path).constData(), 0600) == 0; };
    const auto zero = [](const QString& path) { return QFile::link(QStringLiteral("/dev/zero"), path); };
    const auto file = [](const QString& path, const std::string& data) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(data.data(), qint64(data.size())) == qint64(data.size());
    };
    const std::string table = "<table><tr><td>";
    const std::string tableEnd = "</td></tr></table>";
    struct Case {
        const char* name;
        std::function<bool()> make;
        QString aboutText;   // empty: the built-in text
        bool theoryShown;
    };
    // The bold case repeats 9 bytes 14000 times, about 126 kB. The space after each control word
    // belongs to the word, so the result is 28000 letters without a space. In the next case a
    // backslash before a line break is a paragraph break, and 400000 of them must count as a
    // missing file.
    const Case cases[] = {
        {"bold switched at every character", [&] { return file(about, "{\\rtf1 " + Repeat("\\b a\\b0 a", 14000) + "}"); },
         QString(28000, u'a'), false},
        {"a flood of paragraph breaks", [&] { return file(about, "{\\rtf1 " + Repeat("\\\n", 400000) + "}"); }, {}, false},
        {"about.rtf a FIFO", [&] { return fifo(about); }, {}, false},
        {"about.rtf a link to /dev/zero", [&] { return zero(about); }, {}, false},
        {"teorfrac.htm a FIFO", [&] { return fifo(theory); }, {}, false},
        {"teorfrac.htm a link to /dev/zero", [&] { return zero(theory); }, {}, false},
        {"4000 nested tables", [&] { return file(theory, "<html><body>" + Repeat(table, 4000) + "x" + Repeat(tableEnd, 4000) + "</body></html>"); },
         {}, false},
        {"100000 nested divisions", [&] { return file(theory, "<html><body>" + Repeat("<div>", 100000) + "x" + Repeat("</div>", 100000) + "</body></html>"); },
         {}, false},
        {"an ordinary page", [&] { return file(theory, "<html><body><p>ordinary</p></body></html>"); }, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one directory, and mkfifo and link fail on a path that exists. For a
        // link, remove takes away the link and not its target.
        QFile::remove(about);
        QFile::remove(theory);
        // Without this check a file that could not be made would look just like one that counts as
        // missing, and the case would pass untested.
        ASSERT_TRUE(c.make());
        Start();
        const QString shown = f()->RichEdit1->toPlainText();
        // The theory cases leave aboutText empty too, so they also check that a bad theory page
        // does not disturb the About text.
        if (c.aboutText.isEmpty()) {
            EXPECT_TRUE(shown.startsWith(QStringLiteral("Программа \"Kestrane\""))) << shown.left(40).toStdString();
            EXPECT_EQ(shown.split('\n').size(), 12);
        } else {
            EXPECT_EQ(shown, c.aboutText);
        }
        // The About page lays the text out when it is shown.
        f()->PageControl1->SetActivePageIndex(2);
        (void)f()->RichEdit1->viewport()->grab();
        EXPECT_EQ(f()->Theory->source().isEmpty(), !c.theoryShown);
        EXPECT_EQ(f()->Theory->toPlainText().contains(QStringLiteral("ordinary")), c.theoryShown);
        // Grabbing the viewport paints the page, so the time its layout takes falls within the
        // test.
        f()->PageControl1->SetActivePageIndex(1);
        (void)f()->Theory->viewport()->grab();
        // Ends the window by hand because this fixture's TearDown would also switch the current
        // directory back, and the next Start() would then not find the case's files. Form1 is set
        // to null so that neither that Start() nor the final TearDown meets a dangling pointer.
        f()->close();
        delete Form1;
        Form1 = nullptr;
    }
}
