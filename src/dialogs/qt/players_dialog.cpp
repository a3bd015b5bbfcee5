/*
 * Turns a PlayersForm into a modal dialog and hands the user's changes back to it. The rules stay
 * in the form: a handler passes the new value to it, then Show() copies the form's state into the
 * controls, so a correction by the form replaces what was entered. Buttons that can end the dialog
 * call CloseIfDone(), which asks the form whether it has closed. NameBox, the line edit of each
 * row, draws a name that is too long with an ellipsis while it lacks the focus.
 */
#include "players_dialog.h"

#include "game/qt/twips.h"
#include "named_list_accessible.h"
#include "game/qt/player_language.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

namespace kestro {

namespace {

// A label's words as the dialog shows them: no access-key mark, no colon.
QString VisibleLabel(QString caption) { return caption.remove('&').remove(':'); }

} // namespace

// textChanged fires for typing and for setText() alike, so the tooltip follows names set by Show()
// too.
NameBox::NameBox(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { Fit(); });
}

// shownText() measures against this width and paintEvent() draws in this rectangle, so a shortened
// name fits where it is painted. With no text margins, contents 133 pixels wide leave 129 for the
// name.
QRect NameBox::TextArea() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    // The box's own inner margins: 2 pixels across, 1 down, as the line edit draws.
    return style()->subElementRect(QStyle::SE_LineEditContents, &panel, this)
        .marginsRemoved(textMargins())
        .adjusted(2, 1, -2, -1);
}

// elidedText() returns a name that fits unchanged, so comparing the result with text() tells
// whether the name was cut; Fit() and paintEvent() both rely on that.
QString NameBox::shownText() const
{
    if (hasFocus()) return text();
    return fontMetrics().elidedText(text(), Qt::ElideRight, TextArea().width());
}

// Clears the tooltip when the whole name can be read, and must run after whatever changes
// shownText(): the text, the focus or the width.
void NameBox::Fit()
{
    const QString tip = shownText() == text() ? QString() : text();
    if (toolTip() != tip) setToolTip(tip);
}

void NameBox::paintEvent(QPaintEvent* event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    // The base class is not called on this path, as it would paint the full name under the
    // shortened one. The style draws the panel, so the box keeps its usual look.
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(TextArea(), int(Qt::AlignLeft | Qt::AlignVCenter), shown);
}

// hasFocus() is already true here, so Fit() removes the tooltip; focusOutEvent() brings it back if
// the name is too long.
void NameBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    Fit();
}

void NameBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    Fit();
}

void NameBox::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    Fit();
}

// The form is held by reference and must outlive the dialog. Show() uses every control through its
// member pointer, so it runs only after all of them have been built.
PlayersDialog::PlayersDialog(PlayersForm& form, QWidget* parent) : QDialog(parent), form_(form)
{
    setObjectName("frmPlayers");
    setWindowTitle(QTr("Players"));
    // Customized hints with a title alone leave out the close button, in keeping with reject(),
    // which does nothing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(Px(5835), Px(4395));
    if (parent) setWindowIcon(parent->windowIcon());

    auto* numberLabel = new QLabel(QTr("&Number of Players:"), this);
    numberLabel->setGeometry(TwipsRect(1590, 225, 2160, 255));
    numberLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cboNumOfPlayers_ = new QComboBox(this);
    NameListForReaders(cboNumOfPlayers_, VisibleLabel(numberLabel->text()));
    cboNumOfPlayers_->setObjectName("cboNumOfPlayers");
    cboNumOfPlayers_->setGeometry(TwipsRect(3840, 180, 780, 315));
    // The number n stands at index n - 1, and it is the index that goes to the form: choosing "3"
    // sends 2.
    for (int n = 1; n <= kMaxPlayers; ++n) cboNumOfPlayers_->addItem(QString::number(n));
    numberLabel->setBuddy(cboNumOfPlayers_);
    // activated reports only the user's choices. The setCurrentIndex() calls in Show() do not
    // raise it, so a refresh never comes back as a change.
    connect(cboNumOfPlayers_, &QComboBox::activated, this, [this](int index) {
        form_.SelectNumberOfPlayers(index);
        Show();
    });

    // Rows are 330 twips apart and 300 high: row 2 starts at 690 + 660 = 1350.
    for (int r = 0; r < kMaxPlayers; ++r) {
        const int top = 690 + 330 * r;
        auto* caption = new QLabel(QTr(kPlayerRowCaptions[r]), this);
        caption->setObjectName(QString("lblPlayer%1").arg(r));
        caption->setGeometry(TwipsRect(330, top, 1230, 300));
        auto* name = new NameBox(this);
        name->setObjectName(QString("txtPlayer%1").arg(r));
        name->setGeometry(TwipsRect(1590, top, 1995, 300));
        caption->setBuddy(name);
        name->installEventFilter(this);
        // textEdited, unlike textChanged, stays silent when Show() calls setText(), so only typing
        // reaches ChangeName().
        connect(name, &QLineEdit::textEdited, this, [this, r](const QString& text) {
            form_.ChangeName(r, text.toStdString());
            Show();
        });
        auto* kind = new QComboBox(this);
        kind->setObjectName(QString("cboPlayerType%1").arg(r));
        kind->setGeometry(TwipsRect(3840, top, 1605, 300));
        // Named before it has entries: its first entry would otherwise name it.
        NameListForReaders(kind, QTr("%1 type", VisibleLabel(caption->text()).toStdString()));
        // The order matters: the index is passed to SelectKind(), and Show() uses the row's kind
        // as an index, so 0 is Human and 1 is Computer.
        kind->addItems({QTr("Human"), QTr("Computer")});
        connect(kind, &QComboBox::activated, this, [this, r](int index) {
            form_.SelectKind(r, index);
            Show();
        });
        lblPlayer_[r] = caption;
        txtPlayer_[r] = name;
        cboPlayerType_[r] = kind;
    }

    chkPlayingOrder_ = new QCheckBox(QTr("&Playing Order is Random"), this);
    chkPlayingOrder_->setObjectName("chkPlayingOrder");
    chkPlayingOrder_->setLayoutDirection(Qt::RightToLeft);  // the text left of the box
    chkPlayingOrder_->setGeometry(TwipsRect(330, 3375, 2700, 285));
    // With the layout reversed the box sits at the widget's right edge. Cutting the width to the
    // size hint keeps the box beside its text and the text at the left margin.
    chkPlayingOrder_->resize(chkPlayingOrder_->sizeHint().width(), chkPlayingOrder_->height());
    connect(chkPlayingOrder_, &QCheckBox::clicked, this, [this](bool checked) {
        form_.ClickPlayingOrder(checked);
        Show();
    });

    auto makeButton = [this](const char* name, const QString& text, int left) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setGeometry(TwipsRect(left, 3825, 1215, 375));
        return button;
    };
    cmdOK_ = makeButton("cmdOK", QTr("OK"), 330);
    cmdModem_ = makeButton("cmdModem", QTr("&Modem..."), 1665);
    cmdHelp_ = makeButton("cmdHelp", QTr("&Help"), 3000);
    cmdExit_ = makeButton("cmdExit", QTr("E&xit"), 4335);
    cmdOK_->setDefault(true);
    cmdOK_->setAutoDefault(true);
    connect(cmdOK_, &QPushButton::clicked, this, [this] { form_.ClickOk(); CloseIfDone(); });
    connect(cmdModem_, &QPushButton::clicked, this, [this] { form_.ClickModem(); CloseIfDone(); });
    connect(cmdHelp_, &QPushButton::clicked, this, [this] { form_.ClickHelp(); });
    connect(cmdExit_, &QPushButton::clicked, this, [this] { form_.ClickExit(); CloseIfDone(); });

    CentreOnScreen(*this);
    Show();
    txtPlayer_[0]->setFocus();
}

// Copies the form's whole state into the controls. The showing_ flag turns away a nested call,
// should setting a control lead back here.
void PlayersDialog::Show()
{
    if (showing_) return;
    showing_ = true;
    cboNumOfPlayers_->setCurrentIndex(form_.numberIndex());
    for (int r = 0; r < kMaxPlayers; ++r) {
        const PlayersRow& row = form_.rows()[r];
        const QString name = QString::fromStdString(row.name);
        // An unchanged name is left alone, since this also runs after each keystroke and setText()
        // would move the cursor out of the middle of a name. When the form did alter the name, the
        // cursor goes to its end.
        if (txtPlayer_[r]->text() != name) {
            txtPlayer_[r]->setText(name);
            txtPlayer_[r]->end(false);
        }
        cboPlayerType_[r]->setCurrentIndex(row.kind);
        for (QWidget* widget : {static_cast<QWidget*>(lblPlayer_[r]),
                                static_cast<QWidget*>(txtPlayer_[r]),
                                static_cast<QWidget*>(cboPlayerType_[r])})
            widget->setEnabled(row.enabled);
    }
    chkPlayingOrder_->setChecked(form_.playingOrderChecked());
    showing_ = false;
}

void PlayersDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Activated once it is up: the connection dialog then opens over it.
    QTimer::singleShot(0, this, [this] {
        form_.Activate();
        CloseIfDone();
    });
}

// The selection waits for the event loop: a mouse click gives the focus first and then places the
// cursor, which would undo an immediate selectAll(). The box is the timer's context, so nothing
// runs if it is destroyed meanwhile.
bool PlayersDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
    }
    return QDialog::eventFilter(watched, event);
}

// Closes through accept() because reject() is overridden to do nothing. The result is therefore
// Accepted whichever button ended the form, and does not tell OK from Exit.
void PlayersDialog::CloseIfDone()
{
    if (form_.closed()) accept();
}

} // namespace kestro
