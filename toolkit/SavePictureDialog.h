#pragma once

#include <functional>
#include <memory>

#include <QFileDialog>
#include <QImage>
#include <QSet>
#include <QSize>
#include <QString>

class QLabel;

// The modal "save picture" dialog: Qt's own (non-native) file dialog, so that it looks and
// behaves the same on every desktop, with a preview pane that shows the picture file
// currently selected in it.
//
// Building one lists the user's pictures folder; the window builds its dialog at the first
// save, so that nothing is read before. Files are told apart by their names only: nothing in
// a folder shown is opened, except the picture the user selects, for the preview.
//
// Fixed settings: the picture filters below with the JPEG (*.jpg) entry selected at each
// opening, no question before an existing file is replaced, resizable. The caller sets the
// file name and the default extension before each Execute().
class SavePictureDialog : public QFileDialog {
    Q_OBJECT

public:
    // The filter entries in the order shown; kJpgFilter is selected at each opening.
    static const QStringList& FilterDescriptions();
    static constexpr int kJpgFilter = 1;

    explicit SavePictureDialog(QWidget* parent);
    ~SavePictureDialog() override;

    // The name put into the name field at the next opening; after a confirmed Execute(),
    // the full path the user chose.
    void SetFileName(const QString& name);
    QString FileName() const { return fileName_; }

    // Appended (after a dot) to a name confirmed without an extension.
    void SetDefaultExt(const QString& ext);

    // Shows the dialog and waits. True when the user confirmed a name, false on cancel.
    bool Execute();

    // The preview pane, for whoever needs to look at what it shows.
    QLabel* Preview() const { return preview_; }

    // The side of the square the preview fits in.
    static constexpr int kPreviewSize = 192;
    // Where set, previews come from here rather than from a decoder in this process (a picture
    // from outside may take Qt's reader minutes, and its read may stall). A source starts
    // making the preview of `path` and returns at once; it calls `done` later from the event
    // loop with the picture, at most box in size, or a null image for none. The dialog answers
    // meanwhile; what the source returns is dropped when it is destroyed, which ends the work
    // for a preview no longer wanted. A preview that comes after another file was selected is
    // dropped, and a file whose preview failed is not tried again while the dialog is open.
    using PreviewDone = std::function<void(const QImage& preview)>;
    using PreviewWork = std::shared_ptr<void>;
    using PreviewSource = std::function<PreviewWork(const QString& path, QSize box, PreviewDone done)>;
    void SetPreviewSource(PreviewSource source) { previewSource_ = std::move(source); }
    // True while a preview is being made.
    bool PreviewPending() const { return previewWork_ != nullptr; }
    // The picture file decoded for a preview of at most box: straight at that size where the
    // format allows it. Null when it cannot be read.
    static QImage DecodePreview(const QString& path, QSize box);

    // Confirms the name in the field; also a name longer than the folder can take, which
    // Qt's dialog would quietly refuse: saving then reports that the file cannot be created.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QString InitialFolder();
    void ShowPreview(const QString& path);
    // True when the name in the field is new and longer than its folder can take.
    bool NameTooLong() const;

    void ShowPreviewImage(QImage image);

    QLabel* preview_ = nullptr;
    PreviewSource previewSource_;
    PreviewWork previewWork_;
    QString previewPath_;
    quint64 previewRequest_ = 0;
    // Files whose preview failed since the dialog was opened.
    QSet<QString> previewFailed_;
    QString fileName_;
};
