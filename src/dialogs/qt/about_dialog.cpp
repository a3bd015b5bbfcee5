/*
 * Builds the About box from a painted strip of six dice, a raised panel with four centred lines of
 * text, and an OK button. The constructor lays everything out in twips, which Px and TwipsRect
 * turn into pixels, and the widgets belong to their Qt parents. ShowAbout creates the box on the
 * heap and runs it either modally or beside the main window.
 */
#include "about_dialog.h"

#include "game/qt/board_widgets.h"
#include "game/qt/twips.h"
#include "game/qt/player_language.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#ifndef KESTRO_VERSION
// Used when the build does not define the version itself.
#define KESTRO_VERSION "2.1"
#endif

namespace kestro {

namespace {

constexpr int kAboutWidth = 5775;
constexpr int kStripHeight = 1140;
constexpr int kStripDie = 630;
// Six dice and seven gaps fill the width exactly: 6 * 630 + 7 * 285 = 5775.
constexpr int kStripGap = 285;

// The picture strip: the straight 1-2-3-4-5-6 on the table.
class PictureStrip : public QWidget {
public:
    explicit PictureStrip(QWidget* parent) : QWidget(parent)
    {
        setObjectName("picStrip");
        setAccessibleName(QTr("Six dice showing one to six"));
        for (int i = 0; i < kDiceCount; ++i) {
            auto* die = new DiePanel(i, this);
            die->setObjectName(QString("picDie%1").arg(i));
            // Die 1 starts at 285 + 915 = 1200, and each die is 255 below the top edge, which
            // centres it in the strip.
            die->setGeometry(TwipsRect(kStripGap + i * (kStripDie + kStripGap),
                                       (kStripHeight - kStripDie) / 2, kStripDie, kStripDie));
            die->setBackColor(Qt::white);
            die->showFace(i + 1, Qt::black);
            die->unsetCursor();
            // The dice are only a picture here: with no cursor of their own, they let mouse events
            // through to the strip.
            die->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient felt(rect().topLeft(), rect().bottomRight());
        felt.setColorAt(0, QColor(0, 128, 128));
        felt.setColorAt(1, QColor(0, 0, 128));
        painter.fillRect(rect(), felt);
    }
};

QLabel* MakeLine(QWidget* parent, const char* name, const QString& text, int top, bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        font.setPointSizeF(12);
        label->setFont(font);
    }
    // A left edge of 60 and a width of 5415 leave 60 on the right of the 5535 wide panel. The
    // plain lines are 240 high, the same as the distance between their tops, so they touch without
    // overlapping.
    label->setGeometry(TwipsRect(60, top, 5415, bold ? 390 : 240));
    return label;
}

} // namespace

QString AboutVersionLine() { return QTr("Kestro  (version %1)", KESTRO_VERSION); }

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmAbout");
    setWindowTitle(QTr("About Kestro"));
    // Fixed border, a close box, no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(Px(kAboutWidth), Px(3300));
    if (parent) setWindowIcon(parent->windowIcon());

    auto* strip = new PictureStrip(this);
    strip->setGeometry(TwipsRect(0, 0, kAboutWidth, kStripHeight));

    auto* panel = new RaisedPanel(this);
    panel->setObjectName("pnlAbout");
    panel->setBackColor(palette().color(QPalette::Window));
    panel->setGeometry(TwipsRect(120, 1260, 5535, 1410));
    lblVersion_ = MakeLine(panel, "lblVersion", AboutVersionLine(), 120, true);
    MakeLine(panel, "lblLine1", QTr("A dice game for one to eight players,"), 585, false);
    MakeLine(panel, "lblLine2", QTr("at one computer or on two linked by modem."), 825, false);
    MakeLine(panel, "lblLine3", QTr("Made by the Kestro developers."), 1065, false);

    cmdOK_ = new QPushButton(QTr("OK"), this);
    cmdOK_->setObjectName("cmdOK");
    cmdOK_->setAccessibleName(QTr("OK"));
    // Centred: (5775 - 1095) / 2 = 2340.
    cmdOK_->setGeometry(TwipsRect(2340, 2820, 1095, 345));
    cmdOK_->setDefault(true);
    connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);

    CentreOnScreen(*this);
}

void ShowAbout(QWidget* owner, bool modal)
{
    auto* box = new AboutDialog(owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (modal) {
        // The box deletes itself on closing, so `box` must not be used after exec returns.
        box->exec();
        return;
    }
    box->setModal(false);
    box->show();
    // Brings the modeless box in front of the other windows and gives it the keyboard.
    box->raise();
    box->activateWindow();
}

} // namespace kestro
