#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSizeF>
#include <QTextObjectInterface>

class QTextDocument;

// Lays out and draws the pictures of the theory page. Qt's own handler converts the decoded
// picture again for every reference to it, at every layout and paint, and scales the full
// picture down at every paint; a page that shows one large picture many times then takes
// minutes. Here a picture is scaled once for each size it is shown at, and kept.
class HtmlPictureHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    // Scaled pictures kept, in bytes; past it the store starts again empty.
    static constexpr qint64 kMaxKeptBytes = 64 * 1024 * 1024;

    explicit HtmlPictureHandler(QObject* parent = nullptr);

    // The size a picture reference takes on the page, in the page's pixels: the width and
    // height the page gives, one of them with the picture's proportions, or its own size.
    static QSizeF ShownSize(QTextDocument* doc, const QTextFormat& format);

    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;

private:
    QHash<QString, QPixmap> kept_;  // by picture name and pixel size
    qint64 keptBytes_ = 0;
};
