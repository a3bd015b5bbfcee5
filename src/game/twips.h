#pragma once
// Window positions are given in twips; the screen has 15 twips to a pixel at 96 dpi.
#include <QRect>

namespace kestro {

constexpr int Px(int twips) { return (twips + 7) / 15; }
inline QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

} // namespace kestro
