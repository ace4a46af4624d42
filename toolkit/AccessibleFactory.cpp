/*
 * Gives Qt the accessible interface for each of the toolkit's own controls, chosen by class name.
 * InstallAccessibleFactory registers the lookup, and Qt then calls it when it needs an interface
 * for an object.
 */
#include "toolkit/AccessibleFactory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>

#include "toolkit/Gauge.h"
#include "toolkit/GaugeAccessible.h"
#include "toolkit/PageControl.h"
#include "toolkit/PageTab.h"
#include "toolkit/PageTabAccessible.h"
#include "toolkit/StatusLine.h"
#include "toolkit/StatusLineAccessible.h"
#include "toolkit/SurfaceAccessible.h"
#include "toolkit/SurfaceControl.h"

namespace {

// Called with the class names of an object from its own class up to QObject.
QAccessibleInterface* ToolkitAccessible(const QString& className, QObject* object)
{
    // A match on the name is what makes the cast valid: the object is of that class or derived
    // from it. A renamed class needs its string here changed too.
    if (className == QLatin1String("Gauge"))
        return new GaugeAccessible(static_cast<Gauge*>(object));
    if (className == QLatin1String("StatusLine"))
        return new StatusLineAccessible(static_cast<StatusLine*>(object));
    if (className == QLatin1String("SurfaceControl"))
        return new SurfaceAccessible(static_cast<SurfaceControl*>(object));
    if (className == QLatin1String("PageTab"))
        return new PageTabAccessible(static_cast<PageTab*>(object));
    if (className == QLatin1String("PageControl"))
        return new QAccessibleWidget(static_cast<PageControl*>(object), QAccessible::PageTabList);
    if (className == QLatin1String("TabSheet"))
        return new QAccessibleWidget(static_cast<TabSheet*>(object), QAccessible::Pane);
    // Null leaves the object to Qt's further lookup.
    return nullptr;
}

}  // namespace

void InstallAccessibleFactory()
{
    // A static local is initialised once, even with several threads calling.
    static const bool installed = [] {
        QAccessible::installFactory(ToolkitAccessible);
        return true;
    }();
    (void)installed;
}
