// The resolution panel and the close handler.
#include "app/Unit1.h"

#include <QPushButton>

#include "app/Init.h"
#include "display/service/DisplayService.h"
#include "display/service/Resolution.h"
#include "toolkit/Gauge.h"
#include "toolkit/PaintBox.h"
#include "toolkit/RadioGroup.h"
#include "toolkit/StatusLine.h"

namespace {

// Button6's caption is the panel's only record of being open.
const QString kPanelClosedCaption = QStringLiteral("Разрешение");
const QString kPanelOpenCaption = QStringLiteral("Закрыть");

QString ModeText(int width, int height)
{
    return QString::number(width) + QStringLiteral(" X ") + QString::number(height);
}

} // namespace

void TForm1::Button6Click()
{
    if (Button6->text() == kPanelOpenCaption) {
        PaintBox1->show();
        RadioGroup3->hide();
        Button6->setText(kPanelClosedCaption);
        return;
    }
    Button6->setText(kPanelOpenCaption);
    PaintBox1->hide();
    const int n = Resol->GetMode(9).first;
    RadioGroup3->show();
    RadioGroup3->ClearItems();
    for (int i = 0; i < n; ++i) {
        const auto [w, h] = Resol->GetMode(uint8_t(i));
        RadioGroup3->AddItem(ModeText(w, h));
        // Selecting fires RadioGroup3Click before the next item is added, as a click would.
        if (RadioGroup3->ItemIndex() == -1 && w == Display().ScreenSize().width())
            RadioGroup3->SetItemIndex(i);
    }
}

void TForm1::RadioGroup3Click()
{
    const int w = Resol->GetMode(uint8_t(RadioGroup3->ItemIndex())).first;
    const bool sameWidth = w == Display().ScreenSize().width();
    Button6->setVisible(sameWidth);
    Button7->setVisible(!sameWidth);
}

void TForm1::Button7Click()
{
    const QSize before = Display().ScreenSize();
    const auto [w, h] = Resol->GetMode(uint8_t(RadioGroup3->ItemIndex()));
    Resol->SetMode(uint8_t(RadioGroup3->ItemIndex()));
    if (Display().ScreenSize() == before) {
        // Refused, or accepted and not shown: the window stays as it is laid out, and the user
        // learns that the screen did not change.
        ClosePanel();
        StatusBar1->SetSimpleText(QStringLiteral("Не удалось установить разрешение ") + ModeText(w, h));
        return;
    }
    ArrangeForm();
    state_.ManZoomCell = 0;
    state_.JulZoomCell = 0;
    ArrangeForm();
    // ApplyZoom off while both pictures render: each keeps its view window and only takes the
    // new size.
    RenderBothAtNewSize();
    state_.ApplyZoom = true;
    ClosePanel();
}

void TForm1::ClosePanel()
{
    Button6->show();
    Button6->setText(kPanelClosedCaption);
    Button7->hide();
    RadioGroup3->hide();
    PaintBox1->show();
}

void TForm1::OfferResolutions()
{
    if (Resol->ModeCount > 0)
        return;
    // A Wayland session, Xwayland, or a display without the modes: a list with nothing to
    // choose would explain nothing.
    const QString why = QStringLiteral("В этом сеансе нельзя менять разрешение экрана");
    Button6->setEnabled(false);
    Button6->setToolTip(why);
    Button6->setAccessibleDescription(why);
}

void TForm1::FormClose()
{
    // The catalogue's destruction sets the start-up size back.
    if (Resol)
        Resol->RestoreMode();
    Resol.reset();
    state_.PointGrid.Release();
}
