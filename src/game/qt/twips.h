#pragma once
// Window positions are given in twips; the screen has 15 twips to a pixel at 96 dpi.
#include <QGuiApplication>
#include <QLayout>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kestro {

constexpr int Px(int twips) { return (twips + 7) / 15; }
inline QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

// Moves a window to the middle of the screen: left = (screen width - window width) / 2,
// and the same for the top. The window is measured as it will show: its layout
// settled (a main window's menu bar included) and, once the platform has framed
// it, with its frame; sizes and the screen are both in the same device-independent
// pixels, so any scale factor gives the same middle. A window larger than the
// screen keeps its top left corner on it.
inline void CentreOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    if (QLayout* layout = window.layout()) layout->activate();
    const QSize size = window.frameGeometry().size();
    const QRect area = screen->geometry();
    window.move(area.x() + std::max(0, (area.width() - size.width()) / 2),
                area.y() + std::max(0, (area.height() - size.height()) / 2));
}

} // namespace kestro
