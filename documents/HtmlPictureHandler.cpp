/*
 * Tells Qt's text layout how large each picture is and paints it from a store of scaled copies.
 * Layout asks intrinsicSize(), which answers through ShownSize(); drawObject() scales a picture
 * only when kept_ has no copy for its name and pixel size. Both take the picture from the
 * document's resources.
 */
#include "documents/HtmlPictureHandler.h"

#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>

namespace {

QImage Picture(QTextDocument* doc, const QTextImageFormat& format)
{
    const QVariant data = doc->resource(QTextDocument::ImageResource, QUrl(format.name()));
    if (data.userType() == QMetaType::QImage)
        return data.value<QImage>();
    if (data.userType() == QMetaType::QPixmap)
        return data.value<QPixmap>().toImage();
    return {};
}

} // namespace

HtmlPictureHandler::HtmlPictureHandler(QObject* parent) : QObject(parent) {}

QSizeF HtmlPictureHandler::ShownSize(QTextDocument* doc, const QTextFormat& f)
{
    const QTextImageFormat format = f.toImageFormat();
    const bool hasWidth = format.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = format.hasProperty(QTextFormat::ImageHeight);
    if (hasWidth && hasHeight)
        return QSizeF(format.width(), format.height());
    // The pixel ratio is divided out: a 400x200 picture at ratio 2 is 200x100, and a given width
    // of 50 makes it 50x25.
    const QSizeF own = Picture(doc, format).deviceIndependentSize();
    // No picture means no proportions, and the divisions below need nonzero sides.
    if (own.isEmpty())
        return QSizeF(hasWidth ? format.width() : 0, hasHeight ? format.height() : 0);
    if (hasWidth)
        return QSizeF(format.width(), format.width() * own.height() / own.width());
    if (hasHeight)
        return QSizeF(format.height() * own.width() / own.height(), format.height());
    return own;
}

QSizeF HtmlPictureHandler::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format)
{
    return ShownSize(doc, format);
}

void HtmlPictureHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int,
                                    const QTextFormat& f)
{
    const QTextImageFormat format = f.toImageFormat();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (rect.size() * ratio).toSize();
    if (pixels.isEmpty())
        return;
    // The name goes in last, so a "%1" inside it is not taken for a placeholder.
    const QString key = QStringLiteral("%1x%2 %3").arg(pixels.width()).arg(pixels.height()).arg(format.name());
    auto kept = kept_.constFind(key);
    if (kept == kept_.constEnd()) {
        const QImage picture = Picture(doc, format);
        if (picture.isNull())
            return;
        QPixmap scaled = QPixmap::fromImage(
            picture.size() == pixels ? picture
                                     : picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        scaled.setDevicePixelRatio(ratio);
        const qint64 bytes = qint64(pixels.width()) * pixels.height() * 4;
        // At 2000x1000 a copy counts 8,000,000 bytes: eight fit, and the ninth empties the store
        // first. A single copy above the limit is still kept until the next one is added.
        if (keptBytes_ + bytes > kMaxKeptBytes) {
            kept_.clear();
            keptBytes_ = 0;
        }
        keptBytes_ += bytes;
        kept = kept_.insert(key, scaled);
    }
    // The source rectangle is in the pixmap's own pixels, whatever its ratio.
    painter->drawPixmap(rect, *kept, QRectF(QPointF(0, 0), kept->size()));
}

#include "moc_HtmlPictureHandler.cpp"
