#pragma once
// The program's icon: the same drawing the desktop install puts in the icon theme.
#include <QIcon>

namespace kestro {

// The icon for the main window (and, through it, every dialog); drawn from the
// SVG compiled into the program, at any size.
QIcon ApplicationIcon();

} // namespace kestro
