#pragma once

#include <deque>
#include <functional>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QtTest/QTest>

// Plays the user's part in the modal windows that open while an action runs: each step gets
// the next modal window that appears. A modal window that no step is left for is recorded in
// `unexpected` and closed, so a wrong question shows up as a failure, not a hang.
class ModalDriver {
public:
    using Step = std::function<void(QWidget*)>;

    void Run(std::deque<Step> steps, const std::function<void()>& action)
    {
        steps_ = std::move(steps);
        seen_ = nullptr;
        running_ = std::make_shared<bool>(true);
        Poll(running_);
        action();
        *running_ = false;
    }

    bool AllStepsTaken() const { return steps_.empty(); }

    QStringList unexpected;

private:
    void Poll(const std::shared_ptr<bool>& running)
    {
        // Checked again on every turn of whichever event loop is running, nested or not.
        QTimer::singleShot(5, [this, running] {
            if (!*running)
                return;
            Poll(running);
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || modal == seen_)
                return;
            seen_ = modal;
            if (steps_.empty()) {
                const auto* box = qobject_cast<QMessageBox*>(modal);
                unexpected << (box ? box->text() : QString::fromLatin1(modal->metaObject()->className()));
                QMetaObject::invokeMethod(modal, "reject");
                return;
            }
            const Step step = std::move(steps_.front());
            steps_.pop_front();
            step(modal);
        });
    }

    std::deque<Step> steps_;
    QWidget* seen_ = nullptr;
    std::shared_ptr<bool> running_;
};

// What the user sees in the file dialog when it opens.
struct DialogView {
    QString name;
    QStringList filters;
    QString filter;
};

inline DialogView Look(QWidget* w)
{
    DialogView v;
    if (auto* edit = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        v.name = edit->text();
    if (auto* combo = w->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        for (int i = 0; i < combo->count(); ++i)
            v.filters << combo->itemText(i);
        v.filter = combo->currentText();
    }
    return v;
}

inline QPushButton* ButtonWithRole(QWidget* dialog, QDialogButtonBox::ButtonRole role)
{
    auto* box = dialog->findChild<QDialogButtonBox*>();
    if (box == nullptr)
        return nullptr;
    for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == role)
            return qobject_cast<QPushButton*>(b);
    return nullptr;
}

// Types a name into the file dialog's name field and presses its Save button.
inline ModalDriver::Step TypeAndSave(const QString& name, DialogView* seen = nullptr)
{
    return [name, seen](QWidget* w) {
        if (seen)
            *seen = Look(w);
        auto* edit = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QPushButton* save = ButtonWithRole(w, QDialogButtonBox::AcceptRole);
        if (edit == nullptr || save == nullptr) {
            QMetaObject::invokeMethod(w, "reject");
            return;
        }
        edit->setText(name);
        // A greyed Save button takes no click: the dialog is cancelled, so that the test fails
        // on what follows rather than waits for a dialog that never closes.
        if (!save->isEnabled()) {
            QMetaObject::invokeMethod(w, "reject");
            return;
        }
        QTest::mouseClick(save, Qt::LeftButton);
    };
}

inline ModalDriver::Step Cancel(DialogView* seen = nullptr)
{
    return [seen](QWidget* w) {
        if (seen)
            *seen = Look(w);
        if (QPushButton* cancel = ButtonWithRole(w, QDialogButtonBox::RejectRole))
            QTest::mouseClick(cancel, Qt::LeftButton);
        else
            QMetaObject::invokeMethod(w, "reject");
    };
}

// Reads a message box and presses its button.
inline ModalDriver::Step Acknowledge(QString* text)
{
    return [text](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w))
            *text = box->text();
        QMetaObject::invokeMethod(w, "accept");
    };
}
