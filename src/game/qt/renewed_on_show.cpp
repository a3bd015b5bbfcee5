#include "renewed_on_show.h"

#include <QAccessible>
#include <QEvent>
#include <QWidget>

namespace kestro {

RenewedOnShow::RenewedOnShow(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }

bool RenewedOnShow::eventFilter(QObject* watched, QEvent* event)
{
    // The show event comes before Qt tells the bridge the widget is showing, so
    // that word already goes out under the new identity.
    if (event->type() != QEvent::Show || !QAccessible::isActive()) return false;
    QAccessibleInterface* old = QAccessible::queryAccessibleInterface(watched);
    if (!old) return false;
    QAccessibleEvent gone(old, QAccessible::ObjectDestroyed);
    QAccessible::updateAccessibility(&gone);
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
    QAccessibleEvent created(watched, QAccessible::ObjectCreated);
    QAccessible::updateAccessibility(&created);
    return false;
}

} // namespace kestro
