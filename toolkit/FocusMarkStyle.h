#pragma once

#include <QColor>
#include <QProxyStyle>

class QPalette;

// The application's style with focus marks that stand out: the mark on a focused button, tab,
// radio item or edit field contrasts at least 3:1 with the ground it is drawn on. The base
// style's own marks are pale (a tinted box of about 1.7:1 in Fusion). Everything drawn without
// the focus is the base style's, pixel for pixel.
class FocusMarkStyle : public QProxyStyle {
    Q_OBJECT

public:
    // A style of the application style's kind, or nullptr where that style cannot be made
    // again by its name (then the controls keep the application's style).
    static FocusMarkStyle* ForApplicationStyle(QObject* owner);

    // The colour of the marks: the palette's selection colour at half its brightness.
    static QColor MarkColor(const QPalette& palette);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    explicit FocusMarkStyle(QStyle* base);
};
