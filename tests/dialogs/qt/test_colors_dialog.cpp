// Guards the real Colors dialog: loading the stored colors, every conflict rule
// with its message, the list colors (and open lists that stay readable), Defaults,
// Apply in the middle of a turn, and OK/Cancel; and that the Colors and Messages
// dialogs are one window each, which the menus and each other's buttons bring up.
#include "dialogs/qt/colors_dialog.h"
#include "dialogs/qt/messages_dialog.h"
#include "dialogs/qt/players_dialog.h"
#include "game/qt/application_font.h"
#include "game/qt/board_widgets.h"
#include "game/qt/main_window.h"
#include "settings/memory_settings_store.h"
#include "support/dialog_fixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <set>

using namespace kestro;
using namespace kestro::test;

namespace {

// The message constants are compared as whole strings, so the double spaces and the punctuation
// count. The adjacent literals join into one string without any separator, which is why each piece
// ends in its own space.
const std::string kDiceRule =
    "Cannot change to this color as it conflicts with another object.  (The following four objects must "
    "have different colors:  Roll Again Dice, Almost Dead Dice, Dead Dice, and Dice Dots).";
const std::string kScreenObjectRule = "The color of this object must be different than the color of the Screen object.";
const std::string kScreenRule =
    "Cannot change to this color as it conflicts with another object.  (The Screen object must have a "
    "different color than the following four objects:  Dice Column, Continue Message, Kestro Message, and "
    "Winner Message).";
const std::string kScoreBoxRule =
    "Cannot change to this color as it conflicts with another object.  (The Score Box object must have a "
    "different color than the following five objects:  Current Player, Total Score Line, Player Numbers, "
    "Player Names, and Player Scores).";
const std::string kNamesRule = "The Current Player color and Player Name color cannot be the same.";
const std::string kScoreBoxObjectRule =
    "The color of this object must be different than the color of the Score Box object.";

// Palette indexes by name.
enum : int {
    // The order has to match kPalette, because these values serve as palette indexes, as rows of
    // every color list and as the numbers kept in the store. Counting from White = 0 gives Teal =
    // 8, Purple = 11, LightGray = 12 and Black = 14, so "15" is the first index past the end.
    White, LightRed, DarkRed, Pink, Brown, Yellow, LightGreen, DarkGreen,
    Teal, LightBlue, DarkBlue, Purple, LightGray, DarkGray, Black,
};

// The default index of each list.
const std::array<int, kColorCount> kDefaults = {White,    Teal,      DarkBlue, Black,    DarkBlue,
                                                LightGray, DarkBlue, LightRed, LightRed, LightGray,
                                                DarkRed,   Black,    DarkGreen, DarkBlue, DarkGreen};

QColor PaletteColor(int index) { return ToQColor(kPalette[index].value); }

// A game on an in-memory store and the dialog opened over it.
struct Dialog : DialogFixture<ColorsDialog> {
    // Stores the given "Colors" keys, runs `before`, then opens the dialog.
    explicit Dialog(std::initializer_list<std::pair<std::string, std::string>> stored = {},
                    const std::function<void(GameFixture&)>& before = {})
        : DialogFixture("Colors", stored, before)
    {
    }
    // The number in the object name is the index used throughout these tests for kDefaults,
    // kColorSettings and the form. Lists 0 to 3 are the four dice colors, 5 is the screen, 9 the
    // score box, 10 the current player and 13 the player names.
    QComboBox* list(int k) { return find<QComboBox>(QString("cboColors%1").arg(k)); }
    // Opens list k's drop-down and picks a color from it with the keyboard.
    void choose(int k, int index)
    {
        // The choice goes through real key presses because the user's pick has to raise the combo
        // box's activated signal; setCurrentIndex alone would change the row without it.
        QComboBox* box = list(k);
        box->showPopup();
        QAbstractItemView* view = box->view();
        // Home puts the cursor on row 0 whatever color is current, so the number of Down presses
        // equals the wanted index. White (0) needs none and Teal (8) needs eight.
        QTest::keyClick(view, Qt::Key_Home);
        for (int i = 0; i < index; ++i) QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
    }
    void click(const QString& name) { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }
    bool enabled(const QString& name) { return find<QWidget>(name)->isEnabled(); }
    // The color list k is drawn in, beside its left edge.
    QColor back(int k)
    {
        // Reads the rendered picture rather than the palette or style, so a color that was set but
        // not painted is noticed. The point three pixels in at half height lies before the swatch
        // and the name.
        const QImage shown = list(k)->grab().toImage();
        return shown.pixelColor(3, shown.height() / 2);
    }
    // Whether the name in list k is drawn in `color`.
    bool nameDrawnIn(int k, const QColor& color)
    {
        QComboBox* box = list(k);
        const QImage shown = box->grab().toImage();
        // The search starts past the swatch, so that a white or black swatch cannot be mistaken
        // for the text. The color must match exactly: blended edge pixels do not count, and one
        // fully covered pixel of a bold letter is enough.
        const int left = box->iconSize().width() + 8;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = left; x < left + box->fontMetrics().horizontalAdvance(box->currentText()); ++x)
                if (shown.pixelColor(x, y) == color) return true;
        return false;
    }
    // The fallback text cannot be confused with a stored index, so a key that was not written
    // shows up as "(absent)" in the failed comparison.
    std::string stored(const std::string& key) { return f.settings.ReadSetting("Colors", key, "(absent)"); }
    // Lets a closed dialog delete itself.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

// Stores "Key=index" under "Colors"; an empty text stores nothing.
void StoreColor(GameFixture& f, const QString& keyAndIndex)
{
    // Splitting an empty text gives one empty part, so the size test fails and the store stays
    // untouched. "DeadDice=11" gives two parts and stores "11" under DeadDice.
    const QStringList parts = keyAndIndex.split('=');
    if (parts.size() == 2) f.settings.WriteSetting("Colors", parts[0].toStdString(), parts[1].toStdString());
}

// The handler that was in place before QuietPopupWarnings. It is kept so that every message not
// filtered out can be passed on; initTestCase must fill it before a drop-down opens.
QtMessageHandler testLogHandler = nullptr;

// The offscreen platform cannot raise a drop-down or grab the keyboard for it, and
// says so each time one opens.
void QuietPopupWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Only the known prefix is dropped. Other warnings still go on to the earlier handler and
    // appear in the test log as usual.
    if (text.startsWith("This plugin does not support")) return;
    testLogHandler(type, context, text);
}

// The contrast ratio of two colors (1 for the same light, 21 for black on white).
double Contrast(const QColor& a, const QColor& b)
{
    // Relative luminance as WCAG defines it: each channel is scaled to 0..1, made linear and
    // weighted by how bright the eye finds it. The weights add up to 1, so a gray has the
    // luminance of its one channel value: 128 becomes 0.502 and then about 0.216.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            v /= 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    // The lighter color always goes on top, so the order of the arguments does not matter, and the
    // added 0.05 keeps black from dividing by zero. The gray with luminance 0.216 gives 1.05 /
    // 0.266, about 3.9, against white and 0.266 / 0.05, about 5.3, against black.
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast with `back` of any pixel in `area` of `image`.
double StrongestContrast(const QImage& image, const QRect& area, const QColor& back)
{
    // 1 is the lowest possible ratio, so an empty area returns 1 and fails a readability check
    // instead of passing it. The loops include bottom() and right(), because QRect reports those
    // as the last row and column inside the rectangle.
    double strongest = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            strongest = std::max(strongest, Contrast(image.pixelColor(x, y), back));
    return strongest;
}

// Lists the visible top-level windows of type T. topLevelWidgets() also returns hidden ones, such
// as a closed dialog still waiting for its deletion, and these must not count as a second window.
template <class T> QList<T*> OpenWindows()
{
    QList<T*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<T*>(widget); window && window->isVisible()) found << window;
    return found;
}

} // namespace

// Each test function opens its own dialog or window on a fresh in-memory store, so no colors carry
// over from one to the next. QtTest calls the private slots itself; a slot whose name ends in
// _data fills the table, and its namesake runs once for each row.
class ColorsDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The font has to be set before any dialog is built, because the layout test measures
        // texts against the widths of the controls.
        SetApplicationFont();
        // Runs once, before the tests that open a drop-down; the return value is the handler being
        // replaced.
        testLogHandler = qInstallMessageHandler(QuietPopupWarnings);
    }

    void opensWithTheStoredColors()
    {
        // Two good indexes and two bad texts: 11 is Purple, 4 is Brown, "x" is not a number, and
        // "15" is one past the last entry of the palette. The bad ones belong to lists 2 and 3.
        Dialog d({{"Screen", "11"}, {"PlayerNames", "4"}, {"DeadDice", "x"}, {"DiceDots", "15"}});
        QCOMPARE(d.dialog->objectName(), QString("frmColors"));
        QCOMPARE(d.dialog->windowTitle(), QString("Colors"));
        QVERIFY(!d.dialog->isModal());
        QVERIFY(!(d.dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // Equal minimum and maximum sizes are what keeps the user from resizing the window.
        QCOMPARE(d.dialog->minimumSize(), d.dialog->maximumSize());
        QVERIFY(d.find<QPushButton>("cmdOK")->isDefault());
        QVERIFY(!d.enabled("cmdApply"));

        auto* playing = d.find<QGroupBox>("fraPlayingArea");
        auto* scoring = d.find<QGroupBox>("fraScoringArea");
        QCOMPARE(playing->title(), QString("Playing Area"));
        QCOMPARE(scoring->title(), QString("Scoring Area"));
        QCOMPARE(d.find<QPushButton>("cmdEditMessages")->parentWidget(), playing);
        QStringList names;
        // Every list must offer the palette's names in the palette's own order, because the row
        // number is what gets stored.
        for (const PaletteEntry& entry : kPalette) names << entry.name;
        for (int k = 0; k < kColorCount; ++k) {
            QComboBox* box = d.list(k);
            // Lists 0 to 8 sit in the playing area and 9 to 14 in the scoring area, so the
            // boundary falls just before the score box color.
            QCOMPARE(box->parentWidget(), k < 9 ? playing : scoring);
            QVERIFY(box->font().bold());
            QStringList shown;
            for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
            QCOMPARE(shown, names);
            QVERIFY(!box->itemIcon(Black).isNull());
            auto* label = d.find<QLabel>(QString("lblColors%1").arg(k));
            QCOMPARE(label->text(), QString(kColorListLabels[k]));
            QCOMPARE(label->buddy(), box);
        }
        // The ampersand stands before the colon, which makes the colon the shortcut key of this
        // label, not a letter of its name.
        QCOMPARE(d.find<QLabel>("lblColors11")->text(), QString("Total Score Line&:"));

        // Stored indexes are taken without any check; a text that is no index is
        // reported, and its list shows the color in effect.
        QCOMPARE(d.list(5)->currentIndex(), int(Purple));
        QCOMPARE(d.back(5), PaletteColor(Purple));
        QCOMPARE(d.list(13)->currentIndex(), int(Brown));
        QCOMPARE(d.list(2)->currentIndex(), int(DarkBlue));
        QCOMPARE(d.list(3)->currentIndex(), int(Black));
        // The messages come in list order: the type mismatch from list 2 ("x"), then the subscript
        // error from list 3 ("15"). The good values in between and after them are still loaded.
        QCOMPARE(d.f.host.texts(), (std::vector<std::string>{"Error: 13.  Type mismatch",
                                                             "Error: 9.  Subscript out of range"}));
        // Apply stays disabled even when bad texts were replaced while loading; it takes an action
        // by the user to enable it.
        QVERIFY(!d.enabled("cmdApply"));
    }

    void controlsFitInsideTheDialog()
    {
        Dialog d;
        const QRect inside = d.dialog->rect();
        // The search is recursive, so it reaches controls inside the group boxes and also the
        // inner parts of combo boxes. The filter below drops the latter, since those are nameless,
        // carry Qt's "qt_" prefix or are hidden.
        for (QWidget* widget : d.dialog->findChildren<QWidget*>()) {
            const QString name = widget->objectName();
            if (name.isEmpty() || name.startsWith("qt_") || !widget->isVisibleTo(d.dialog)) continue;
            // geometry() is relative to the parent, so a control inside a group box is first
            // mapped to the dialog's coordinates.
            const QRect place(widget->mapTo(d.dialog, QPoint(0, 0)), widget->size());
            QVERIFY2(inside.contains(place), qPrintable(name));
            QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(name));
            // A control in a group box must also keep clear of that box's frame and title, which
            // contentsRect() leaves out; lying inside the dialog does not prove that.
            if (widget->parentWidget() != d.dialog)
                QVERIFY2(widget->parentWidget()->contentsRect().contains(widget->geometry()), qPrintable(name));
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                // The ampersand that marks the shortcut letter is not drawn as a character, so it
                // is removed before measuring. The check then asks for 8 spare pixels, so that the
                // text does not touch the button's edges.
                const int text = button->fontMetrics().horizontalAdvance(button->text().remove('&'));
                QVERIFY2(text + 8 <= button->width(), qPrintable(name));
            }
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                const int text = label->fontMetrics().horizontalAdvance(label->text().remove('&'));
                QVERIFY2(text <= label->width(), qPrintable(name));
            }
            if (auto* box = qobject_cast<QComboBox*>(widget))
                QVERIFY2(box->sizeHint().width() <= box->width() && box->sizeHint().height() <= box->height(),
                         qPrintable(name));
        }
    }

    // A refused choice returns the list to its accepted color with the rule's message.
    void conflictingChoiceIsRefused_data()
    {
        // Without a stored entry the dialog opens with kDefaults, so each row's index is picked to
        // equal the default of some other list. For example, White for list 2 clashes with list 0,
        // whose default is White.
        QTest::addColumn<QString>("stored");  // "Key=index" stored before opening, or empty
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("modem");
        const QString dice = QString::fromStdString(kDiceRule);
        QTest::newRow("dead dice take the free color") << QString() << 2 << int(White) << dice << false;
        QTest::newRow("free dice take the dots' color") << QString() << 0 << int(Black) << dice << false;
        QTest::newRow("almost dead dice take the dead color") << QString() << 1 << int(DarkBlue) << dice << false;
        QTest::newRow("dots take the almost dead color") << QString() << 3 << int(Teal) << dice << false;
        const QString screenObject = QString::fromStdString(kScreenObjectRule);
        // These four lists are the ones compared with the screen (list 5, light gray by default).
        // The message differs by side: changing one of them names the Screen object, while
        // changing the screen itself lists all four.
        for (int k : {4, 6, 7, 8})
            QTest::addRow("list %d takes the screen color", k) << QString() << k << int(LightGray) << screenObject << false;
        const QString screen = QString::fromStdString(kScreenRule);
        QTest::newRow("screen takes the continue color") << QString() << 5 << int(DarkBlue) << screen << false;
        QTest::newRow("screen takes the winner color") << QString() << 5 << int(LightRed) << screen << false;
        const QString scoreBox = QString::fromStdString(kScoreBoxRule);
        // Dark red is the default of list 10, black that of list 11, and dark green that of both
        // 12 and 14, so the third row meets two of the five objects at once.
        QTest::newRow("score box takes the current player color") << QString() << 9 << int(DarkRed) << scoreBox << false;
        QTest::newRow("score box takes the total line color") << QString() << 9 << int(Black) << scoreBox << false;
        QTest::newRow("score box takes the scores' color") << QString() << 9 << int(DarkGreen) << scoreBox << false;
        const QString names = QString::fromStdString(kNamesRule);
        const QString scoreBoxObject = QString::fromStdString(kScoreBoxObjectRule);
        // The same pair is tried from both sides, and unlike the screen and score box rules it
        // gives the same message each way.
        QTest::newRow("names take the current player color") << QString() << 13 << int(DarkRed) << names << false;
        QTest::newRow("current player takes the names' color") << QString() << 10 << int(DarkBlue) << names << false;
        // All five lists of the scoring area other than the score box itself, which is light gray
        // by default.
        for (int k : {10, 11, 12, 13, 14})
            QTest::addRow("list %d takes the score box color", k) << QString() << k << int(LightGray) << scoreBoxObject << false;
        // A scheme edited by hand may already break a rule: the list still returns at once.
        QTest::newRow("stored scheme breaks the rule") << "AlmostDeadDice=0" << 0 << int(Black) << dice << false;
        // Repeats the first row with the modem flag set, so that only the route of the message
        // differs.
        QTest::newRow("modem game: to the Modem Messages window") << QString() << 2 << int(White) << dice << true;
    }

    void conflictingChoiceIsRefused()
    {
        QFETCH(QString, stored);
        QFETCH(int, list);
        QFETCH(int, index);
        QFETCH(QString, message);
        QFETCH(bool, modem);
        // Both changes are made before the dialog opens, because it reads the colors while it
        // loads.
        Dialog d({}, [&](GameFixture& f) {
            StoreColor(f, stored);
            f.state().ModemGame = modem;
        });
        // Counted after opening, so that the writes of the setup do not hide one made by the
        // refused choice.
        const int writes = d.f.settings.WriteCount();
        d.choose(list, index);

        // The default is the right color to return to in every row, because no row stores a value
        // for the list it changes. With "AlmostDeadDice=0", lists 0 and 1 are both white already;
        // black is refused for list 0 because of the dots, and it goes back to white although
        // white clashes too.
        QCOMPARE(d.list(list)->currentIndex(), kDefaults[list]);
        QCOMPARE(d.back(list), PaletteColor(kDefaults[list]));
        // The form keeps its own accepted index beside the row shown in the combo box. Both must
        // go back, or a later OK could store the refused color.
        QCOMPARE(d.dialog->form().AcceptedColorIndex(list), kDefaults[list]);
        // In a modem game no message box may appear; the host receives the text for the Modem
        // Messages window instead.
        if (modem) {
            QVERIFY(d.f.host.script.messages.empty());
            QCOMPARE(d.f.host.modemMessages, std::vector<std::string>{message.toStdString()});
        } else {
            QCOMPARE(d.f.host.texts(), std::vector<std::string>{message.toStdString()});
            QCOMPARE(d.f.host.script.messages[0].title, std::string("Conflicting Colors"));
            QCOMPARE(d.f.host.script.messages[0].icon, MessageIcon::Information);
            QCOMPARE(d.dialog->focusWidget(), d.find<QWidget>("cmdOK"));
        }
        QVERIFY(d.enabled("cmdApply"));  // a refused choice enables it too
        QCOMPARE(d.f.settings.WriteCount(), writes);
    }

    // An accepted choice colors its list, with text that stays readable on it.
    void acceptedChoiceColorsItsList_data()
    {
        QTest::addColumn<QString>("stored");  // "Key=index" stored before opening, or empty
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("index");
        // The expected text color is written out by hand, not asked of the code under test: white
        // on dark red, dark green, dark blue, dark gray and black, and black on all others, purple
        // included.
        QTest::addColumn<bool>("whiteText");
        // Player numbers meet only the score box's light gray.
        const std::array<bool, kColorCount> white = {false, false, true,  false, false, false, false, true,
                                                     false, false, true,  false, false, true,  true};
        // Light gray is left out because it is the score box's default and would be refused for
        // list 12. Dark green is that list's own default, so its row shows that picking the
        // current color again also counts as a choice and enables Apply.
        for (int i = 0; i < kColorCount; ++i)
            if (i != LightGray) QTest::addRow("%s", kPalette[i].name) << QString() << 12 << i << white[i];
        // No other pair is checked.
        QTest::newRow("dots take the score box color") << QString() << 3 << int(LightGray) << false;
        QTest::newRow("free dice take the screen color") << QString() << 0 << int(LightGray) << false;
        // The dead dice are first stored as purple, since their default, dark blue, is also the
        // default of list 4, and the screen would be refused because of that list. With purple,
        // dead dice and screen are the only pair that match.
        QTest::newRow("screen takes the dead dice color") << "DeadDice=11" << 5 << int(Purple) << false;
    }

    void acceptedChoiceColorsItsList()
    {
        QFETCH(QString, stored);
        QFETCH(int, list);
        QFETCH(int, index);
        QFETCH(bool, whiteText);
        Dialog d({}, [&](GameFixture& f) { StoreColor(f, stored); });
        d.choose(list, index);
        QVERIFY(d.f.host.script.messages.empty());
        QCOMPARE(d.list(list)->currentIndex(), index);
        QCOMPARE(d.dialog->form().AcceptedColorIndex(list), index);
        QCOMPARE(d.back(list), PaletteColor(index));
        QVERIFY(d.nameDrawnIn(list, whiteText ? QColor(Qt::white) : QColor(Qt::black)));
        QCOMPARE(d.dialog->focusWidget(), d.find<QWidget>("cmdOK"));
        QVERIFY(d.enabled("cmdApply"));
    }

    // Free dice teal and almost-dead white, each the other's default: both
    // defaults clash with the color not yet reset, every time.
    void defaultsFromSwappedDiceColorsAreRefusedTwice()
    {
        // Screen and PlayerNames also start away from their defaults, to show that Defaults still
        // resets the other lists when the two dice colors are refused.
        Dialog d({{"RollAgainDice", "8"}, {"AlmostDeadDice", "0"}, {"Screen", "11"}, {"PlayerNames", "4"}});
        const int writes = d.f.settings.WriteCount();
        for (int press = 1; press <= 2; ++press) {
            d.click("cmdDefaults");
            // Each press adds two messages: white for list 0 meets list 1, still white, and teal
            // for list 1 then meets list 0, still teal. After the first press there are two
            // messages in all, after the second four.
            QCOMPARE(d.f.host.texts(), std::vector<std::string>(2 * press, kDiceRule));
            for (const ShownMessage& shown : d.f.host.script.messages)
                QCOMPARE(shown.title, std::string("Conflicting Colors"));
            QCOMPARE(d.list(0)->currentIndex(), int(Teal));
            QCOMPARE(d.list(1)->currentIndex(), int(White));
            for (int k = 2; k < kColorCount; ++k) QCOMPARE(d.list(k)->currentIndex(), kDefaults[k]);
            QCOMPARE(d.back(5), PaletteColor(LightGray));
            QVERIFY(d.enabled("cmdApply"));
        }
        // Defaults changes only the lists in the dialog; nothing is written to the store until
        // Apply or OK.
        QCOMPARE(d.f.settings.WriteCount(), writes);
    }

    // The dice keep their state, mark and place; the new scheme reaches the game and the store.
    void applyInTheMiddleOfATurnKeepsEveryDie()
    {
        Dialog d({}, [](GameFixture& f) {
            // Player two is stored as a human and the settings are loaded again, before the two
            // rolls that set up the turn.
            f.settings.WriteSetting("Players", "PlayerTwoComputer", "0");
            f.game.Load();
            // The first roll locks the three 2s, which leaves three dice to roll again; that is
            // why the second push holds just three faces.
            f.random.PushFaces({2, 2, 2, 3, 4, 6});  // a locked triple
            f.game.RollDice();
            f.random.PushFaces({1, 5, 3});  // two scoring dice beside a free one
            f.game.RollDice();
        });
        // A full copy, taken after the dialog opened, so the comparison below sees what Apply
        // alone did to the board.
        const DiceBoard before = d.f.state().board;
        std::set<DieState> states;
        for (const Die& die : before.dice) states.insert(die.state);
        QCOMPARE(states.size(), std::size_t(3));  // free, almost dead and dead dice on the board
        // Clears what the setup may have shown, so that the check after Apply sees only messages
        // from the dialog.
        d.f.host.script.messages.clear();

        // Each of these differs from the three other dice colors held at the moment it is picked.
        // The order matters, because every pick is checked against the lists as they stand then.
        const std::array<int, 4> chosen = {Yellow, Pink, Purple, DarkGray};
        for (int k = 0; k < 4; ++k) d.choose(k, chosen[k]);
        // White is the default of the free dice, but those have already changed to yellow, and the
        // screen rule does not look at them in any case.
        d.choose(5, White);
        d.click("cmdApply");

        QVERIFY(d.f.host.script.messages.empty());
        // Once applied, nothing is pending, so the button is disabled again while the dialog stays
        // open.
        QVERIFY(!d.enabled("cmdApply"));
        for (int die = 0; die < kDiceCount; ++die) {
            const Die& now = d.f.state().board.dice[die];
            const Die& was = before.dice[die];
            QCOMPARE(now.state, was.state);
            QCOMPARE(now.kept, was.kept);
            QCOMPARE(now.slotCode, was.slotCode);
            QCOMPARE(now.place.left, was.place.left);
            QCOMPARE(now.place.top, was.place.top);
            QCOMPARE(now.face, was.face);
        }
        const ColorScheme& colors = d.f.state().colors;
        QCOMPARE(colors.RollAgainDiceColor, kPalette[Yellow].value);
        QCOMPARE(colors.AlmostDeadDiceColor, kPalette[Pink].value);
        QCOMPARE(colors.DeadDiceColor, kPalette[Purple].value);
        QCOMPARE(colors.DiceDotsColor, kPalette[DarkGray].value);
        QCOMPARE(colors.ScreenColor, kPalette[White].value);
        QCOMPARE(colors.PlayerScoresColor, kPalette[DarkGreen].value);
        // Apply writes all the keys, not only the changed ones: RollAgainDice holds "5" and Screen
        // "0", while an untouched list such as PlayerScores holds its default, "7".
        std::array<int, kColorCount> expected = kDefaults;
        for (int k = 0; k < 4; ++k) expected[k] = chosen[k];
        expected[5] = White;
        for (int k = 0; k < kColorCount; ++k)
            QCOMPARE(d.stored(kColorSettings[k].key), std::to_string(expected[k]));
        // Nothing was stored before: the colors in effect were the defaults.
        QCOMPARE(d.dialog->form().PreviousRollAgainDiceColor(), kPalette[White].value);
        QCOMPARE(d.dialog->form().PreviousAlmostDeadDiceColor(), kPalette[Teal].value);

        // Teal would have been refused for list 0 at the start, when list 1 still held it; list 1
        // is pink by now. After this second Apply the remembered pair is yellow and pink, so both
        // values move on, even though list 1 did not change in between.
        d.choose(0, Teal);
        d.click("cmdApply");
        QCOMPARE(d.dialog->form().PreviousRollAgainDiceColor(), kPalette[Yellow].value);
        QCOMPARE(d.dialog->form().PreviousAlmostDeadDiceColor(), kPalette[Pink].value);
    }

    void closingStoresOnlyOnOk_data()
    {
        QTest::addColumn<QString>("how");
        // The column holds the name of the button to click; the empty text stands for the Escape
        // key, which has no button.
        QTest::newRow("cancel") << "cmdCancel";
        QTest::newRow("escape") << "";
        QTest::newRow("ok") << "cmdOK";
    }

    void closingStoresOnlyOnOk()
    {
        QFETCH(QString, how);
        Dialog d;
        const int writes = d.f.settings.WriteCount();
        // Purple is free to use here: list 14 is checked only against the score box, which is
        // light gray.
        d.choose(14, Purple);
        if (how.isEmpty())
            QTest::keyClick(d.dialog, Qt::Key_Escape);
        else
            d.click(how);
        // Closing only schedules the deletion. No event loop runs between these lines, so the
        // deferred delete has to be sent by hand before the pointer is seen to be null.
        d.settle();
        QVERIFY(d.dialog.isNull());
        const bool ok = how == "cmdOK";
        QCOMPARE(d.f.state().colors.PlayerScoresColor, kPalette[ok ? Purple : DarkGreen].value);
        if (ok)
            QCOMPARE(d.stored("PlayerScores"), std::string("11"));
        else
            QCOMPARE(d.f.settings.WriteCount(), writes);
    }

    // A list showing a dark color keeps its white text closed; opened, every entry
    // is drawn readably on its row, with a swatch that stands out from the row.
    void openListIsReadable_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("index");
        // Nothing is stored in this test, so each index must be the default of its list. Two rows
        // have white text on a dark list, and the third has black text on a white one.
        QTest::newRow("dark blue") << 2 << int(DarkBlue);
        QTest::newRow("black") << 3 << int(Black);
        QTest::newRow("white") << 0 << int(White);
    }

    void openListIsReadable()
    {
        QFETCH(int, list);
        QFETCH(int, index);
        Dialog d;
        QComboBox* box = d.list(list);
        QCOMPARE(box->currentIndex(), index);
        box->showPopup();
        QAbstractItemView* view = box->view();
        QVERIFY(view->isVisible());
        // Grabs the viewport and not the view, so that the frame is left out and visualRect(),
        // which counts from the viewport's corner, fits the picture.
        const QImage shown = view->viewport()->grab().toImage();
        // visualRect() and font metrics count in logical pixels, the image in physical ones. At a
        // ratio of 2, a row at y = 20 begins at image row 40, so every measure below is multiplied
        // by the scale.
        const qreal scale = shown.devicePixelRatio();
        const int iconWidth = box->iconSize().width();
        for (int row = 0; row < box->count(); ++row) {
            const QRect place = view->visualRect(box->model()->index(row, 0));
            const QRect pixels = QRect(place.topLeft() * scale, place.size() * scale).intersected(shown.rect());
            // The row's own color, beside its right end, clear of any frame.
            const QColor back = shown.pixelColor(pixels.right() - 4, pixels.center().y());
            // A row outside the grabbed picture gives an invalid color here, so the test fails if
            // the drop-down does not show all its entries at once.
            QVERIFY(back.isValid());
            // The swatch comes first, then the name.
            int swatchLeft = pixels.left();
            // Walks right at half height until the color changes, which finds the swatch without
            // knowing the style's margin. If nothing is drawn it stops at the row's right end, and
            // the contrast checks then fail.
            while (swatchLeft < pixels.right() && shown.pixelColor(swatchLeft, pixels.center().y()) == back)
                ++swatchLeft;
            const QRect swatch(swatchLeft, pixels.top(), int(iconWidth * scale), pixels.height());
            const int nameWidth = box->fontMetrics().horizontalAdvance(box->itemText(row));
            // The 16 extra pixels cover the gap between swatch and name. The area starts after the
            // swatch, so a strong swatch cannot make up for a faint name.
            const QRect name(swatch.right() + 1, pixels.top(), int((nameWidth + 16) * scale), pixels.height());
            const QString what = QString("%1 row, %2 list").arg(box->itemText(row), kPalette[index].name);
            // The best pixel of the area is judged, since the edges of letters are blends with the
            // row and would always score low.
            QVERIFY2(StrongestContrast(shown, swatch, back) >= 4.5, qPrintable("swatch of the " + what));
            QVERIFY2(StrongestContrast(shown, name, back) >= 4.5, qPrintable("name of the " + what));
        }
        box->hidePopup();
        QVERIFY(d.nameDrawnIn(list, ListTextColor(index) == kWhiteText ? QColor(Qt::white) : QColor(Qt::black)));
    }

    // Each dialog is one window: a second request, from a menu or from the other
    // dialog, brings the open one to the front (with its choices as they were).
    void colorsAndMessagesAreOneWindowEach()
    {
        // This test uses the real main window instead of the fixture, because the menus and the
        // buttons in both dialogs share the job of finding an open window.
        MainWindow window(std::make_unique<MemorySettingsStore>(), std::make_unique<StdRandomSource>());
        HostScript script;
        // The script and the driver must be in place before Start(), which would otherwise wait
        // for someone to answer the Players dialog.
        window.host().setScript(&script);
        window.host().setSplashEnabled(false);
        window.host().setPlayersDialogDriver([](PlayersDialog& d) { QTest::mouseClick(d.okButton(), Qt::LeftButton); });
        QVERIFY(window.Start());
        QAction* colorsItem = window.findChild<QAction*>("mnuColors");
        QAction* messagesItem = window.findChild<QAction*>("mnuMessages");

        colorsItem->trigger();
        QCOMPARE(OpenWindows<ColorsDialog>().size(), 1);
        QPointer<ColorsDialog> colors = OpenWindows<ColorsDialog>()[0];
        QVERIFY(!colors->isModal());
        // A window becomes active through events, so the check is repeated for a while instead of
        // being made once.
        QTRY_COMPARE(QApplication::activeWindow(), colors.data());
        // setCurrentIndex() moves the row but does not emit activated(), the signal of a user's
        // choice, so it is emitted by hand to make the form accept purple.
        colors->findChild<QComboBox*>("cboColors14")->setCurrentIndex(Purple);
        emit colors->findChild<QComboBox*>("cboColors14")->activated(Purple);

        // The main window comes to the front first; otherwise the dialog would still be active and
        // the second request would prove nothing.
        window.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        colorsItem->trigger();
        // Comparing the pointers, not just the count, shows that this is the same dialog and not a
        // replacement for it.
        QCOMPARE(OpenWindows<ColorsDialog>(), QList<ColorsDialog*>{colors});
        QTRY_COMPARE(QApplication::activeWindow(), colors.data());
        QCOMPARE(colors->form().AcceptedColorIndex(14), int(Purple));  // not opened afresh

        for (int click = 0; click < 2; ++click)
            QTest::mouseClick(colors->findChild<QPushButton*>("cmdEditMessages"), Qt::LeftButton);
        QCOMPARE(OpenWindows<MessagesDialog>().size(), 1);
        QPointer<MessagesDialog> messages = OpenWindows<MessagesDialog>()[0];
        QVERIFY(!messages->isModal());
        QTRY_COMPARE(QApplication::activeWindow(), messages.data());
        messagesItem->trigger();
        QCOMPARE(OpenWindows<MessagesDialog>(), QList<MessagesDialog*>{messages});

        QTest::mouseClick(messages->findChild<QPushButton*>("cmdEditColors"), Qt::LeftButton);
        QCOMPARE(OpenWindows<ColorsDialog>(), QList<ColorsDialog*>{colors});
        QTRY_COMPARE(QApplication::activeWindow(), colors.data());

        // Once closed, the next request opens a fresh one.
        QTest::mouseClick(colors->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        // The QPointer turns null when the dialog is destroyed. The macro keeps processing events
        // while it waits, which lets the pending deletion happen.
        QTRY_VERIFY(colors.isNull());
        colorsItem->trigger();
        QCOMPARE(OpenWindows<ColorsDialog>().size(), 1);
        // Cancel dropped the purple that was chosen but not applied, so the new dialog starts from
        // the default again.
        QCOMPARE(OpenWindows<ColorsDialog>()[0]->form().AcceptedColorIndex(14), int(DarkGreen));
    }
};

// Supplies main() with a QApplication and runs the class. The class is declared in a .cpp file, so
// its moc output must be included here, after the declaration, for its slots to be found.
QTEST_MAIN(ColorsDialogTest)
#include "test_colors_dialog.moc"
