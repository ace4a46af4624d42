#pragma once

#include <QFrame>
#include <QString>

// A status line with one simple text panel, docked to the bottom of its page.
//
// The window takes the line off the screen while it renders and puts it back afterwards. A
// render holds the event loop, so the screen sees the line gone only in the frames the render
// sends of its own. HideForRender therefore only marks the line: it is hidden at the next frame
// (FrameComing, called just before the window sends one) or when the event loop next runs,
// whichever comes first, and ShowAfterRender before either leaves it as it was. Every frame
// that reaches the screen is the same as if the line were hidden at once. A short render, which
// sends no frame, neither hides nor shows the widget: under X, showing a widget beneath the
// pointer asks the server where the pointer is, a round trip at the end of every click.
class StatusLine : public QFrame {
    Q_OBJECT

public:
    explicit StatusLine(QWidget* parent = nullptr);

    QString SimpleText() const { return text_; }
    void SetSimpleText(const QString& text);

    void HideForRender();
    void ShowAfterRender();
    // The window is about to send a frame while its event loop is held.
    void FrameComing();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    bool hidePending_ = false;
};
