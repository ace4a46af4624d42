// The ways of exploring that go beyond the window's buttons: going back and forward through the
// places shown, the mouse wheel, keys on the pictures, and a place copied as text. None of them
// changes the explorer state by itself: each runs the window's own handlers, or puts back a
// place that those handlers made and draws it as a colour change redraws its pictures.
#include <algorithm>
#include <cmath>
#include <optional>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "app/Unit1.h"
#include "core/NineCells.h"
#include "core/Place.h"
#include "core/PlaceText.h"
#include "toolkit/ErrorHandler.h"
#include "toolkit/ExploreKeys.h"
#include "toolkit/Gauge.h"
#include "toolkit/InputClock.h"
#include "toolkit/PageControl.h"
#include "toolkit/PictureSurface.h"
#include "toolkit/RadioGroup.h"
#include "toolkit/StatusLine.h"

using namespace kestrane;

namespace {

QString WhyNotAPlace(const PlaceReading& r)
{
    const QString field = QString::fromStdString(r.field);
    switch (r.error) {
    case PlaceTextError::None:
        break;
    case PlaceTextError::TooLong:
        return QStringLiteral("Вставленный текст слишком длинный для места");
    case PlaceTextError::NotAPlace:
        return QStringLiteral("Вставленный текст не место: место начинается с «kestrane:»");
    case PlaceTextError::NewerVersion:
        return QStringLiteral("Место записано в другой версии, эта программа его не читает");
    case PlaceTextError::UnknownField:
        return QStringLiteral("В месте лишняя или непонятная часть «%1»").arg(field);
    case PlaceTextError::RepeatedField:
        return QStringLiteral("В месте дважды указано «%1»").arg(field);
    case PlaceTextError::MissingField:
        return QStringLiteral("В месте не хватает «%1=»").arg(field);
    case PlaceTextError::BadNumber:
        return QStringLiteral("В месте «%1=» неверно записаны числа").arg(field);
    case PlaceTextError::NotFinite:
        return QStringLiteral("В месте «%1=» число бесконечно или не число").arg(field);
    case PlaceTextError::WindowInverted:
        return QStringLiteral("В месте «%1=» наименьшее значение больше наибольшего").arg(field);
    case PlaceTextError::BadCell:
        return QStringLiteral("В месте «z=» номера квадратов должны быть от 0 до 9, а последнее число 0 или 1");
    case PlaceTextError::BadColourCount:
        return QStringLiteral("В месте «n=» такого количества цветов нет: 32, 64, 128, 512 или 1024");
    case PlaceTextError::BadColourOrder:
        return QStringLiteral("В месте «o=» очередность цветов должна быть от 1 до 4");
    }
    return {};
}

}  // namespace

void TForm1::ConnectExploring()
{
    inputClock_ = new InputClock(this);
    QApplication::instance()->installEventFilter(this);
    for (PictureSurface* p : {Image1, Image2})
        connect(p, &PictureSurface::WheelNotches, this,
                Guarded([this, p](int x, int y, int notches, const QWheelEvent& e) { WheelOver(p, x, y, notches, e); }));
    // Tab reaches the pictures after the fields for C and «Построить».
    setTabOrder(draw, Image1);
    setTabOrder(Image1, Image2);
}

// ---- History --------------------------------------------------------------------------------

void TForm1::RememberPlace() { history_.Reach({PlaceOf(state_), manTrail_, julTrail_}); }

void TForm1::Recorded(const std::function<void()>& handler)
{
    const Place before = PlaceOf(state_);
    // A handler that fails part way records nothing: its pictures were not drawn.
    handler();
    const Place after = PlaceOf(state_);
    manTrail_.Follow(before.Man, after.Man, after.ManZoomCell, kMandelDefaultWindow);
    julTrail_.Follow(before.Jul, after.Jul, after.JulZoomCell, kJuliaDefaultWindow);
    RememberPlace();
}

void TForm1::ShowPlace(const Place& place)
{
    // As the colour handlers redraw: no render applies a zoom cell again, so each picture is
    // drawn in the window the place gives it; then the place has its own ApplyZoom back.
    PutPlace(state_, place);
    StatusBar1->HideForRender();
    state_.ApplyZoom = false;
    Gauge1->SetProgress(0);
    ManFill();
    JullFill();
    state_.ApplyZoom = place.ApplyZoom;
    StatusBar1->ShowAfterRender();
}

void TForm1::GoTo(const Visit& visit)
{
    manTrail_ = visit.man;
    julTrail_ = visit.jul;
    ShowPlace(visit.place);
}

void TForm1::GoBack()
{
    if (!history_.CanGoBack()) {
        StatusBar1->SetSimpleText(QStringLiteral("Назад идти некуда: это первый вид"));
        return;
    }
    GoTo(history_.Back());
    StatusBar1->SetSimpleText(QStringLiteral("Назад: вид %1 из %2").arg(history_.Index() + 1).arg(history_.Size()));
}

void TForm1::GoForward()
{
    if (!history_.CanGoForward()) {
        StatusBar1->SetSimpleText(QStringLiteral("Вперёд идти некуда: это последний вид"));
        return;
    }
    GoTo(history_.Forward());
    StatusBar1->SetSimpleText(QStringLiteral("Вперёд: вид %1 из %2").arg(history_.Index() + 1).arg(history_.Size()));
}

// ---- Zoom by wheel and keys -----------------------------------------------------------------

void TForm1::ZoomInAt(PictureSurface* picture, int X, int Y)
{
    Recorded([&] {
        if (picture == Image1) {
            Button2Click();
            Image1MouseDown(X, Y);
        } else {
            Button3Click();
            Image2MouseDown(X, Y);
        }
    });
}

void TForm1::ZoomOut(PictureSurface* picture)
{
    const bool man = picture == Image1;
    ZoomTrail& trail = man ? manTrail_ : julTrail_;
    const ViewWindow defaults = man ? kMandelDefaultWindow : kJuliaDefaultWindow;
    const std::optional<ViewWindow> out = trail.OutFrom(man ? state_.ManWindow() : state_.JulWindow(), defaults);
    if (!out) {
        StatusBar1->SetSimpleText(QStringLiteral("Картинка уже показана целиком"));
        return;
    }
    Place place = PlaceOf(state_);
    (man ? place.Man : place.Jul) = *out;
    ShowPlace(place);
    trail.Out();
    RememberPlace();
}

void TForm1::WheelOver(PictureSurface* picture, int X, int Y, int notches, const QWheelEvent& event)
{
    if (inputClock_->DuringRender(event))
        return;
    if (!picture->Surface().rect().contains(X, Y))
        return;
    if (notches > 0)
        ZoomInAt(picture, X, Y);
    else
        ZoomOut(picture);
}

// ---- Keys -------------------------------------------------------------------------------------

void TForm1::PictureKeyPress(PictureSurface* picture, const ExploreKey& key)
{
    using K = ExploreKey::Kind;
    const QSize size = picture->DeviceSize();
    picture->MarkKeyboardFocus();
    switch (key.kind) {
    case K::ZoomIn: {
        int x = 0, y = 0;
        CellMiddle(key.cell, size.height(), x, y);
        ZoomInAt(picture, x, y);
        break;
    }
    case K::ZoomOut:
        ZoomOut(picture);
        break;
    case K::Move: {
        // From where the keyboard pointer is, else where the mouse was, else the middle.
        QPoint at = picture->KeyboardPointer().value_or(
                        picture->LastMouse().value_or(QPoint(size.width() / 2, size.height() / 2)))
                    + QPoint(key.dx, key.dy);
        at.setX(std::clamp(at.x(), 0, size.width() - 1));
        at.setY(std::clamp(at.y(), 0, size.height() - 1));
        picture->ShowKeyboardPointer(at);
        if (picture == Image1)
            Image1MouseMove(at.x(), at.y());
        else
            Image2MouseMove(at.x(), at.y());
        break;
    }
    case K::Press: {
        const QPoint at = picture->KeyboardPointer().value_or(picture->LastMouse().value_or(
            QPoint(size.width() / 2, size.height() / 2)));
        if (picture == Image1)
            Recorded([&] { Image1MouseDown(at.x(), at.y()); });
        else
            Recorded([&] { Image2MouseDown(at.x(), at.y()); });
        break;
    }
    default:
        break;
    }
}

bool TForm1::ExploreKeyPress(QKeyEvent* event)
{
    using K = ExploreKey::Kind;
    QWidget* focus = QApplication::focusWidget();
    auto* picture = focus == Image1 ? Image1 : (focus == Image2 ? Image2 : nullptr);
    if (picture) {
        const ExploreKey key = PictureKey(*event);
        if (key.kind != K::None) {
            Guarded([&] { PictureKeyPress(picture, key); })();
            return true;
        }
    }
    const ExploreKey key = PageKey(*event, focus == Edit1 || focus == Edit2);
    switch (key.kind) {
    case K::Back:
        Guarded([this] { GoBack(); })();
        return true;
    case K::Forward:
        Guarded([this] { GoForward(); })();
        return true;
    case K::Copy:
        CopyPlace();
        return true;
    case K::Paste:
        Guarded([this] { PastePlace(QApplication::clipboard()->text()); })();
        return true;
    case K::OrbitView:
        Guarded([this] { ToggleOrbitView(); })();
        return true;
    case K::OrbitStep: {
        bool taken = false;
        Guarded([&] { taken = StepOrbit(); })();
        return taken;
    }
    default:
        return false;
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    // Keys of this window's explorer page only: not of a dialog, nor of the other pages.
    QWidget* focus = QApplication::focusWidget();
    if (w->window() != this || PageControl1->ActivePageIndex() != 0 || w != (focus ? focus : this))
        return false;
    return ExploreKeyPress(static_cast<QKeyEvent*>(event));
}

// ---- A place as text --------------------------------------------------------------------------

void TForm1::CopyPlace()
{
    const PlaceRecord record{PlaceOf(state_), state_.ColorCount, RadioGroup2->ItemIndex()};
    QApplication::clipboard()->setText(QString::fromStdString(PlaceToText(record)));
    StatusBar1->SetSimpleText(QStringLiteral("Место скопировано: Ctrl+V вернёт его в этом или другом окне"));
}

void TForm1::PastePlace(const QString& text)
{
    // Checked before it is converted, so a huge paste costs nothing.
    const PlaceReading r = text.size() > static_cast<qsizetype>(kMaxPlaceText)
                               ? PlaceReading{{}, PlaceTextError::TooLong, {}}
                               : ReadPlaceText(text.toStdString());
    if (r.error != PlaceTextError::None) {
        StatusBar1->SetSimpleText(WhyNotAPlace(r));
        return;
    }
    Recorded([&] {
        // The colours are set as the groups show them, without their own redraws: the place is
        // drawn once, in its colours.
        {
            const QSignalBlocker countQuiet(RadioGroup1);
            const QSignalBlocker orderQuiet(RadioGroup2);
            RadioGroup1->SetItemIndex(static_cast<int>(RadioGroup1->Items().indexOf(QString::number(r.record.ColorCount))));
            RadioGroup2->SetItemIndex(r.record.ColorOrder);
        }
        state_.ColorCount = r.record.ColorCount;
        ShowPlace(r.record.place);
    });
    StatusBar1->SetSimpleText(QStringLiteral("Вставлено место из буфера обмена"));
}
