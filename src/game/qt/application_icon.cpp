#include "application_icon.h"

#include "deferred_icon.h"

namespace kestro {

// Deferred: the SVG icon engine and Qt SVG load when a window first draws the
// icon (on X, as the main window is shown), not when the icon is set.
QIcon ApplicationIcon()
{
    return DeferredIcon([] { return QIcon(QStringLiteral(":/icons/kestro.svg")); });
}

} // namespace kestro
