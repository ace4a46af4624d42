#include "toolkit/ReadingColumn.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>

qreal BodyCharacterWidth(const QTextDocument& document)
{
    qreal advance = 0;
    qsizetype characters = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0)
            continue;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.charFormat().isImageFormat())
                continue;
            const QFont font = fragment.charFormat().font().resolve(document.defaultFont());
            advance += QFontMetricsF(font).horizontalAdvance(fragment.text());
            characters += fragment.length();
        }
    }
    if (characters == 0)
        return QFontMetricsF(document.defaultFont()).averageCharWidth();
    return advance / qreal(characters);
}

ReadingColumn::ReadingColumn(QTextEdit* box, int characters)
    : QObject(box), box_(box), viewport_(box->viewport()), characters_(characters)
{
    viewport_->installEventFilter(this);
    // Setting the margins below changes the content too; the second pass finds them set.
    connect(box_, &QTextEdit::textChanged, this, [this] {
        if (applying_)
            return;
        characterWidth_ = BodyCharacterWidth(*box_->document());
        Apply();
    });
    characterWidth_ = BodyCharacterWidth(*box_->document());
    Apply();
}

qreal ReadingColumn::ColumnWidth() const
{
    return std::ceil(characters_ * characterWidth_);
}

bool ReadingColumn::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport is compared by its address alone: it sends events while the box around it
    // is being destroyed, when the box is no longer a text box.
    if (watched == viewport_ && event->type() == QEvent::Resize)
        Apply();
    return QObject::eventFilter(watched, event);
}

void ReadingColumn::Apply()
{
    // New margins lay the document out again, which can show or hide the vertical scroll bar
    // and so change the width they were computed for. The scroll area settles its bars after
    // the layout, so once the margins change they are looked at again then.
    if (applying_)
        return;
    applying_ = true;
    QTextDocument* document = box_->document();
    QTextFrame* root = document->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    const qreal own = document->documentMargin();
    // Half a pixel either way would only move the text back and forth; whole pixels.
    const qreal side = std::max(own, std::floor((viewport_->width() - ColumnWidth()) / 2));
    if (format.leftMargin() != side || format.rightMargin() != side) {
        format.setLeftMargin(side);
        format.setRightMargin(side);
        root->setFrameFormat(format);
        QMetaObject::invokeMethod(this, &ReadingColumn::Apply, Qt::QueuedConnection);
    }
    applying_ = false;
}
