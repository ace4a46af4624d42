#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <QRadioButton>

#include "app/Unit1.h"
#include "tests/support/FakeDisplay.h"
#include "toolkit/Gauge.h"
#include "toolkit/PaintBox.h"
#include "toolkit/PictureSurface.h"
#include "toolkit/RadioGroup.h"
#include "toolkit/StatusLine.h"

// A started main window (creation handler run, window shown) on a 640 x 480 fake screen.
class Window : public testing::Test {
protected:
    void SetUp() override { Start(); }
    void TearDown() override
    {
        if (Form1) {
            Form1->close();
            delete Form1;
            Form1 = nullptr;
        }
    }
    void Start(QSize screen = {640, 480})
    {
        display_ = std::make_unique<FakeDisplay>(screen);
        TForm1::Create(*display_);
        Form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    }

    TForm1* f() { return Form1; }
    kestrane::ExplorerState& S() { return Form1->State(); }

    // Mouse events go through the application as the platform's would.
    static void Move(QWidget* w, QPoint p)
    {
        QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static void Press(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mousePress(w, b, Qt::NoModifier, p);
        QTest::mouseRelease(w, b, Qt::NoModifier, p);
    }
    static void Click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    static void Choose(RadioGroup* g, int index) { QTest::mouseClick(g->Button(index), Qt::LeftButton); }

    // Runs `action`; the error box it brings up is read and closed. Returns its text, or
    // an empty string when no box came up.
    static QString ErrorBoxDuring(const std::function<void()>& action)
    {
        QString text;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                box->accept();
            }
        });
        action();
        QApplication::processEvents();
        return text;
    }

    std::unique_ptr<FakeDisplay> display_;
};
