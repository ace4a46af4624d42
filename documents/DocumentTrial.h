#pragma once

#include <memory>

#include <QDeadlineTimer>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class QProcess;

// A start-up document is laid out once in a child process before the window shows it: the
// kestrane-document-trial helper reads it with the same code, on Qt's offscreen platform, at the
// page's width and in its font, shows its start and its end, and reports. The child runs under
// a CPU-time limit and an address-space limit (setrlimit) and a deadline, so a file that makes
// Qt's reader or layout take unbounded time or memory, or crash, within every other bound costs
// the window no more than the trial. Such a file counts as missing.
//
// The bounds that already apply to the documents stay; the trial catches what they miss.
enum class TrialDocument { About, Theory };

struct TrialPage {
    int Width = 0;  // the text box's width and height, in the window's units
    int Height = 0;
    QFont Font;     // the box's font, which the document's text falls back to
};

struct TrialLimits {
    int CpuSeconds = 2;
    int AddressSpaceMegabytes = 512;
};

// One run of the helper. Started early, it runs beside whatever the caller does meanwhile (the
// window's first renders); Passed() and Output() wait for its answer.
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
    bool HelperMissing() const { return missing_; }

private:
    void Run(const QStringList& arguments, const TrialLimits& limits);

    std::unique_ptr<QProcess> child_;
    QDeadlineTimer deadline_;
    bool started_ = false;
    bool missing_ = false;
};

// Start() and Passed() at once.
bool PassesTrial(TrialDocument document, const QString& path, const TrialPage& page,
                 const TrialLimits& limits = TrialLimits{});

// A preview of the picture file at `path`, at most box in size, decoded by the helper under the
// limits and handed back as a small PNG, so a picture that takes Qt's reader minutes costs this
// process nothing. Null when the helper failed or the file is no picture; where the helper cannot
// be found or started, the picture is decoded here, as without a trial.
QImage PreviewInTrial(const QString& path, QSize box, const TrialLimits& limits = TrialLimits{1, 512});

// Next to the running program first, then where the build put it.
QString DocumentTrialHelperPath();
