#pragma once

#include <memory>
#include <optional>

#include <QHash>
#include <QImage>
#include <QString>
#include <QTextBrowser>
#include <QUrl>

class DocumentSource;
class DocumentTrial;
class HtmlPictureHandler;

// The embedded HTML viewer of the theory page. The page and everything it shows come from the
// folder the program was started in, which is outside input, so the viewer keeps to that folder:
//
// - The first page shown sets the folder (the page's own). Pictures, style sheets and further
//   pages are read only from that folder and below, after every symbolic link is resolved,
//   only when they are regular files within the size limits below. Nothing else is opened.
// - A page is shown only when its size and the nesting of its elements are within limits that
//   Qt's viewer lays out quickly; otherwise it is not shown at all.
// - Lines break between words only; a word longer than a line runs on past the edge.
// - A picture that cannot be shown is read once; later paints reuse the answer. A picture is
//   scaled once for each size it is shown at.
// - On a screen at more than the normal scale a picture "name@2x.png" beside "name.png" is
//   shown in its place, at the same size on the page.
// - What Qt's reader and layout spend on a page is bounded before it is shown: the work of its
//   style sheets (rules times elements), the number of its pictures, the grid of its tables,
//   its height at its tallest and the pixels of all its pictures. A page past one of them is
//   not shown; a linked style sheet past the page's budget is left out. Combining marks past
//   the first 30 on a letter go.
// - A style sheet's @import rules are followed here, not by Qt: the viewer puts the imported
//   sheets in their place, at most 8 levels deep and 64 sheets for a page in all, each counted
//   in the page's style work, and Qt is given sheets without imports.
// - A click on an http or https link opens it in the user's browser and leaves the page as it
//   is; links of any other kind and to files outside the folder do nothing. Links within the
//   page move to their anchor.
// - Every file comes through a DocumentSource: the folder itself unless told otherwise. The
//   window gives the viewer the snapshot its start-up page was tried with (DocumentTrial).
// - Where TryLinkedPages is on, a page reached through a link is tried the same way before it
//   is shown, in the background: once its trial passes it is shown from the snapshot it was
//   tried with; a page that fails is not shown, and PageRefused says why.
class HtmlViewer : public QTextBrowser {
    Q_OBJECT

public:
    static constexpr qint64 kMaxPageBytes = 256 * 1024;
    static constexpr int kMaxTagDepth = 128;
    static constexpr int kMaxTableDepth = 4;
    static constexpr qint64 kMaxResourceBytes = 4 * 1024 * 1024;   // one picture or style sheet
    static constexpr qint64 kMaxAllResourceBytes = 32 * 1024 * 1024; // everything read for pages
    static constexpr int kMaxPictureMegabytes = 64;                 // one decoded picture
    static constexpr qint64 kMaxAllPictureBytes = 256 * 1024 * 1024; // all decoded pictures
    // Style rules tried, over all elements: selector steps times elements, a selector of
    // several steps counting the page's nesting depth too. Qt takes about a second for 10^6.
    static constexpr qint64 kMaxStyleWork = 1000000;
    // Style sheets read for one page, each <link>, @import and nested @import counted, and
    // how deeply imports may nest. Qt's reader follows imports by recursion and never stops on
    // its own (see StyleSheetImports.h).
    static constexpr int kMaxStyleSheets = 64;
    static constexpr int kMaxImportDepth = 8;
    // Characters of all style sheets given to Qt for one page, imports put in place.
    static constexpr qint64 kMaxStyleSheetChars = 4 * 1024 * 1024;
    // Pictures on one page: Qt's reader takes time in the square of the pictures in a
    // paragraph.
    static constexpr qint64 kMaxPictures = 1000;
    // Cells of all tables together, each row times every column the colspans make.
    static constexpr qint64 kMaxTableCells = 100000;
    // The page's height at its tallest (every place where a line may break taken as a line,
    // all table cells stacked), in pixels: Qt's layout stops working at about 8.4 million.
    static constexpr double kMaxPageHeight = 2000000;
    // Pixels of all pictures as shown, counting every reference.
    static constexpr double kMaxShownPicturePixels = 4096.0 * 4096.0;

    explicit HtmlViewer(QWidget* parent = nullptr);

    ~HtmlViewer() override;

    // The folder the viewer keeps to; empty until a page has been shown.
    QString Folder() const { return folder_; }
    // Keeps to `folder` (canonical) from the first page on, as if a page there had been shown.
    void KeepTo(const QString& folder) { folder_ = folder; }
    // Where the files come from from now on; what was read from elsewhere before is dropped.
    void ReadFrom(std::shared_ptr<DocumentSource> source);
    void TryLinkedPages(bool on) { tryLinks_ = on; }
    // True while a linked page is being tried.
    bool TryingPage() const { return linkTrial_ != nullptr; }

signals:
    // A page reached through a link was not shown; `why` says so in words for the user.
    void PageRefused(const QString& why);

public:
    QVariant loadResource(int type, const QUrl& name) override;

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

private:
    // The page text when the file may be shown, decoded as Qt's viewer decodes it.
    std::optional<QString> ReadPage(const QString& path);
    // The picture to show for a path, its sharper variant at a high scale, or a missing mark.
    QImage Picture(const QString& path);
    // A picture read and decoded once within the limits; null when it cannot be.
    QImage Decoded(const QString& path);
    QString StyleSheet(const QString& path);
    // The sheet at `path` as read, once.
    const QString& StyleSheetText(const QString& path);
    // The sheet's text with its imports put in place, `depth` levels below the page, within
    // the page's bounds; empty when the page has used up its sheets.
    QString WithImports(const QString& path, int depth);
    // Every page, the probe included, starts its style budget afresh.
    void StartPageBudget();
    std::optional<QByteArray> ReadResource(const QString& path, qint64 maxBytes);
    QString LocalPath(const QUrl& url) const;
    // True when `doc`, read but not laid out, can be laid out within the limits above.
    bool DocumentFits(QTextDocument* doc) const;
    void TryPage(const QUrl& target, QTextDocument::ResourceType type);

    QString folder_;
    std::shared_ptr<DocumentSource> source_;
    bool tryLinks_ = false;
    bool pageTried_ = false; // the page being navigated to has passed its trial
    std::shared_ptr<DocumentTrial> linkTrial_;
    // The page being navigated to, read and checked before the viewer asks for it.
    QUrl pendingUrl_;
    QString pendingText_;
    // Every picture and style sheet asked for, by its path as asked: read once at most.
    QHash<QString, QImage> pictures_;
    QHash<QString, QString> styleSheets_;
    HtmlPictureHandler* pictureHandler_ = nullptr;
    // The page being read: what a linked style sheet costs per rule depends on it.
    qint64 pageElements_ = 0;
    int pageDepth_ = 0;
    qint64 pageStyleWork_ = 0; // the page's own <style> elements
    qint64 styleWork_ = 0;     // and the linked sheets read so far
    int styleSheetsRead_ = 0;  // sheets read for the page so far, imports counted
    qint64 styleSheetChars_ = 0;
    QUrl pageUrl_;             // the page being read: Qt resolves an import's href against it
    qint64 bytesRead_ = 0;
    qint64 pictureBytes_ = 0;
};
