// What a screen reader is told of the window, and focus marks that can be seen.
#include "app/Unit1.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

#include "resources/Unit1Resource.h"
#include "toolkit/FocusMarkStyle.h"
#include "toolkit/RadioGroup.h"

void TForm1::NameControls()
{
    for (const resource::Control& c : resource::MainControls()) {
        auto* w = findChild<QWidget*>(c.name);
        if (!w)
            continue;
        // Pages have no caption of their own to be called by: their tabs have it.
        if (!c.spoken.name.isEmpty())
            w->setAccessibleName(c.spoken.name);
        else if (c.kind == resource::Kind::TabSheet)
            w->setAccessibleName(c.caption);
        if (!c.spoken.description.isEmpty())
            w->setAccessibleDescription(c.spoken.description);
    }
    // The caption over the fields for C is their label.
    Label3->setBuddy(Edit1);

    // Only the controls that take the focus; the rest keep the application's style.
    if (QStyle* marks = FocusMarkStyle::ForApplicationStyle(this)) {
        for (QWidget* w : findChildren<QWidget*>())
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<RadioGroup*>(w))
                w->setStyle(marks);
    }
}
