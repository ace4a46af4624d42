#pragma once

#include <QObject>

class QTextDocument;
class QTextEdit;
class QWidget;

// Keeps the lines of a text box to a length that reads well. On a box wider than that, the
// text takes a column as wide as `characters` characters of the document's body text (its
// average advance, headings left out), centred, with equal margins either side; on a
// narrower box the document keeps its own margin. It follows the box's width and every
// change of the document's content, a new page included.
class ReadingColumn : public QObject {
    Q_OBJECT

public:
    ReadingColumn(QTextEdit* box, int characters);

    // The column's width in pixels for the document as it stands.
    qreal ColumnWidth() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply();

    QTextEdit* box_;
    QWidget* viewport_;
    int characters_;
    // The body text's average advance, measured when the content changes.
    qreal characterWidth_ = 0;
    bool applying_ = false;
};

// The average advance of a character of the document's body text, in pixels: every text
// outside headings, each in its own font.
qreal BodyCharacterWidth(const QTextDocument& document);
