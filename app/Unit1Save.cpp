#include "app/Unit1.h"

#include <QByteArray>
#include <QImage>
#include <QPushButton>

#include "files/JpegWriter.h"
#include "files/SafeFileWriter.h"
#include "toolkit/PictureSurface.h"
#include "toolkit/SavePictureDialog.h"
#include "trial/DocumentTrial.h"

// Both "Сохранить" buttons: the sender tells which picture to save.
void TForm1::Button4Click(QObject* Sender)
{
    if (!SavePictureDialog1) {
        SavePictureDialog1 = new SavePictureDialog(this);
        SavePictureDialog1->setObjectName(QStringLiteral("SavePictureDialog1"));
        // The picture the user selects may come from anywhere: it is decoded in the trial
        // helper, in the background.
        SavePictureDialog1->SetPreviewSource(
            [](const QString& path, QSize box, SavePictureDialog::PreviewDone done) -> SavePictureDialog::PreviewWork {
                return PreviewInTrialLater(path, box, std::move(done));
            });
    }
    SavePictureDialog1->SetFileName(Sender == Button5 ? QStringLiteral("Jull") : QStringLiteral("Mandel"));
    SavePictureDialog1->SetDefaultExt(QStringLiteral("jpg"));
    if (!SavePictureDialog1->Execute())
        return;

    // The surface as it is now, grid and cell outline included; the readout label and the
    // sketch are separate controls and stay out.
    const QImage bitmap = (Sender == Button5 ? Image2 : Image1)->Bitmap24();
    const QByteArray jpeg = EncodeJpeg(bitmap);
    WriteFileSafely(SavePictureDialog1->FileName(), jpeg);
}
