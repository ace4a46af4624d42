#include "documents/HtmlViewer.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QFileInfo>
#include <QImageReader>
#include <QStringDecoder>
#include <QAbstractTextDocumentLayout>
#include <QStyle>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextFrame>
#include <QTextTable>

#include <QTimer>

#include "documents/CombiningMarks.h"
#include "documents/HtmlNesting.h"
#include "documents/HtmlPictureHandler.h"
#include "documents/StyleSheetCost.h"
#include "documents/StyleSheetImports.h"
#include "files/RegularFile.h"
#include "trial/DocumentSource.h"
#include "trial/DocumentTrial.h"
#include "trial/FolderSource.h"

namespace {

QUrl WithoutFragment(const QUrl& url) { return url.adjusted(QUrl::RemoveFragment); }

// The places where a line of `text` may break, the ends of forced lines included.
qsizetype LineBreaks(const QString& text)
{
    if (text.isEmpty())
        return 0;
    qsizetype breaks = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    while (finder.toNextBoundary() > 0 && finder.position() < text.size())
        ++breaks;
    return breaks;
}

// What a frame and a table add to the height around their content, cells stacked.
double FrameHeight(const QTextFrame* frame)
{
    double height = 0;
    for (const QTextFrame* child : frame->childFrames()) {
        const QTextFrameFormat f = child->frameFormat();
        // Negative margins are taken as none: the estimate only ever errs on the tall side.
        height += std::max(0.0, f.topMargin()) + std::max(0.0, f.bottomMargin()) +
                  2 * (std::max(0.0, f.padding()) + std::max(0.0, f.border()));
        if (f.height().type() == QTextLength::FixedLength)
            height += f.height().rawValue();
        if (const auto* table = qobject_cast<const QTextTable*>(child)) {
            const QTextTableFormat t = table->format();
            height += (table->rows() + 1) * t.cellSpacing() + table->rows() * 2 * t.cellPadding();
            // A cell's own padding (CSS on the cell) is on top of the table's, cells stacked.
            for (int row = 0; row < table->rows(); ++row)
                for (int column = 0; column < table->columns(); ++column) {
                    const QTextTableCell cell = table->cellAt(row, column);
                    if (cell.row() != row || cell.column() != column)
                        continue; // covered by a span, counted once at its start
                    const QTextTableCellFormat f = cell.format().toTableCellFormat();
                    height += std::max(0.0, f.topPadding()) + std::max(0.0, f.bottomPadding());
                }
        }
        height += FrameHeight(child);
    }
    return height;
}

} // namespace

HtmlViewer::HtmlViewer(QWidget* parent) : QTextBrowser(parent), source_(std::make_shared<FolderSource>())
{
    setOpenLinks(true);
    setOpenExternalLinks(false);
    // Lines break between words only: breaking a word longer than a line costs Qt time that
    // grows with the square of the word's length.
    setWordWrapMode(QTextOption::WordWrap);
    pictureHandler_ = new HtmlPictureHandler(this);
    document()->documentLayout()->registerHandler(QTextFormat::ImageObject, pictureHandler_);
}

HtmlViewer::~HtmlViewer() = default;

void HtmlViewer::ReadFrom(std::shared_ptr<DocumentSource> source)
{
    source_ = std::move(source);
    pictures_.clear();
    styleSheets_.clear();
    bytesRead_ = 0;
    pictureBytes_ = 0;
}

void HtmlViewer::TryPage(const QUrl& target, QTextDocument::ResourceType type)
{
    // A later click replaces the page being tried; its helper is ended.
    auto trial = std::make_shared<DocumentTrial>();
    linkTrial_ = trial;
    const QString path = target.toLocalFile();
    trial->Start(TrialDocument::Theory, path,
                 {width(), height(), font(), devicePixelRatioF(), folder_});
    trial->WhenDone([this, running = trial.get(), target, type](bool ok, const QByteArray& output) {
        // Only a trial that passed has a complete snapshot to wait for.
        const bool passed = running->HelperMissing() || (ok && output.trimmed() == kTrialLaidOut);
        std::shared_ptr<DocumentSource> files = passed ? running->Source() : nullptr;
        // The trial answers from inside itself: it goes once the loop is back.
        QTimer::singleShot(0, this, [done = std::move(linkTrial_)] {});
        const QString name = QFileInfo(target.toLocalFile()).fileName();
        if (ok && output.trimmed() == kTrialRefused) {
            emit PageRefused(tr("Страница %1 не открыта: она больше, чем можно показать").arg(name));
            return;
        }
        if (!files) {
            emit PageRefused(tr("Страница %1 не открыта: её разбор превысил пределы времени или памяти").arg(name));
            return;
        }
        ReadFrom(files);
        pageTried_ = true;
        setSource(target, type);
        pageTried_ = false;
        if (WithoutFragment(source()) != WithoutFragment(target))
            emit PageRefused(tr("Страница %1 не открыта: она больше, чем можно показать").arg(name));
    });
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
    // A page reached through a link is shown only from the files its trial passed with.
    if (tryLinks_ && !folder_.isEmpty() && !pageTried_) {
        TryPage(target, type);
        return;
    }
    std::optional<QString> text = ReadPage(path);
    if (!text)
        return;
    const bool firstPage = folder_.isEmpty();
    if (firstPage)
        folder_ = CanonicalPath(QFileInfo(path).absolutePath());
    // Qt lays the page out as it reads it, so the page is first read into a document without a
    // layout and measured there; pictures and style sheets come through loadResource() as
    // for the page itself, and are kept for it.
    {
        QTextDocument probe(this);
        probe.setBaseUrl(WithoutFragment(target));
        probe.setDefaultFont(document()->defaultFont());
        probe.setDefaultStyleSheet(document()->defaultStyleSheet());
        pageUrl_ = WithoutFragment(target);
        StartPageBudget();
        probe.setHtml(*text);
        if (!DocumentFits(&probe)) {
            if (firstPage)
                folder_.clear();
            return;
        }
    }
    pendingUrl_ = WithoutFragment(target);
    pendingText_ = *text;
    StartPageBudget();
    document()->documentLayout()->registerHandler(QTextFormat::ImageObject, pictureHandler_);
    QTextBrowser::doSetSource(target, type == QTextDocument::UnknownResource ? QTextDocument::HtmlResource : type);
    pendingUrl_.clear();
    pendingText_.clear();
}

bool HtmlViewer::DocumentFits(QTextDocument* doc) const
{
    const double pixelsPerPoint = logicalDpiY() / 72.0;
    double height = FrameHeight(doc->rootFrame());
    double picturePixels = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat block = b.blockFormat();
        height += std::max(0.0, block.topMargin()) + std::max(0.0, block.bottomMargin());
        double font = 0;
        double pictures = 0;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) {
                const QSizeF shown = HtmlPictureHandler::ShownSize(doc, format);
                pictures += shown.height();
                picturePixels += shown.width() * shown.height();
                continue;
            }
            const QFont f = format.font();
            font = std::max(font, f.pixelSize() > 0 ? double(f.pixelSize()) : f.pointSizeF() * pixelsPerPoint);
        }
        if (font <= 0) {
            const QFont f = b.charFormat().font();
            font = f.pixelSize() > 0 ? double(f.pixelSize()) : f.pointSizeF() * pixelsPerPoint;
        }
        double line = 1.5 * font;
        switch (block.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            line *= std::max(1.0, block.lineHeight() / 100.0);
            break;
        case QTextBlockFormat::FixedHeight:
        case QTextBlockFormat::MinimumHeight:
            line = std::max(line, block.lineHeight());
            break;
        case QTextBlockFormat::LineDistanceHeight:
            line += std::max(0.0, block.lineHeight());
            break;
        default:
            break;
        }
        height += double(LineBreaks(b.text()) + 1) * line + pictures;
        if (!(height <= kMaxPageHeight) || !(picturePixels <= kMaxShownPicturePixels))
            return false;
    }
    return true;
}

std::optional<QString> HtmlViewer::ReadPage(const QString& path)
{
    std::optional<QByteArray> data;
    if (folder_.isEmpty()) {
        // The first page: its own folder becomes the viewer's.
        data = source_->Read(QString(), path, kMaxPageBytes);
    } else {
        data = ReadResource(path, kMaxPageBytes);
    }
    if (!data || data->isEmpty())
        return std::nullopt;
    QStringDecoder decoder = QStringDecoder::decoderForHtml(*data);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    const QString text = CapCombiningMarks(QString(decoder.decode(*data)));
    const HtmlNesting nesting = HtmlNesting::Measure(text, kMaxTagDepth, kMaxTableDepth);
    if (nesting.depth > kMaxTagDepth || nesting.tableDepth > kMaxTableDepth || nesting.tableCells > kMaxTableCells
        || nesting.pictures > kMaxPictures)
        return std::nullopt;
    const qint64 styleWork =
        nesting.elements * StyleSheetCost::Measure(nesting.styleText).WorkPerElement(nesting.depth);
    if (styleWork > kMaxStyleWork)
        return std::nullopt;
    pageElements_ = nesting.elements;
    pageDepth_ = nesting.depth;
    pageStyleWork_ = styleWork;
    return text;
}

std::optional<QByteArray> HtmlViewer::ReadResource(const QString& path, qint64 maxBytes)
{
    if (folder_.isEmpty() || bytesRead_ >= kMaxAllResourceBytes)
        return std::nullopt;
    std::optional<QByteArray> data =
        source_->Read(folder_, path, std::min(maxBytes, kMaxAllResourceBytes - bytesRead_));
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

void HtmlViewer::StartPageBudget()
{
    styleWork_ = pageStyleWork_;
    styleSheetsRead_ = 0;
    styleSheetChars_ = 0;
}

const QString& HtmlViewer::StyleSheetText(const QString& path)
{
    auto known = styleSheets_.constFind(path);
    if (known == styleSheets_.constEnd()) {
        QString text;
        if (!path.isEmpty())
            if (std::optional<QByteArray> data = ReadResource(path, kMaxResourceBytes))
                text = QString::fromUtf8(*data);
        known = styleSheets_.insert(path, text);
    }
    return *known;
}

QString HtmlViewer::WithImports(const QString& path, int depth)
{
    if (styleSheetsRead_ >= kMaxStyleSheets)
        return QString();
    ++styleSheetsRead_;
    const StyleSheetImports sheet = StyleSheetImports::Split(StyleSheetText(path));
    QString text;
    // Past the last level the imports are dropped: the sheet's own rules still count.
    if (depth < kMaxImportDepth) {
        for (const QString& href : sheet.hrefs) {
            // Resolved as Qt resolves it: against the page, not against the importing sheet.
            const QString imported = WithImports(pageUrl_.resolved(QUrl(href)).toLocalFile(), depth + 1);
            if (!imported.isEmpty())
                text += imported + u'\n';
        }
    }
    // The imported sheets are counted already; past the bound this sheet's own rules are left out.
    if (styleSheetChars_ + sheet.rest.size() > kMaxStyleSheetChars)
        return text;
    styleSheetChars_ += sheet.rest.size();
    return text + sheet.rest;
}

QString HtmlViewer::StyleSheet(const QString& path)
{
    const QString text = WithImports(path, 1);
    // A sheet that would take the page past its budget is left out, its imports with it.
    const qint64 work = pageElements_ * StyleSheetCost::Measure(text).WorkPerElement(pageDepth_);
    if (styleWork_ + work > kMaxStyleWork)
        return QString();
    styleWork_ += work;
    return text;
}

#include "moc_HtmlViewer.cpp"
