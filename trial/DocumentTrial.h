#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class DocumentSnapshot;
class DocumentSource;
class QProcess;
class QTimer;
class TrialFileServer;

// A start-up document is laid out once in a child process before the window shows it: the
// kestrane-document-trial helper reads it with the same code, on Qt's offscreen platform, at the
// page's width and in its font, shows its start and its end, and reports. The child runs under
// a CPU-time limit and an address-space limit (setrlimit) and a deadline, so a file that makes
// Qt's reader or layout take unbounded time or memory, or crash, within every other bound costs
// the window no more than the trial. Such a file counts as missing.
//
// The child reads nothing of the document from the folder: it asks the program for every file
// on a socket (TrialChannel.h), and a thread of the program reads each one once into a
// snapshot. Once the trial has passed, the window shows the document from that snapshot
// (Source()), so what was tried is byte for byte what is shown, however the folder changes.
// The child is told the scale the window shows the document at (its device pixel ratio, from
// whatever set it: QT_SCALE_FACTOR, Xft.dpi, the compositor) and lays it out at that scale,
// so it asks for the same sharper "@2x" pictures the window will show.
//
// What the program reads of the child's answer is capped (TrialLimits::OutputBytes): a child
// that writes without end is ended, and fails. The child dies with the program (it asks the
// kernel for SIGKILL when its parent ends), and a trial that is destroyed ends its child.
//
// The bounds that already apply to the documents stay; the trial catches what they miss.
enum class TrialDocument { About, Theory };

struct TrialPage {
    int Width = 0;  // the text box's width and height, in the window's units
    int Height = 0;
    QFont Font;     // the box's font, which the document's text falls back to
    qreal DevicePixelRatio = 1; // the box's scale
    // For a page reached through a link: the folder the viewer keeps to (HtmlViewer::Folder);
    // empty for a start-up document, whose own folder it is.
    QString Folder = QString();
};

struct TrialLimits {
    int CpuSeconds = 2;
    int AddressSpaceMegabytes = 512;
    qint64 OutputBytes = 4096; // a verdict; a preview needs more
};

// One run of the helper. Started early, it runs beside whatever the caller does meanwhile (the
// window's first renders); Passed() and Done() wait for its answer, WhenDone() takes it later
// from the event loop.
class DocumentTrial {
public:
    DocumentTrial();
    ~DocumentTrial();
    DocumentTrial(const DocumentTrial&) = delete;
    DocumentTrial& operator=(const DocumentTrial&) = delete;

    void Start(TrialDocument document, const QString& path, const TrialPage& page,
               const TrialLimits& limits = TrialLimits{});
    // The save dialog's preview of a picture file, at most box in size, as PNG on the output.
    void StartPreview(const QString& path, QSize box, const TrialLimits& limits);
    bool Started() const { return started_; }
    // True when the helper answered within the limits that it laid the document out. Where the
    // helper cannot be found or started the documents' own bounds are all there is, and this
    // answers true.
    bool Passed();
    // Waits; true when the helper ran and ended well, with what it printed in `output`.
    bool Done(QByteArray& output);
    // Without waiting: `done` is called from the event loop once the helper has ended, been
    // ended at its deadline or failed to start, with Done()'s answer. Not called when the
    // trial is destroyed first.
    void WhenDone(std::function<void(bool ok, const QByteArray& output)> done);
    bool HelperMissing() const { return missing_; }
    // Once the trial has ended: the files the document may be shown from. The snapshot of what
    // the helper was given; the folder itself where no helper could be run; none when the
    // snapshot was not complete.
    std::shared_ptr<DocumentSource> Source();

private:
    // document, folder: what the helper may ask for (TrialFileServer); no channel when empty.
    void Run(const QStringList& arguments, const TrialLimits& limits, const QString& document = {},
             const QString& folder = {});
    // Takes what the child has written so far, ending it past the cap.
    void Collect();
    void Finish();

    std::unique_ptr<TrialFileServer> server_;
    std::unique_ptr<QProcess> child_;
    // True when the program's read of a file for the child has not come back for long.
    bool Stalled() const;

    std::unique_ptr<QTimer> deadlineTimer_;
    std::unique_ptr<QTimer> stallTimer_;
    QDeadlineTimer deadline_;
    QByteArray output_;
    qint64 outputCap_ = 0;
    bool overflowed_ = false;
    bool started_ = false;
    bool missing_ = false;
    std::function<void(bool, const QByteArray&)> whenDone_;
};

// Start() and Passed() at once.
bool PassesTrial(TrialDocument document, const QString& path, const TrialPage& page,
                 const TrialLimits& limits = TrialLimits{});

// What the helper answers for a document it laid out, and for a page that the viewer's own
// bounds refused.
inline constexpr char kTrialLaidOut[] = "laid out";
inline constexpr char kTrialRefused[] = "refused";

// What a preview may take of the helper's output: a PNG of at most the preview's box.
constexpr qint64 kPreviewOutputBytes = 4 * 1024 * 1024;

// A preview of the picture file at `path`, at most box in size, decoded by the helper under the
// limits and handed back as a small PNG, so a picture that takes Qt's reader minutes costs this
// process nothing. Null when the helper failed or the file is no picture; where the helper cannot
// be found or started, the picture is decoded here, as without a trial.
QImage PreviewInTrial(const QString& path, QSize box,
                      const TrialLimits& limits = TrialLimits{1, 512, kPreviewOutputBytes});
// The same without waiting: `done` gets the preview from the event loop. Destroying what this
// returns ends the helper, and `done` is not called.
std::shared_ptr<DocumentTrial> PreviewInTrialLater(const QString& path, QSize box,
                                                   std::function<void(const QImage&)> done,
                                                   const TrialLimits& limits = TrialLimits{1, 512, kPreviewOutputBytes});
// The helper's PNG as a preview of at most box, or null.
QImage PreviewFromOutput(const QByteArray& output, QSize box);

// Beside the running program, and nowhere else: a path of the build machine compiled in would
// run whatever a user of this machine put there.
QString DocumentTrialHelperPath();
