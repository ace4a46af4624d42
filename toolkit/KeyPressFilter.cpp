#include "KeyPressFilter.h"

#include <QKeyEvent>
#include <QLineEdit>

KeyPressFilter::KeyPressFilter(QLineEdit* edit, Hook hook)
    : QObject(edit), edit_(edit), hook_(std::move(hook))
{
    edit->installEventFilter(this);
}

bool KeyPressFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != edit_ || event->type() != QEvent::KeyPress)
        return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    if (ke->text().size() != 1 || ke->key() == Qt::Key_Delete)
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
