/*
 * Draws the bevelled panels of the board and, on top of them, the dice with their pips. The
 * setters store a new look and ask Qt for a repaint only when something changed; the paint
 * handlers then draw from the stored values. A left click on a die is passed on as a signal
 * carrying its index.
 */
#include "board_widgets.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

namespace kestro {

namespace {
void PaintBevel(QPainter& painter, const QRect& r)
{
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn after the white lines, so the two corners they share end up grey.
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}
} // namespace

RaisedPanel::RaisedPanel(QWidget* parent) : QWidget(parent) {}

void RaisedPanel::setBackColor(const QColor& color)
{
    if (color == back_) return;
    back_ = color;
    update();
}

void RaisedPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), back_);
    PaintBevel(painter, rect().adjusted(0, 0, -1, -1));
}

DiePanel::DiePanel(int index, QWidget* parent) : RaisedPanel(parent), index_(index)
{
    setCursor(Qt::PointingHandCursor);
}

void DiePanel::showFace(int face, const QColor& pipColor)
{
    if (face == face_ && pipColor == pips_) return;
    face_ = face;
    pips_ = pipColor;
    update();
}

void DiePanel::describe(const QString& description)
{
    // An unchanged description sends no event, so a screen reader is not prompted again.
    if (accessibleName() == description) return;
    setAccessibleName(description);
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void DiePanel::paintEvent(QPaintEvent* event)
{
    // The base fills the whole panel, so it must run before the pips are drawn; its painter is
    // also gone by then, as a widget takes one active painter at a time.
    RaisedPanel::paintEvent(event);
    if (face_ < 1 || face_ > 6) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pips_);
    // Pip boxes are laid out in twips on a 795-twip die; scale to the panel.
    const qreal scale = qreal(width()) / kDieSizeTwips;
    // The smaller side keeps the pips round. A panel 53 pixels wide has a scale of 53 / 795, so 15
    // twips make one pixel.
    const qreal diameter = qMin(kPipWidthTwips, kPipHeightTwips) * scale;
    for (int pip = 0; pip < face_; ++pip) {
        const Point p = PipPlace(face_, pip);
        const qreal cx = (p.left + kPipWidthTwips / 2.0) * scale;
        const qreal cy = (p.top + kPipHeightTwips / 2.0) * scale;
        painter.drawEllipse(QPointF(cx, cy), diameter / 2, diameter / 2);
    }
}

void DiePanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) emit clicked(index_);
}

} // namespace kestro
