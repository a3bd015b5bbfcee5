/*
 * Shows a SplashForm as a small window whose dice appear one by one, followed by the points. A
 * real QTimer stands in for the form's EngineTimer: each timeout lets the form take a step,
 * Refresh() copies its state to the widgets, and SyncTimer() carries over any change to the timer.
 * The first show event activates the form, which sets the sequence going; once the form reports
 * itself closed, the window closes and emits finished().
 */
#include "splash_window.h"

#include "game/qt/board_widgets.h"
#include "game/qt/twips.h"
#include "game/qt/player_language.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace kestro {

namespace {

constexpr int kSplashWidthTwips = 6690;
constexpr int kSplashHeightTwips = 4650;
constexpr int kDiceTopTwips = 1470;
// One left edge per die, in twips; the gaps are not quite even, so they are listed rather than
// computed.
constexpr std::array<int, kDiceCount> kDiceLeftTwips = {480, 1485, 2475, 3420, 4425, 5415};

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, QRect place,
                  qreal points, const QColor& color)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSizeF(points);
    font.setBold(true);
    label->setFont(font);
    // The colour is set on a copy of the label's own palette, in the role QLabel uses for its
    // text, so other widgets keep theirs.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

// The form is kept by reference and must outlive the window. The closing Refresh() needs the dice,
// the label and the timer, so it comes after they are made.
SplashWindow::SplashWindow(SplashForm& form, const QIcon& icon, QWidget* parent)
    : QWidget(parent), form_(form)
{
    setObjectName("frmSplash");
    setWindowTitle(QTr("Loading Kestro..."));
    // A caption without buttons, kept out of the task bar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(Px(kSplashWidthTwips), Px(kSplashHeightTwips));
    setWindowIcon(icon);
    setFocusPolicy(Qt::NoFocus);

    QLabel* title = MakeLabel(this, "lblTitle", "K  E  S  T  R  O", TwipsRect(240, 255, 6210, 900),
                              27, QColor(0, 128, 0));
    // Starting from the title's current font keeps the size and bold set by MakeLabel(); the style
    // hint chooses a serif face if neither family is installed.
    QFont serif = title->font();
    serif.setFamilies({"Liberation Serif", "DejaVu Serif"});
    serif.setStyleHint(QFont::Serif);
    title->setFont(serif);

    for (int i = 0; i < kDiceCount; ++i) {
        auto* die = new DiePanel(i, this);
        die->setObjectName(QString("pnlDie%1").arg(i));
        die->setGeometry(TwipsRect(kDiceLeftTwips[i], kDiceTopTwips, kDieSizeTwips, kDieSizeTwips));
        die->setBackColor(Qt::white);
        die->unsetCursor();
        // The mouse passes through the die to the window, and with its own cursor unset the die
        // shows the window's pointer.
        die->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A picture here, not a control: no key reaches it.
        die->setFocusPolicy(Qt::NoFocus);
        pnlDie_[i] = die;
    }

    lblPoints_ = MakeLabel(this, "lblPoints", "", TwipsRect(510, 2430, 5685, 465), 18,
                           QColor(0, 0, 128));

    tmrSplash_ = new QTimer(this);
    tmrSplash_->setObjectName("tmrSplash");
    connect(tmrSplash_, &QTimer::timeout, this, &SplashWindow::tick);

    CentreOnScreen(*this);
    Refresh();
}

// The refresh comes before the close so that the form's last state, its stopped timer included,
// reaches the window first.
void SplashWindow::tick()
{
    form_.Tick();
    Refresh();
    if (form_.closed()) close();
}

void SplashWindow::Refresh()
{
    for (int i = 0; i < kDiceCount; ++i) {
        pnlDie_[i]->showFace(form_.board.dice[i].face, Qt::black);
        pnlDie_[i]->describe(QString::fromStdString(DescribeDie(i, form_.board.dice[i])));
        pnlDie_[i]->setVisible(form_.dieVisible[i]);
    }
    const QString points = QString::fromStdString(form_.pointsText);
    if (lblPoints_->text() != points) lblPoints_->setText(points);
    lblPoints_->setVisible(form_.pointsVisible);
    SyncTimer();
}

// Restarts the real timer only if it is idle or the generation has moved on. Restarting a running
// timer needlessly would begin its interval again and delay the next tick.
void SplashWindow::SyncTimer()
{
    const EngineTimer& timer = form_.tmrSplash;
    if (!timer.enabled()) {
        tmrSplash_->stop();
    } else if (!tmrSplash_->isActive() || timerGeneration_ != timer.generation()) {
        tmrSplash_->start(timer.interval());
    }
    timerGeneration_ = timer.generation();
}

void SplashWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window can be shown more than once, but the form is activated only the first time. The
    // Refresh() below is what starts the QTimer, since Activate() enables only the form's own
    // timer.
    if (activated_) return;
    activated_ = true;
    form_.Activate();
    Refresh();
}

void SplashWindow::closeEvent(QCloseEvent* event)
{
    // Only the form's end, or the program, closes the splash; the user cannot.
    if (event->spontaneous() && !form_.closed()) {
        event->ignore();
        return;
    }
    tmrSplash_->stop();
    event->accept();
    emit finished();
}

} // namespace kestro
