#include "toolkit/FocusMarkStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStyleFactory>
#include <QStyleOption>

FocusMarkStyle::FocusMarkStyle(QStyle* base) : QProxyStyle(base) {}

FocusMarkStyle* FocusMarkStyle::ForApplicationStyle(QObject* owner)
{
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    if (!base)
        return nullptr;
    auto* style = new FocusMarkStyle(base);
    style->setParent(owner);
    return style;
}

QColor FocusMarkStyle::MarkColor(const QPalette& palette) { return palette.color(QPalette::Highlight).darker(200); }

void FocusMarkStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    const bool focused = option->state & State_HasFocus;
    const bool byKeyboard = option->state & State_KeyboardFocusChange;
    switch (element) {
    case PE_FrameFocusRect:
        // The base style's tinted box, then a solid outline on its edge.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (byKeyboard) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, false);
            painter->setPen(MarkColor(option->palette));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
        return;
    // These outline a focused control in a colour made from the selection colour; a darker
    // selection colour gives a darker outline in the base style's own shape. An edit field
    // shows its outline whatever brought the focus, a button (a tab too) only after a key did.
    case PE_FrameLineEdit:
    case PE_PanelButtonCommand:
        if (focused && (byKeyboard || element == PE_FrameLineEdit)) {
            // The option is the caller's own object, whatever its type: its palette is changed
            // for this call only and put back. A copy here would lose the option's true type.
            auto* own = const_cast<QStyleOption*>(option);
            const QPalette kept = own->palette;
            own->palette.setColor(QPalette::Highlight, MarkColor(kept).lighter(125));
            QProxyStyle::drawPrimitive(element, own, painter, widget);
            own->palette = kept;
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

#include "moc_FocusMarkStyle.cpp"
