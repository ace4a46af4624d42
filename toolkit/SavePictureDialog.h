#pragma once

#include <functional>

#include <QFileDialog>
#include <QImage>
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
    // from outside may take Qt's reader minutes): the picture to show, at most box in size, or
    // a null image for no preview.
    using PreviewSource = std::function<QImage(const QString& path, QSize box)>;
    void SetPreviewSource(PreviewSource source) { previewSource_ = std::move(source); }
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

    QLabel* preview_ = nullptr;
    PreviewSource previewSource_;
    QString fileName_;
};
