/*
 * Draws and drives the board's custom widgets: bevelled panels, dice that act as buttons, and
 * labels that shorten their text to fit. A die turns a mouse click, a key or an assistive press
 * into the same clicked signal carrying its index; it changes no game state itself. Setters store
 * what to show and request a repaint only when something differs, and the paint handlers work from
 * those stored values. The first die or row label built also registers the accessible interfaces
 * through which screen readers see both kinds of widget.
 */
#include "board_widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace kestro {

namespace {
// The gray edges are drawn after the white ones, so the two corners they share, top right and
// bottom left, end up gray.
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
    // QLabel repaints for a new text, but a changed part with the same text can alter what is
    // drawn too, so that case asks for the repaint itself.
    if (text != QLabel::text()) QLabel::setText(text);
    else if (partChanged) update();
    Fit();
}

QRect FittingLabel::TextArea() const
{
    const int m = margin();
    return contentsRect().adjusted(m, m, -m, -m);
}

// The given part gets whatever width the text around it leaves: with 100 pixels of room and 70
// taken by before and after, it is elided to 30. If nothing of it can be shown, not even the
// ellipsis, the whole text is elided at its end instead. A start of -1, or a range running past
// the text, also leads there.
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

// The tooltip depends on text, part, width and font, so every handler that changes one of these
// ends here. An empty tip removes the tooltip once the text fits again.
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
    // Swaps left and right alignment in right-to-left layouts, which drawItemText does not do by
    // itself.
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
    // The base class goes first, so that the text is measured after it has dealt with the change.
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

namespace {
// A die as assistive technology sees it: a push button named by its state,
// whose press action is a click.
class DieAccessible : public QAccessibleWidget {
public:
    explicit DieAccessible(DiePanel* die) : QAccessibleWidget(die, QAccessible::Button) {}
    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        // Goes through click(), so an assistive press reaches the same receivers as a mouse click.
        if (action == pressAction()) static_cast<DiePanel*>(widget())->click();
        else QAccessibleWidget::doAction(action);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Follows the focus policy, so a die whose policy is changed to leave out Tab is no longer
        // reported as focusable.
        s.focusable = (widget()->focusPolicy() & Qt::TabFocus) != 0;
        return s;
    }
};

// A label of the score box: text, left out for screen readers when its row is
// read from the name's label.
class RowLabelAccessible : public QAccessibleWidget {
public:
    explicit RowLabelAccessible(RowLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override
    {
        const auto* label = static_cast<const RowLabel*>(widget());
        // Without an explicit accessible name the reader gets the whole text, even while the label
        // draws it shortened.
        if (t == QAccessible::Name) return label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (static_cast<const RowLabel*>(widget())->readWithRow()) s.invisible = true;
        return s;
    }
};

// The names compared are the meta-object's, namespace included; renaming a class without changing
// its string here would silently lose its interface. Null leaves the object to Qt's other
// factories.
QAccessibleInterface* BoardAccessibleFor(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType()) return nullptr;
    if (className == QLatin1String("kestro::DiePanel")) return new DieAccessible(static_cast<DiePanel*>(object));
    if (className == QLatin1String("kestro::RowLabel")) return new RowLabelAccessible(static_cast<RowLabel*>(object));
    return nullptr;
}

// The board's own widgets as assistive technology sees them; installed once.
void InstallBoardAccessibility()
{
    // The static's initializer runs on the first call only, so building more dice or labels does
    // not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(BoardAccessibleFor);
        return true;
    }();
    (void)installed;
}
} // namespace

DiePanel::DiePanel(int index, QWidget* parent) : RaisedPanel(parent), index_(index)
{
    InstallBoardAccessibility();
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab and the arrow keys; a mouse click moves no focus, as before.
    setFocusPolicy(Qt::TabFocus);
}

RowLabel::RowLabel(int row, QWidget* parent) : FittingLabel(parent), row_(row)
{
    InstallBoardAccessibility();
}

void DiePanel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key clicks once; its repeats are swallowed here rather than passed to the parent.
        // Arrow keys have no such check and keep stepping while held.
        if (!event->isAutoRepeat()) click();
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        emit stepFocus(index_, -1);
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        emit stepFocus(index_, 1);
        return;
    default:
        RaisedPanel::keyPressEvent(event);
    }
}

void DiePanel::focusInEvent(QFocusEvent* event)
{
    RaisedPanel::focusInEvent(event);
    update();
}

void DiePanel::focusOutEvent(QFocusEvent* event)
{
    RaisedPanel::focusOutEvent(event);
    update();
}

// Any number is accepted: a face outside 1 to 6, such as the initial 0, is painted as a blank die.
void DiePanel::showFace(int face, const QColor& pipColor)
{
    if (face == face_ && pipColor == pips_) return;
    face_ = face;
    pips_ = pipColor;
    update();
}

void DiePanel::describe(const QString& description)
{
    // Keeps a repeated call with the same text from sending another name change to the reader.
    if (accessibleName() == description) return;
    setAccessibleName(description);
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void DiePanel::paintEvent(QPaintEvent* event)
{
    RaisedPanel::paintEvent(event);
    QPainter painter(this);
    if (hasFocus()) {
        // Black and white dashes side by side: one of the two stands out on
        // whatever color the die has in any scheme.
        const qreal width = qMax<qreal>(2.0, this->width() / 20.0);
        // The pen is centered on this rectangle, so the inset keeps the full stroke inside the
        // panel. On a panel 100 pixels wide the pen is 5 wide and covers 2.5 to 7.5 pixels from
        // the edge.
        const QRectF ring = QRectF(rect()).adjusted(width, width, -width, -width);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, width, Qt::SolidLine));
        painter.drawRect(ring);
        QPen dashes(Qt::white, width, Qt::CustomDashLine);
        // Dash lengths count in pen widths: with a pen of 5, 10 pixels of white alternate with 10
        // of the black line beneath.
        dashes.setDashPattern({2.0, 2.0});
        painter.setPen(dashes);
        painter.drawRect(ring);
    }
    // Comes after the focus ring, so a blank die still shows that it has the focus.
    if (face_ < 1 || face_ > 6) return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pips_);
    // Pip boxes are laid out in twips on a 795-twip die; scale to the panel.
    const qreal scale = qreal(width()) / kDieSizeTwips;
    // The smaller side of the pip box gives the diameter, which keeps pips round. Both axes use
    // the scale taken from the width, so the layout expects a square panel.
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
    // Only arms the click; the release sends it. A double click arrives as press, release, double
    // click, release, and so gives one click.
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
    // Disarmed wherever the release lands: dragging off the die before letting go cancels the
    // click.
    pressed_ = false;
    if (rect().contains(event->position().toPoint())) emit clicked(index_);
}

} // namespace kestro
