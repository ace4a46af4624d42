/*
 * Holds the main window's description as plain data and creates no widgets itself. The window
 * record and the control table are built on the first call and handed out by reference from then
 * on, while the About text and the icon are returned by value. Controls are tied together by name:
 * a parent is given as a string and is listed before its children, so renaming an entry means
 * changing each string that refers to it. Order in the table also matters among siblings, because
 * later ones lie above earlier ones.
 */
#include "resources/Unit1Resource.h"

#include <QDir>

namespace resource {

namespace {

// These constants are built during static initialisation, and the tables below copy them on first
// use. A first call to MainWindow() or MainControls() from another file's static initialiser could
// therefore find them not yet constructed.
const QColor kNavy(0, 0, 128);
// The designed faces, then metric-compatible free ones where they are not installed.
const QStringList kSansSerif{QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                             QStringLiteral("Arial")};
// Taken only by RichEdit1. Other entries name kSansSerif or leave the families empty to follow the
// parent's font.
const QStringList kSerif{QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")};

}  // namespace

// The reference stays valid until static objects are destroyed at exit, so callers may keep it.
const Window& MainWindow()
{
    // The client area is 688 by 510 and PageControl1 covers it exactly. Each page starts at 4, 24
    // and measures 680 by 482, which leaves 4 pixels at the right and bottom: 688 - 4 - 680 and
    // 510 - 24 - 482. The AT-SPI test waits for a window with this caption, so changing it breaks
    // that test.
    static const Window w{QStringLiteral("Form1"), 220, 166, 688, 510,
                          Font{kSansSerif, 11, false, QColor()}, true};
    return w;
}

// Entries are filled by position in the order of Control's fields, and fields left off take the
// header's defaults. To reach a late field the ones before it must be written out: Edit1 repeats
// true, false, Font{}, {} and -1 only to set tabOrder to 8. A field inserted in the middle of
// Control would shift the values in these rows. The hint and the spoken texts are separate, so a
// change of wording may be needed in both.
const std::vector<Control>& MainControls()
{
    using K = Kind;
    // A local is enough: the table is initialised once and its entries hold their own QString
    // copies, so nothing refers to page1 after the call.
    const QString page1 = QStringLiteral("TabSheet1");
    static const std::vector<Control> controls{
        {"PageControl1", K::PageControl, "", 0, 0, 688, 510, "", "", {QStringLiteral("Страницы программы"), ""}},
        {"TabSheet1", K::TabSheet, "PageControl1", 4, 24, 680, 482,
         QStringLiteral("Множества Мандельброта и Жюлиа"), "", {}, true, false, Font{}, {}, -1, -1, true},
        {"TabSheet2", K::TabSheet, "PageControl1", 4, 24, 680, 482,
         QStringLiteral("Краткая теория фракталов"), ""},
        {"TabSheet3", K::TabSheet, "PageControl1", 4, 24, 680, 482, QStringLiteral("О программе"), ""},

        // Page 1: frames first, so the pictures lie above them.
        {"Bevel1", K::Bevel, page1, 2, 2, 330, 330, "", "", {QStringLiteral("Рамка множества Мандельброта"), ""}},
        {"Bevel2", K::Bevel, page1, 336, 2, 330, 330, "", "", {QStringLiteral("Рамка множества Жюлиа"), ""}},
        {"Bevel3", K::Bevel, page1, 520, 336, 120, 120, "", "", {QStringLiteral("Рамка эскиза множества Жюлиа"), ""}},
        {"Image1", K::Picture, page1, 1, 3, 328, 328, "", "",
         {QStringLiteral("Множество Мандельброта"),
          QStringLiteral("Мышь над множеством показывает число С и эскиз множества Жюлиа для него; "
                         "щелчок строит это множество Жюлиа")}},
        {"Image2", K::Picture, page1, 335, 3, 328, 328, "", "",
         {QStringLiteral("Множество Жюлиа"), QStringLiteral("Множество Жюлиа для выбранного числа С")}},
        {"PaintBox1", K::PaintBox, page1, 521, 337, 118, 118, "", "",
         {QStringLiteral("Эскиз множества Жюлиа"), QStringLiteral("Примерный вид множества Жюлиа")}},
        {"RadioGroup3", K::RadioGroup, page1, 521, 337, 118, 118, QStringLiteral("Разрешения"), "",
         {QStringLiteral("Разрешения экрана"),
          QStringLiteral("Разрешения, которые принимает экран; выбранное ставит кнопка «Выполнить»")},
         false},
        {"Gauge1", K::Gauge, page1, 0, 461, 680, 19, "", "",
         {QStringLiteral("Ход построения"), QStringLiteral("Какая доля изображения уже построена")}},
        {"StatusBar1", K::StatusLine, page1, 0, 461, 678, 19, "", "",
         {QStringLiteral("Строка состояния"), QStringLiteral("Подсказка к тому, что под мышью")}, false},

        {"Button1", K::Button, page1, 2, 336, 75, 25, QStringLiteral("Масштаб 1:1"),
         QStringLiteral("Востановить исходные размеры множества Мандельброта"),
         {"", QStringLiteral("Восстановить исходные размеры множества Мандельброта")}},
        {"Button2", K::Button, page1, 79, 336, 75, 25, QStringLiteral("Масштаб 9:1"), "",
         {"", QStringLiteral("Увеличить девятую часть множества Мандельброта: затем щёлкните в нужном квадрате")}},
        {"Button4", K::Button, page1, 156, 336, 75, 25, QStringLiteral("Сохранить"),
         QStringLiteral("Cохранить множество Мандельброта"),
         {"", QStringLiteral("Сохранить множество Мандельброта в файл JPEG")}},
        {"Button3", K::Button, page1, 336, 336, 75, 25, QStringLiteral("Масштаб 9:1"), "",
         {"", QStringLiteral("Увеличить девятую часть множества Жюлиа: затем щёлкните в нужном квадрате")}},
        {"Button5", K::Button, page1, 411, 336, 75, 25, QStringLiteral("Сохранить"),
         QStringLiteral("Cохранить множество Жюлиа"),
         {"", QStringLiteral("Сохранить множество Жюлиа в файл JPEG")}},
        {"Button6", K::Button, page1, 411, 363, 132, 25, QStringLiteral("Разрешение"), "",
         {"", QStringLiteral("Открыть или закрыть список разрешений экрана")}},
        {"Button7", K::Button, page1, 411, 363, 132, 25, QStringLiteral("Выполнить"), "",
         {"", QStringLiteral("Переключить экран на выбранное разрешение")}, false},

        {"RadioGroup1", K::RadioGroup, page1, 7, 363, 74, 90, QStringLiteral("Кол. цветов"), "",
         {QStringLiteral("Количество цветов"), QStringLiteral("Сколько цветов в изображении; столько же шагов считается для каждой точки")},
         true, false, Font{kSansSerif, 9, false, QColor()},
         {"32", "64", "128", "512", "1024"}, 0},
        {"RadioGroup2", K::RadioGroup, page1, 88, 363, 177, 90, QStringLiteral("Очередность цветов"), "",
         {"", QStringLiteral("Порядок, в котором идут цвета")}, true, false, Font{},
         {QStringLiteral("Цветовая схема КОЖЗГСФ"), QStringLiteral("Цветовая схема ГСФКОЖЗ"),
          QStringLiteral("Цветовая схема ФСГЗЖОК"), QStringLiteral("Цветовая схема ЗЖОКФСГ")},
         0},

        {"Label3", K::Label, page1, 267, 363, 102, 13, QStringLiteral("Ручной ввод \"С\":"), "", {}, true,
         false, Font{{}, 0, true, QColor()}},
        {"Edit1", K::Edit, page1, 267, 378, 102, 21, "",
         QStringLiteral("Введите действительную часть числа С"),
         {QStringLiteral("Действительная часть числа С"), QStringLiteral("Введите действительную часть числа С")},
         true, false, Font{}, {}, -1, 8},
        {"Edit2", K::Edit, page1, 267, 401, 102, 21, "",
         QStringLiteral("Введите мнимую часть числа С"),
         {QStringLiteral("Мнимая часть числа С"), QStringLiteral("Введите мнимую часть числа С")},
         true, false, Font{}, {}, -1, 9},
        {"draw", K::Button, page1, 267, 424, 102, 21, QStringLiteral("Построить"),
         QStringLiteral("Построить множество Жюлиа по указанному С"),
         {"", QStringLiteral("Построить множество Жюлиа по указанному С")}, false, true, Font{}, {}, -1, 10},

        // The readout lies over the Mandelbrot picture. It is called by what it shows.
        {"Label1", K::Label, page1, 1, 3, 0, 0, "", "",
         {"", QStringLiteral("Число С: под мышью на множестве Мандельброта или введённое вручную")}, true, false,
         Font{kSansSerif, 16, false, QColor(Qt::white)}},

        {"Theory", K::HtmlViewer, "TabSheet2", 0, 0, 680, 482, "", "",
         {QStringLiteral("Краткая теория фракталов"), ""}},
        {"RichEdit1", K::RichEdit, "TabSheet3", 0, 0, 680, 482, "", "", {QStringLiteral("О программе"), ""}, true,
         false, Font{kSerif, 16, true, kNavy}},
        {"SavePictureDialog1", K::SaveDialog, "", 0, 0, 0, 0, "", ""},
    };
    // Three pairs share one rectangle, and the second of each starts hidden: PaintBox1 and
    // RadioGroup3, Gauge1 and StatusBar1, Button6 and Button7. Showing one of a pair without
    // hiding the other makes them overlap. Of two buttons with the same caption, the Mandelbrot
    // one is listed first, and the AT-SPI test expects to read them in that order.
    return controls;
}

QString BuiltInAboutText()
{
    // The adjacent pieces join into one literal, so each line needs its own "\n" or its last word
    // runs into the next. The breaks are fixed and don't depend on the width of the view.
    return QStringLiteral(
        "Программа \"Kestrane\"\n"
        "\n"
        "\n"
        "\"Kestrane\" показывает связь между множеством Мандельброта и множествами\n"
        "Жюлиа. Когда курсор движется по множеству Мандельброта, он фиксирует\n"
        "комплексное число С, и одновременно в правом нижнем углу показывается\n"
        "примерный вид множества Жюлиа для этого С. Нажатие левой кнопки мыши\n"
        "строит это множество Жюлиа в цвете. Множество Жюлиа можно построить и по\n"
        "числу С, введённому вручную. От выбранного разрешения и количества цветов\n"
        "зависят скорость работы и качество изображения. Хороший выбор - 1024 X 768\n"
        "и 64 цвета, хотя лучшие значения зависят от мощности компьютера\n"
        "и размера монитора.");
}

QIcon WindowIcon()
{
    // Stays a null icon if the folder holds no PNG; no error is reported.
    QIcon icon;
    // The folder is in Qt's resources, so a further size needs only another PNG there and no
    // change here. entryList gives bare file names, hence the path put in front of each. QIcon
    // picks the fitting image when it is drawn.
    for (const QString& size : QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.png")}))
        icon.addFile(QStringLiteral(":/icons/") + size);
    return icon;
}

}  // namespace resource
