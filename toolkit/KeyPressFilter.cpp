#include "toolkit/KeyPressFilter.h"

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
    const QString original = ke->text();
    if (original.isEmpty() || ke->key() == Qt::Key_Delete || ke->key() == Qt::Key_Tab
        || ke->key() == Qt::Key_Backtab)
        return false;
    // Each character of the key's text goes past the hook. One outside the Basic Multilingual
    // Plane (a pair of UTF-16 halves) cannot be handed over as one character, and none of them
    // takes part in a number: it is dropped.
    QString kept;
    for (const char32_t c : original.toUcs4()) {
        if (c > 0xFFFF)
            continue;
        QChar key(static_cast<char16_t>(c));
        hook_(key);
        if (key != QChar(27))
            kept += key;
    }
    if (kept == original)
        return false;
    if (kept.isEmpty())
        return true;
    // The replaced text goes in as if it had been typed.
    QKeyEvent replaced(QEvent::KeyPress, 0, ke->modifiers(), kept);
    edit_->event(&replaced);
    return true;
}
