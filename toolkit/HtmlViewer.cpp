#include "HtmlViewer.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QFileInfo>
#include <QImageReader>
#include <QStringDecoder>
#include <QStyle>

#include "HtmlNesting.h"
#include "RegularFile.h"

namespace {

QUrl WithoutFragment(const QUrl& url) { return url.adjusted(QUrl::RemoveFragment); }

} // namespace

HtmlViewer::HtmlViewer(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(true);
    setOpenExternalLinks(false);
    // Lines break between words only: breaking a word longer than a line costs Qt time that
    // grows with the square of the word's length.
    setWordWrapMode(QTextOption::WordWrap);
}

QString HtmlViewer::LocalPath(const QUrl& url) const
{
    QUrl resolved = url;
    if (url.isRelative()) {
        const QUrl base = source().isValid() && !source().isEmpty() ? source() : document()->baseUrl();
        resolved = base.resolved(url);
    }
    if (!resolved.isLocalFile())
        return {};
    return resolved.toLocalFile();
}

void HtmlViewer::doSetSource(const QUrl& name, QTextDocument::ResourceType type)
{
    const QUrl current = source();
    const QUrl target = name.isRelative() && !current.isEmpty() ? current.resolved(name) : name;

    // An anchor on the page that is shown: the viewer only scrolls.
    if (!current.isEmpty() && WithoutFragment(target) == WithoutFragment(current)) {
        QTextBrowser::doSetSource(target, type);
        return;
    }
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        QDesktopServices::openUrl(target);
        return;
    }
    if (!target.isLocalFile())
        return;

    const QString path = target.toLocalFile();
    std::optional<QString> text = ReadPage(path);
    if (!text)
        return;
    if (folder_.isEmpty())
        folder_ = CanonicalPath(QFileInfo(path).absolutePath());
    pendingUrl_ = WithoutFragment(target);
    pendingText_ = *text;
    QTextBrowser::doSetSource(target, type == QTextDocument::UnknownResource ? QTextDocument::HtmlResource : type);
    pendingUrl_.clear();
    pendingText_.clear();
}

std::optional<QString> HtmlViewer::ReadPage(const QString& path)
{
    std::optional<QByteArray> data;
    if (folder_.isEmpty()) {
        // The first page: its own folder becomes the viewer's.
        data = ReadRegularFile(path, kMaxPageBytes);
    } else {
        data = ReadResource(path, kMaxPageBytes);
    }
    if (!data || data->isEmpty())
        return std::nullopt;
    QStringDecoder decoder = QStringDecoder::decoderForHtml(*data);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(*data);
    const HtmlNesting nesting = HtmlNesting::Measure(text, kMaxTagDepth, kMaxTableDepth);
    if (nesting.depth > kMaxTagDepth || nesting.tableDepth > kMaxTableDepth)
        return std::nullopt;
    return text;
}

std::optional<QByteArray> HtmlViewer::ReadResource(const QString& path, qint64 maxBytes)
{
    if (folder_.isEmpty() || bytesRead_ >= kMaxAllResourceBytes)
        return std::nullopt;
    std::optional<QByteArray> data =
        ReadRegularFileIn(folder_, path, std::min(maxBytes, kMaxAllResourceBytes - bytesRead_));
    if (data)
        bytesRead_ += data->size();
    return data;
}

QVariant HtmlViewer::loadResource(int type, const QUrl& name)
{
    if (!pendingUrl_.isEmpty() && WithoutFragment(name) == pendingUrl_)
        return pendingText_;
    switch (type) {
    case QTextDocument::ImageResource:
        return Picture(LocalPath(name));
    case QTextDocument::StyleSheetResource:
        return StyleSheet(LocalPath(name));
    case QTextDocument::HtmlResource:
    case QTextDocument::MarkdownResource: {
        // A page asked for again (a reload) is read and checked as on the way in.
        const QString path = LocalPath(name);
        if (!path.isEmpty() && !folder_.isEmpty())
            if (std::optional<QString> text = ReadPage(path))
                return *text;
        return QString();
    }
    default:
        // An empty answer that is not null keeps the document from looking for the file itself.
        return QByteArray();
    }
}

QImage HtmlViewer::Picture(const QString& path)
{
    // On a screen at more than the normal scale, "name@2x.ext" beside the named picture takes
    // its place: the page lays it out at the same size and the screen shows every one of its
    // pixels. Without one, the named picture is shown enlarged.
    if (devicePixelRatioF() > 1 && !path.isEmpty()) {
        const int dot = path.lastIndexOf(QLatin1Char('.'));
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        QString sharpPath = path;
        sharpPath.insert(dot > slash ? dot : path.size(), QStringLiteral("@2x"));
        QImage sharp = Decoded(sharpPath);
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(2);
            return sharp;
        }
    }
    QImage image = Decoded(path);
    if (image.isNull()) {
        // A null picture would make the document try the name as a file of its own; a small
        // mark of a missing picture stands in.
        image = style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16).toImage();
        if (image.isNull()) {
            image = QImage(1, 1, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
        }
    }
    return image;
}

QImage HtmlViewer::Decoded(const QString& path)
{
    const auto known = pictures_.constFind(path);
    if (known != pictures_.constEnd())
        return *known;

    QImage image;
    if (!path.isEmpty() && pictureBytes_ < kMaxAllPictureBytes) {
        if (std::optional<QByteArray> data = ReadResource(path, kMaxResourceBytes)) {
            QBuffer buffer(&*data);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            reader.setAllocationLimit(kMaxPictureMegabytes);
            image = reader.read();
            if (pictureBytes_ + image.sizeInBytes() > kMaxAllPictureBytes)
                image = QImage();
        }
    }
    pictureBytes_ += image.sizeInBytes();
    pictures_.insert(path, image);
    return image;
}

QString HtmlViewer::StyleSheet(const QString& path)
{
    const auto known = styleSheets_.constFind(path);
    if (known != styleSheets_.constEnd())
        return *known;
    QString text;
    if (!path.isEmpty())
        if (std::optional<QByteArray> data = ReadResource(path, kMaxResourceBytes))
            text = QString::fromUtf8(*data);
    styleSheets_.insert(path, text);
    return text;
}
