#pragma once
// The small widgets of the board: a raised 3-D panel, a die panel with round pips,
// and a label that reports double clicks.
#include "game/colors.h"
#include "game/dice.h"

#include <QColor>
#include <QLabel>
#include <QWidget>

namespace kestro {

inline QColor ToQColor(Color c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// A flat panel with a raised bevel, filled with its background color.
class RaisedPanel : public QWidget {
    Q_OBJECT
public:
    explicit RaisedPanel(QWidget* parent = nullptr);
    void setBackColor(const QColor& color);
    QColor backColor() const { return back_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor back_ = Qt::lightGray;
};

// One die: a 3-D panel in its state's color showing the pips of its face.
class DiePanel : public RaisedPanel {
    Q_OBJECT
public:
    DiePanel(int index, QWidget* parent = nullptr);
    int index() const { return index_; }
    void showFace(int face, const QColor& pipColor);
    // The text a screen reader gives for the die; announced again when it changes.
    void describe(const QString& description);
    int face() const { return face_; }
    // What a click does: Space or Enter on the focused die, and a screen
    // reader's press action.
    void click() { emit clicked(index_); }

signals:
    // A click: the left button pressed and released on the panel. The second
    // press of a double click makes no click of its own.
    void clicked(int index);
    // An arrow key on the focused die: the focus goes `step` dice on (-1 back).
    void stepFocus(int index, int step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int index_;
    int face_ = 0;
    QColor pips_ = Qt::black;
    bool pressed_ = false;  // a press that a release on the panel makes a click
};

// A label that never cuts its text mid-letter: a text too long for it is drawn
// ending in an ellipsis, and the whole text is its tooltip. The label's text()
// stays the whole text.
class FittingLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    // With a part given (start and length in the text), that part gives way first
    // ("( Wilhel…'s total"), so that what stands before and after it stays whole.
    void setText(const QString& text, qsizetype shrinkFrom = -1, qsizetype shrinkLength = 0);
    // The text as drawn.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QRect TextArea() const;
    void Fit();

    qsizetype shrinkFrom_ = -1;
    qsizetype shrinkLength_ = 0;
};

// A label of the score box; a double click asks to rename its row's player.
class RowLabel : public FittingLabel {
    Q_OBJECT
public:
    RowLabel(int row, QWidget* parent = nullptr);
    // A screen reader reads the whole row from the name's label: the number's
    // and the score's are left out for it.
    void setReadWithRow(bool withRow) { readWithRow_ = withRow; }
    bool readWithRow() const { return readWithRow_; }

signals:
    void doubleClicked(int row);

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override { emit doubleClicked(row_); }

private:
    int row_;
    bool readWithRow_ = false;
};

} // namespace kestro
