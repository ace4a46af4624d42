#include "KeyPressFilter.h"

#include <QKeyEvent>
#include <QLineEdit>

KeyPressFilter::KeyPressFilter(QLineEdit* edit, Hook hook)
    : QObject(edit), edit_(edit), hook_(std::move(hook))
{
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->installEventFilter(this);
}

bool KeyPressFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != edit_)
        return false;
    if (event->type() == QEvent::InputMethod)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    if (ke->text().size() != 1 || ke->key() == Qt::Key_Delete || ke->key() == Qt::Key_Tab
        || ke->key() == Qt::Key_Backtab)
        return false;
    const QChar original = ke->text().at(0);
    QChar key = original;
    hook_(key);
    if (key == QChar(27))
        return true;
    if (key == original)
        return false;
    // The replaced character goes in as if it had been typed.
    QKeyEvent replaced(QEvent::KeyPress, 0, ke->modifiers(), QString(key));
    edit_->event(&replaced);
    return true;
}
