#pragma once

#include <QFrame>
#include <QString>

// A status line with one simple text panel, docked to the bottom of its page.
class StatusLine : public QFrame {
    Q_OBJECT

public:
    explicit StatusLine(QWidget* parent = nullptr);

    QString SimpleText() const { return text_; }
    void SetSimpleText(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
};
