/*
 * Supplies the program's icon from its embedded Qt resources.
 */
#include "application_icon.h"

namespace kestro {

QIcon ApplicationIcon() { return QIcon(QStringLiteral(":/icons/kestro.svg")); }

} // namespace kestro
