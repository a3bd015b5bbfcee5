#pragma once
// The program's style: the platform's own, drawing everything as it does, except
// that the arrows of tool bar and menu bar extension buttons are loaded when first
// drawn. Every menu bar builds such a button (shown only when the menus do not
// fit); loading its arrow, a PNG file, makes Qt load every image format plugin
// to ask whether one reads PNG, which the main window never needs at start-up.
class QStyle;

namespace kestro {

// The platform's style (or the one named by -style / QT_STYLE_OVERRIDE) with
// the extension arrows deferred. The caller owns it.
QStyle* MakeApplicationStyle();

// Sets that style on the application; call once after the application object
// exists and before any window is built.
void SetApplicationStyle();

} // namespace kestro
