// The probe as the program's window as the program starts it (display service, window, shown),
// for tests under real window managers and compositors. It says "ready <window id>" once
// shown, then answers lines on its standard input:
//   state  -> "state <client w> <client h> <picture side> <sketch side> <ratio>
//              <status x y w h> <gauge x y w h> <page w> <page h> <resolution>"  (sizes
//              logical; the rectangles in device pixels from the client area's top left;
//              <resolution>: 1 when «Разрешение» can be pressed)
//   usable -> "usable ok", or "usable" and what a user could not reach or read
//   picture -> "picture <x y w h> <columns> <rows>": the Mandelbrot picture in device pixels
//              from the client area's top left, and the size of the image it was computed in
//   jpeg <path> -> saves the Mandelbrot picture there through the save dialog: "saved"
//   save   -> clicks a Save button; once the save dialog is up: "dialog <its window id>
//              <transient>"
//   go     -> confirms a name in a folder that does not exist; once the error box is up:
//              "box <box window id> <OK button centre x y in device pixels from the box's
//              client area> <transient>", and "box closed <text>" when the box has gone
//              (<transient>: 1 when the window system is told that the dialog or box belongs
//              to the main window)
//   dismiss -> closes the dialog or box that is up, where the test cannot click
//   quit   -> closes the window
#include <iostream>
#include <string>

#include <QAbstractButton>
#include <QDir>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/Unit1.h"
#include "display/service/DisplayFactory.h"
#include "tests/support/Usability.h"
#include "tests/support/probe/ProbeInput.h"
#include "tests/support/probe/ProbeModes.h"
#include "toolkit/ErrorHandler.h"
#include "toolkit/Gauge.h"
#include "toolkit/PaintBox.h"
#include "toolkit/PictureSurface.h"
#include "toolkit/SavePictureDialog.h"
#include "toolkit/StatusLine.h"

namespace probe {

namespace {

// The part of a control that its page lets be seen (the gauge is one pixel wider than the
// inside of the page's border), from the client area's top left.
std::string DeviceRect(QWidget* w, double ratio)
{
    QWidget* page = w->parentWidget();
    const QRect seen = QRect(w->mapTo(Form1, QPoint(0, 0)), w->size())
                       & QRect(page->mapTo(Form1, QPoint(0, 0)), page->size());
    const auto d = [ratio](int v) { return std::to_string(int(v * ratio + 0.5)); };
    return d(seen.x()) + " " + d(seen.y()) + " " + d(seen.width()) + " " + d(seen.height());
}

// Types a name into the save dialog's name field, as a user does, and confirms it.
void SaveAs(SavePictureDialog* dialog, const QString& path)
{
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(path);
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
}

void State()
{
    const double ratio = Form1->devicePixelRatioF();
    std::cout << "state " << Form1->width() << " " << Form1->height() << " " << Form1->Image1->width() << " "
              << Form1->PaintBox1->height() << " " << ratio << " " << DeviceRect(Form1->StatusBar1, ratio) << " "
              << DeviceRect(Form1->Gauge1, ratio) << " " << Width(Form1->TabSheet1) << " "
              << Height(Form1->TabSheet1) << " " << Form1->Button6->isEnabled() << std::endl;
}

void Usable()
{
    std::string line = "usable";
    const std::vector<std::string> problems = usability::Problems(Form1);
    if (problems.empty())
        line += " ok";
    // The first few, so that the line stays within what the test reads at once.
    for (std::size_t i = 0; i < problems.size() && i < 2; ++i)
        line += " " + problems[i].substr(0, 90) + ";";
    if (problems.size() > 2)
        line += " and " + std::to_string(problems.size() - 2) + " more";
    std::cout << line << std::endl;
}

void Picture()
{
    const double ratio = Form1->devicePixelRatioF();
    const QSize image = Form1->Image1->Surface().size();
    std::cout << "picture " << DeviceRect(Form1->Image1, ratio) << " " << image.width() << " " << image.height()
              << std::endl;
}

// Saves the Mandelbrot picture as a user does: the Save button, a name typed, Save.
void SaveJpeg(const QString& path)
{
    auto* poll = new QTimer(Form1);
    QObject::connect(poll, &QTimer::timeout, [poll, path] {
        auto* dialog = qobject_cast<SavePictureDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        SaveAs(dialog, path);
    });
    poll->start(20);
    QTest::mouseClick(Form1->Button4, Qt::LeftButton);
    poll->deleteLater();
    std::cout << "saved" << std::endl;
}

void ConfirmSave()
{
    if (auto* dialog = qobject_cast<SavePictureDialog*>(QApplication::activeModalWidget()))
        SaveAs(dialog, QStringLiteral("/nonexistent-kestrane-folder/pic.jpg"));
}

int Transient(QWidget* dialog)
{
    return dialog->windowHandle() && dialog->windowHandle()->transientParent() == Form1->windowHandle();
}

// Reports the save dialog, then the error box, and waits for a real click on the box.
void FailedSave()
{
    auto* poll = new QTimer(Form1);
    bool shown = false;
    bool reported = false;
    QObject::connect(poll, &QTimer::timeout, [shown, reported, poll]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<SavePictureDialog*>(modal); dialog && !shown && dialog->isVisible()) {
            shown = true;
            // Reported either way: the test then finds out what the window manager shows.
            if (!QTest::qWaitForWindowExposed(dialog))
                std::cerr << "the dialog was not exposed in time" << std::endl;
            std::cout << "dialog " << dialog->winId() << " " << Transient(dialog) << std::endl;
        }
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box && !reported && box->isVisible()) {
            reported = true;
            poll->stop();
            if (!QTest::qWaitForWindowExposed(box))
                std::cerr << "the message box was not exposed in time" << std::endl;
            QAbstractButton* ok = box->buttons().value(0);
            const double ratio = box->devicePixelRatioF();
            const QPoint centre = ok->mapTo(box, ok->rect().center()) * ratio;
            QObject::connect(box, &QDialog::finished, [box] {
                std::cout << "box closed " << box->text().toStdString() << std::endl;
            });
            std::cout << "box " << box->winId() << " " << centre.x() << " " << centre.y() << " " << Transient(box)
                      << std::endl;
        }
    });
    poll->start(20);
    QTest::mouseClick(Form1->Button4, Qt::LeftButton);
    poll->deleteLater();
}

} // namespace

int RunWindow(int& argc, char** argv)
{
    Application app(argc, argv);
    // The save dialog opens in the current folder: a save that went wrong lands in a folder
    // of the probe's own, which goes with it.
    QTemporaryDir folder;
    if (!folder.isValid() || !QDir::setCurrent(folder.path())) {
        std::cerr << "kestrane_probe window: no folder of its own\n";
        return 1;
    }
    std::unique_ptr<DisplayService> display = MakeDisplayService();
    TForm1::Create(*display);
    Form1->show();
    if (!QTest::qWaitForWindowExposed(Form1)) {
        std::cerr << "kestrane_probe window: the window was not shown\n";
        return 1;
    }
    std::cout << "ready " << Form1->winId() << std::endl;

    ProbeInput input([](const std::string& line) {
        if (line == "state")
            State();
        else if (line == "save")
            QTimer::singleShot(0, FailedSave);
        else if (line == "go")
            ConfirmSave();
        else if (line == "usable")
            Usable();
        else if (line == "picture")
            Picture();
        else if (line.rfind("jpeg ", 0) == 0)
            QTimer::singleShot(0, [path = QString::fromStdString(line.substr(5))] { SaveJpeg(path); });
        else if (line == "dismiss") {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        } else if (line == "quit")
            Form1->close();
    });
    const int rc = app.exec();
    delete Form1;
    Form1 = nullptr;
    return rc;
}

} // namespace probe
