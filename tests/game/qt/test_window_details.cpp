// Guards what a player meets on the real windows beyond the rules: a double click
// on a die, the main window centred at start-up, Esc in the final standings, long
// names in labels too narrow for them, and input boxes wide enough for a message.
#include "dialogs/qt/messages_dialog.h"
#include "dialogs/qt/players_dialog.h"
#include "dialogs/qt/standings_window.h"
#include "game/qt/board_widgets.h"
#include "game/qt/main_window.h"
#include "game/qt/twips.h"
#include "settings/qt/qt_settings_store.h"
#include "support/fake_host.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

using namespace kestro;

namespace {

const QString kEllipsis = QString(QChar(0x2026));

// Eight names of fifteen characters, the longest a name can be.
const std::array<QString, kMaxPlayers> kLongNames = {
    "Wilhelmina Mowe", "MAXIMILIAN WOLF", "WWWWWWWWWWWWWWW", "Gwendolyn Marsh",
    "MMMMMMMMMMMMMMM", "Montgomery Webb", "Evangeline Moor", "Christopher Lee"};

// A game of two people, Ann and Ben, unless the Players dialog is played otherwise.
struct Table {
    QTemporaryDir dir;
    test::ScriptedRandom* dice = nullptr;
    HostScript script;
    std::unique_ptr<MainWindow> window;
    std::function<void(PlayersDialog&)> seat = [](PlayersDialog& d) {
        for (int row : {0, 1}) {
            d.nameBox(row)->setText(row == 0 ? "Ann" : "Ben");
            emit d.nameBox(row)->textEdited(d.nameBox(row)->text());
            d.kindList(row)->setCurrentIndex(kHuman);
            emit d.kindList(row)->activated(kHuman);
        }
    };
    std::function<void(StandingsWindow&)> answerStandings;

    Table()
    {
        auto random = std::make_unique<test::ScriptedRandom>();
        dice = random.get();
        window = std::make_unique<MainWindow>(
            std::make_unique<QtSettingsStore>(dir.filePath("Kestro.ini")), std::move(random));
        window->settings().WriteSetting("Settings", "PlayingOrder", "0");
        test::ChooseMessagesInListOrder(window->settings());
        QtHost& host = window->host();
        host.setSplashEnabled(false);
        host.setScript(&script);
        host.setPlayersDialogDriver([this](PlayersDialog& d) {
            seat(d);
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
        });
        host.setStandingsDriver([this](StandingsWindow& w) { answerStandings(w); });
    }
    template <class T = QWidget> T* find(const QString& name) { return window->findChild<T*>(name); }
    const GameState& state() { return window->game().state(); }
    void Roll(std::initializer_list<int> faces)
    {
        dice->PushFaces(faces);
        QTest::mouseClick(find<QPushButton>("cmdRoll"), Qt::LeftButton);
        QVERIFY(dice->values.empty());
    }
};

// A double click as the platform sends it: press, release, press, double click,
// release, through the window.
void DoubleClick(QWidget* widget)
{
    QWidget* top = widget->window();
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, widget->rect().center()));
}

// The room a line edit has for its text.
QRect TextArea(QLineEdit* edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    return edit->style()
        ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
        .marginsRemoved(edit->textMargins())
        .adjusted(2, 1, -2, -1);
}

// A label's text as drawn fits the label: whole, or cut to end in an ellipsis with
// the whole text as the tooltip. Returns whether it was cut.
bool ExpectFitted(FittingLabel* label, const QString& whole)
{
    const QString shown = label->shownText();
    const int room = label->contentsRect().width();
    const bool fitsWhole = label->fontMetrics().horizontalAdvance(whole) <= room;
    [&] {
        QCOMPARE(label->text(), whole);
        QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= room, qPrintable(shown));
        QCOMPARE(shown == whole, fitsWhole);
        QCOMPARE(label->toolTip(), fitsWhole ? QString() : whole);
        if (!fitsWhole) QVERIFY2(shown.contains(kEllipsis), qPrintable(shown));
    }();
    return !fitsWhole;
}

} // namespace

class WindowDetailsTest : public QObject {
    Q_OBJECT

private slots:
    // The second press of a double click makes no second move.
    void aDoubleClickOnADieIsOneClick_data()
    {
        QTest::addColumn<int>("die");
        QTest::addColumn<int>("turnScore");
        QTest::addColumn<int>("boxes");  // "It is not possible to move this die."
        QTest::addColumn<QString>("states");
        // The other 5 slides into the place of the first: the second press falls on it.
        QTest::newRow("a set-aside 5 goes back alone") << 1 << 150 << 0 << "ARARRR";
        QTest::newRow("a free 2 is refused once") << 3 << 200 << 1 << "AAARRR";
    }

    void aDoubleClickOnADieIsOneClick()
    {
        QFETCH(int, die);
        QFETCH(int, turnScore);
        QFETCH(int, boxes);
        QFETCH(QString, states);
        Table t;
        QVERIFY(t.window->Start());
        QVERIFY(QTest::qWaitForWindowExposed(t.window.get()));
        t.Roll({1, 5, 5, 2, 3, 6});  // the 1 and the two 5s set aside: 200
        std::vector<std::unique_ptr<QSignalSpy>> clicks;
        for (int i = 0; i < kDiceCount; ++i)
            clicks.push_back(std::make_unique<QSignalSpy>(t.find<DiePanel>(QString("pnlDie%1").arg(i)), &DiePanel::clicked));
        DoubleClick(t.find(QString("pnlDie%1").arg(die)));
        int clicked = 0;
        for (const auto& spy : clicks) clicked += int(spy->count());
        QCOMPARE(clicked, 1);
        QCOMPARE(int(t.state().TurnScore), turnScore);
        QCOMPARE(int(t.script.messages.size()), boxes);
        QString shown;
        for (const Die& d : t.state().board.dice)
            shown += d.state == DieState::RollAgain ? 'R' : d.state == DieState::AlmostDead ? 'A' : 'D';
        QCOMPARE(shown, states);
        // A single click still moves a die.
        QTest::mouseClick(t.find("pnlDie1"), Qt::LeftButton);
        QCOMPARE(int(t.state().TurnScore), die == 1 ? 200 : 150);
    }

    void aDoubleClickOnANameStillRenames()
    {
        Table t;
        QVERIFY(t.window->Start());
        QVERIFY(QTest::qWaitForWindowExposed(t.window.get()));
        t.script.inputs.push_back("Bea");
        DoubleClick(t.find("lblPlayer1"));
        QCOMPARE(t.script.prompts, (std::vector<std::string>{"Enter this player's new name:"}));
        QCOMPARE(t.find<QLabel>("lblPlayer1")->text(), QString("Bea"));
    }

    // Centred by its real size, menu bar included; the Players dialog, centred too,
    // lies inside it. Also run at another scale factor (see CMakeLists.txt).
    void theMainWindowStartsInTheMiddleOfTheScreen()
    {
        Table t;
        QRect dialogFrame;
        t.seat = [&](PlayersDialog& d) { dialogFrame = d.frameGeometry(); };
        QVERIFY(t.window->Start());
        const QRect screen = t.window->screen()->geometry();
        const QRect frame = t.window->frameGeometry();
        QVERIFY2(frame.height() > Px(5415), "the menu bar is part of the window");
        QVERIFY2(qAbs(frame.center().x() - screen.center().x()) <= 1 &&
                     qAbs(frame.center().y() - screen.center().y()) <= 1,
                 qPrintable(QString("window at %1,%2 %3x%4 on a %5x%6 screen")
                                .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                .arg(screen.width()).arg(screen.height())));
        // The dialog is placed before the platform frames it: within its frame's width.
        QVERIFY(qAbs(dialogFrame.center().x() - screen.center().x()) <= 3);
        QVERIFY(qAbs(dialogFrame.center().y() - screen.center().y()) <= 3);
        QVERIFY(frame.contains(dialogFrame));
    }

    // The final standings answer only through Yes, No and the close box.
    void escapeDoesNothingInTheFinalStandings_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("playAgain");
        QTest::newRow("then No") << "No" << false;
        QTest::newRow("then the close box") << "close box" << true;
    }

    void escapeDoesNothingInTheFinalStandings()
    {
        QFETCH(QString, answer);
        QFETCH(bool, playAgain);
        Table t;
        QVERIFY(t.window->Start());
        bool openAfterEscape = false;
        t.answerStandings = [&](StandingsWindow& w) {
            QTest::keyClick(&w, Qt::Key_Escape);
            openAfterEscape = w.isVisible() && !w.form().closed();
            if (answer == "No") QTest::mouseClick(w.closeNoButton(), Qt::LeftButton);
            else w.close();
        };
        GameState& s = t.window->game().state();
        s.GameOverStandings = true;
        t.window->game().MenuPlayerStandings();
        s.GameOverStandings = false;
        QVERIFY(openAfterEscape);
        QCOMPARE(s.PlayAgain, playAgain);
    }

    void escapeClosesTheStandingsDuringPlay()
    {
        Table t;
        QVERIFY(t.window->Start());
        t.window->game().MenuPlayerStandings();
        StandingsWindow* standings = t.window->host().standingsWindow();
        QVERIFY(standings && standings->isVisible());
        QTest::keyClick(standings, Qt::Key_Escape);
        QVERIFY(!standings->isVisible());
    }

    // Fifteen-character names: no label cuts a letter in half, the whole name is
    // the tooltip, the total line keeps its "( " and its wording, and nothing moves.
    void longNamesEndInAnEllipsisAndShowWholeAsATooltip()
    {
        Table t;
        int boxesCut = 0;
        t.seat = [&](PlayersDialog& d) {
            d.numberList()->setCurrentIndex(kMaxPlayers - 1);
            emit d.numberList()->activated(kMaxPlayers - 1);
            for (int row = 0; row < kMaxPlayers; ++row) {
                d.nameBox(row)->setText(kLongNames[row]);
                emit d.nameBox(row)->textEdited(kLongNames[row]);
                d.kindList(row)->setCurrentIndex(kHuman);
                emit d.kindList(row)->activated(kHuman);
            }
            d.okButton()->setFocus();
            for (int row = 0; row < kMaxPlayers; ++row) {
                NameBox* box = d.nameBox(row);
                QCOMPARE(box->geometry(), TwipsRect(1590, 690 + 330 * row, 1995, 300));
                const QString shown = box->shownText();
                const bool whole = box->fontMetrics().horizontalAdvance(kLongNames[row]) <= TextArea(box).width();
                QVERIFY(box->fontMetrics().horizontalAdvance(shown) <= TextArea(box).width());
                QCOMPARE(shown == kLongNames[row], whole);
                QCOMPARE(box->toolTip(), whole ? QString() : kLongNames[row]);
                if (!whole) QVERIFY(shown.endsWith(kEllipsis));
                boxesCut += !whole;
            }
            // Typing, a box shows its name as it is.
            d.nameBox(1)->setFocus();
            QCOMPARE(d.nameBox(1)->shownText(), kLongNames[1]);
            d.okButton()->setFocus();
        };
        QVERIFY(t.window->Start());
        QVERIFY(boxesCut > 0);

        int namesCut = 0;
        for (int row = 0; row < kMaxPlayers; ++row) {
            auto* label = t.find<FittingLabel>(QString("lblPlayer%1").arg(row));
            QCOMPARE(label->geometry(), TwipsRect(row % 2 ? 3150 : 420, 630 + 270 * (row / 2), 1515, 240));
            namesCut += ExpectFitted(label, kLongNames[row]);
        }
        QVERIFY(namesCut > 0);
        auto* current = t.find<FittingLabel>("lblCurrentPlayer");
        QCOMPARE(current->geometry(), TwipsRect(1980, 120, 1965, 255));
        ExpectFitted(current, kLongNames[0]);

        // The total line, with the name of the player to move.
        auto* total = t.find<FittingLabel>("lblTotalScore1");
        QCOMPARE(total->geometry(), TwipsRect(30, 1710, 4215, 210));
        const QString line = "( " + kLongNames[0] + "'s total score if current score is taken:";
        QVERIFY(ExpectFitted(total, line));
        QVERIFY2(total->shownText().startsWith("( Wil"), qPrintable(total->shownText()));
        QVERIFY(total->shownText().endsWith(kEllipsis + "'s total score if current score is taken:"));
        // The same on the player's turn, and with the wording of Continue.
        t.Roll({1, 1, 1, 2, 2, 2});
        t.window->game().state().Players[1].Score = 2000;
        QTest::mouseClick(t.find<QPushButton>("cmdScore"), Qt::LeftButton);
        QVERIFY(t.state().buttons.cmdContinueEnabled);
        ExpectFitted(total, "( " + kLongNames[1] + "'s minimum score if continue is successful:");
        QVERIFY(total->shownText().startsWith("( MAX"));
        QVERIFY(total->shownText().endsWith(kEllipsis + "'s minimum score if continue is successful:"));
        ExpectFitted(current, kLongNames[1]);
        // A short name fits again and drops its tooltip.
        t.script.inputs.push_back("Max");
        t.window->game().ChangePlayerName(1);
        t.window->Refresh();
        QVERIFY(!ExpectFitted(t.find<FittingLabel>("lblPlayer1"), "Max"));
        QVERIFY(!ExpectFitted(current, "Max"));
    }

    // The input boxes show the longest message the game comes with whole: renaming
    // a player from the score box, and the Messages dialog's Edit.
    void inputBoxesShowEveryDefaultMessageWhole_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("renaming a player") << "rename";
        QTest::newRow("editing a message") << "edit";
    }

    void inputBoxesShowEveryDefaultMessageWhole()
    {
        QFETCH(QString, from);
        Table t;
        QVERIFY(t.window->Start());
        t.window->host().setScript(nullptr);  // a real input box
        std::vector<QString> messages{QString::fromStdString(kDefaultWinnerMessage)};
        for (const MessageListId list : {MessageListId::Continue, MessageListId::Kestro})
            for (const std::string& line : DefaultMessageLines(list)) messages.push_back(QString::fromStdString(line));

        QStringList tooNarrow;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            QVERIFY(box);
            auto* edit = box->findChild<QLineEdit*>();
            QVERIFY(edit);
            const QString preset = edit->text();
            for (const QString& message : messages)
                if (edit->fontMetrics().horizontalAdvance(message) > TextArea(edit).width()) tooNarrow << message;
            QVERIFY(box->frameGeometry().width() <= box->screen()->geometry().width());
            seen = true;
            edit->setText(from == "rename" ? "Bea" : preset);
            box->accept();
        });
        if (from == "rename") {
            DoubleClick(t.find("lblPlayer1"));
            QCOMPARE(t.find<QLabel>("lblPlayer1")->text(), QString("Bea"));
        } else {
            MessagesDialog dialog(t.window->game(), t.window.get());
            dialog.show();
            auto* list = dialog.findChild<QListWidget*>("lstKestroMessage");
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
            QTest::mouseClick(dialog.findChild<QPushButton*>("cmdEditKestro"), Qt::LeftButton);
        }
        QVERIFY(seen);
        QVERIFY2(tooNarrow.isEmpty(), qPrintable(tooNarrow.join(" | ")));
    }
};

QTEST_MAIN(WindowDetailsTest)
#include "test_window_details.moc"
