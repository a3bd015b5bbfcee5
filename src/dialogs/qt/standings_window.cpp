/*
 * Displays a StandingsForm as a dialog of ranked rows with two buttons. The widgets are built
 * once, and Show() refills them from the form whenever its contents change, hiding the rows not in
 * use. Clicks go to the form, which decides whether the first button closes the window or only
 * refreshes it. Closing runs through done(), which gives the form the window's position in twips,
 * the unit MoveTo() takes it in.
 */
#include "standings_window.h"

#include "game/qt/board_widgets.h"
#include "game/qt/twips.h"
#include "game/qt/player_language.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace kestro {

namespace {
// Layout in twips: row k starts at 600 + 270 * k, so row 2 is at 1140.
constexpr int kRowTop = 600;
constexpr int kRowStep = 270;
constexpr int kButtonTop = 3150;

void SetColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}
} // namespace

// The window works through `form` alone; `owned` only ties a lifetime to the window, so when given
// it must hold that same object. Without it the caller has to keep the form alive. Moving the
// pointer leaves the object in place, so the reference stays valid.
StandingsWindow::StandingsWindow(StandingsForm& form, std::unique_ptr<StandingsForm> owned, QWidget* parent)
    : QDialog(parent), owned_(std::move(owned)), form_(form)
{
    setObjectName("frmStandings");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Px(kStandingsWidthTwips), Px(kStandingsHeightTwips));
    if (parent) setWindowIcon(parent->windowIcon());

    lblWinner_ = new QLabel(this);
    lblWinner_->setObjectName("lblWinner");
    lblWinner_->setGeometry(TwipsRect(120, 150, kStandingsWidthTwips - 240, 300));
    lblWinner_->setAlignment(Qt::AlignCenter);
    QFont bold = lblWinner_->font();
    bold.setBold(true);
    lblWinner_->setFont(bold);
    SetColor(lblWinner_, QColor(128, 0, 0));

    const std::array<const char*, 3> names = {"lblPlace", "lblName", "lblScore"};
    const std::array<int, 3> lefts = {360, 1620, 3600};
    const std::array<int, 3> widths = {1200, 1920, 840};
    for (int k = 0; k < kMaxPlayers; ++k) {
        for (int c = 0; c < 3; ++c) {
            // A screen reader reads each row whole from its place's label, so
            // that the places and scores are read when the window opens.
            auto* label = new RowLabel(k, this);
            label->setReadWithRow(c != 0);
            label->setObjectName(QString("%1%2").arg(names[c]).arg(k));
            label->setGeometry(TwipsRect(lefts[c], kRowTop + kRowStep * k, widths[c], 240));
            if (c == 2) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Rows start hidden; Show() reveals those the form marks visible.
            label->hide();
            rows_[k][c] = label;
        }
    }
    lblPlayAgain_ = new QLabel(QTr("Do you want to play again?"), this);
    lblPlayAgain_->setObjectName("lblPlayAgain");
    lblPlayAgain_->setGeometry(TwipsRect(120, kButtonTop + 60, 2340, 255));

    cmdRefreshYes_ = new QPushButton(this);
    cmdRefreshYes_->setObjectName("cmdRefreshYes");
    cmdRefreshYes_->setDefault(true);
    cmdCloseNo_ = new QPushButton(this);
    cmdCloseNo_->setObjectName("cmdCloseNo");
    // The form decides what the click means: if it is closed afterwards the window goes too,
    // otherwise the new contents are shown.
    connect(cmdRefreshYes_, &QPushButton::clicked, this, [this] {
        form_.ClickRefreshYes();
        if (form_.closed()) close();
        else Show();
    });
    connect(cmdCloseNo_, &QPushButton::clicked, this, [this] {
        form_.ClickCloseNo();
        close();
    });

    MoveTo(form_.left(), form_.top());
    Show();
}

// Fifteen twips make a pixel: 1500 becomes 100. Rounding drops fractions, so 1507 also lands on
// 100 and is stored as 1500 when the window closes.
void StandingsWindow::MoveTo(float left, float top)
{
    move(qRound(left / 15), qRound(top / 15));
}

// Can be called again at any time, since it sets every caption, position and row anew. The button
// edges are read each time because the form may place them differently when the question is shown.
void StandingsWindow::Show()
{
    setWindowTitle(QString::fromStdString(form_.caption()));
    lblWinner_->setText(QString::fromStdString(form_.winnerText()));
    lblPlayAgain_->setVisible(form_.playAgainVisible());
    cmdRefreshYes_->setText(QString::fromStdString(form_.refreshCaption()));
    cmdCloseNo_->setText(QString::fromStdString(form_.closeCaption()));
    cmdRefreshYes_->setGeometry(TwipsRect(form_.refreshLeft(), kButtonTop, 975, 375));
    cmdCloseNo_->setGeometry(TwipsRect(form_.closeLeft(), kButtonTop, 975, 375));
    for (int k = 0; k < kMaxPlayers; ++k) {
        const StandingsRow& row = form_.rows()[k];
        const QStringList texts = {QString::fromStdString(row.place), QString::fromStdString(row.name),
                                   QString::fromStdString(row.score)};
        // The first label's accessible name carries the whole row: place "1", name "Ann" and score
        // "500" read as "1 Ann 500". It is set only when it differs, so a refresh does not report
        // a name change for a row that reads the same.
        const QString whole = texts.join(' ');
        if (rows_[k][0]->accessibleName() != whole) rows_[k][0]->setAccessibleName(whole);
        for (int c = 0; c < 3; ++c) {
            rows_[k][c]->setText(texts[c]);
            rows_[k][c]->setVisible(row.visible);
            // Both colours are set explicitly because a label is reused: a row that was
            // highlighted before must turn black again.
            SetColor(rows_[k][c], row.highlighted ? QColor(128, 0, 0) : QColor(0, 0, 0));
        }
    }
}

void StandingsWindow::keyPressEvent(QKeyEvent* event)
{
    // Accepting the key without passing it on keeps QDialog from treating Esc as reject().
    if (form_.gameOver() && event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The buttons' close(), the close box and Esc during play arrive here through QDialog's reject().
// The flag lets Unload() run once even if done() is entered again, and the position is read before
// the base class hides the window.
void StandingsWindow::done(int result)
{
    if (!unloaded_) {
        unloaded_ = true;
        form_.Unload(float(x() * 15), float(y() * 15));
    }
    QDialog::done(result);
}

} // namespace kestro
