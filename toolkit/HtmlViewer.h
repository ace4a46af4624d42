#pragma once

#include <optional>

#include <QHash>
#include <QImage>
#include <QString>
#include <QTextBrowser>
#include <QUrl>

// The embedded HTML viewer of the theory page. The page and everything it shows come from the
// folder the program was started in, which is outside input, so the viewer keeps to that folder:
//
// - The first page shown sets the folder (the page's own). Pictures, style sheets and further
//   pages are read only from that folder and below, after every symbolic link is resolved,
//   only when they are regular files within the size limits below. Nothing else is opened.
// - A page is shown only when its size and the nesting of its elements are within limits that
//   Qt's viewer lays out quickly; otherwise it is not shown at all.
// - Lines break between words only; a word longer than a line runs on past the edge.
// - A picture that cannot be shown is read once; later paints reuse the answer.
// - On a screen at more than the normal scale a picture "name@2x.png" beside "name.png" is
//   shown in its place, at the same size on the page.
// - A click on an http or https link opens it in the user's browser and leaves the page as it
//   is; links of any other kind and to files outside the folder do nothing. Links within the
//   page move to their anchor.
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

    explicit HtmlViewer(QWidget* parent = nullptr);

    // The folder the viewer keeps to; empty until a page has been shown.
    QString Folder() const { return folder_; }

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
    std::optional<QByteArray> ReadResource(const QString& path, qint64 maxBytes);
    QString LocalPath(const QUrl& url) const;

    QString folder_;
    // The page being navigated to, read and checked before the viewer asks for it.
    QUrl pendingUrl_;
    QString pendingText_;
    // Every picture and style sheet asked for, by its path as asked: read once at most.
    QHash<QString, QImage> pictures_;
    QHash<QString, QString> styleSheets_;
    qint64 bytesRead_ = 0;
    qint64 pictureBytes_ = 0;
};
