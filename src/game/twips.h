#pragma once
// Window positions are given in twips; the screen has 15 twips to a pixel at 96 dpi.
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace kestro {

constexpr int Px(int twips) { return (twips + 7) / 15; }
inline QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

// Moves a window to the middle of the screen: left = (screen width - window width) / 2,
// and the same for the top.
inline void CentreOnScreen(QWidget& window, const QSize& size)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        window.move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
    }
}
inline void CentreOnScreen(QWidget& window) { CentreOnScreen(window, window.size()); }

} // namespace kestro
