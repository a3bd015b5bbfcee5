#include "board_widgets.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace kestro {

namespace {
void PaintBevel(QPainter& painter, const QRect& r)
{
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}
} // namespace

void FittingLabel::setText(const QString& text, qsizetype shrinkFrom, qsizetype shrinkLength)
{
    const bool partChanged = shrinkFrom != shrinkFrom_ || shrinkLength != shrinkLength_;
    shrinkFrom_ = shrinkFrom;
    shrinkLength_ = shrinkLength;
    if (text != QLabel::text()) QLabel::setText(text);
    else if (partChanged) update();
    Fit();
}

QRect FittingLabel::TextArea() const
{
    const int m = margin();
    return contentsRect().adjusted(m, m, -m, -m);
}

QString FittingLabel::shownText() const
{
    const QString whole = text();
    const QFontMetrics metrics = fontMetrics();
    const int room = TextArea().width();
    if (metrics.horizontalAdvance(whole) <= room) return whole;
    if (shrinkFrom_ >= 0 && shrinkFrom_ + shrinkLength_ <= whole.size()) {
        const QString before = whole.left(shrinkFrom_);
        const QString after = whole.mid(shrinkFrom_ + shrinkLength_);
        const int left = room - metrics.horizontalAdvance(before + after);
        const QString part = metrics.elidedText(whole.mid(shrinkFrom_, shrinkLength_), Qt::ElideRight, left);
        if (!part.isEmpty()) return before + part + after;
    }
    return metrics.elidedText(whole, Qt::ElideRight, room);
}

void FittingLabel::Fit()
{
    const QString tip = shownText() == text() ? QString() : text();
    if (toolTip() != tip) setToolTip(tip);
}

void FittingLabel::paintEvent(QPaintEvent* event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    // As a label draws its plain text, with the shortened text.
    QPainter painter(this);
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    style()->drawItemText(&painter, TextArea(), int(align), palette(), isEnabled(), shown, foregroundRole());
}

void FittingLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    Fit();
}

void FittingLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) Fit();
}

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
    if (accessibleName() == description) return;
    setAccessibleName(description);
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void DiePanel::paintEvent(QPaintEvent* event)
{
    RaisedPanel::paintEvent(event);
    if (face_ < 1 || face_ > 6) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pips_);
    // Pip boxes are laid out in twips on a 795-twip die; scale to the panel.
    const qreal scale = qreal(width()) / kDieSizeTwips;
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
    if (event->button() == Qt::LeftButton) pressed_ = true;
}

void DiePanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The press just before was the double click's second: its release clicks nothing.
    if (event->button() == Qt::LeftButton) pressed_ = false;
}

void DiePanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    if (rect().contains(event->position().toPoint())) emit clicked(index_);
}

} // namespace kestro
