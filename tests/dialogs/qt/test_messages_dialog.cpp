// Guards the real Messages dialog: loading, Add, Edit and Delete with their
// enabling, the blank-message notices, Defaults, Apply and OK/Cancel, and how an
// applied edit reaches the running game (stored keys, banner, in-order cursor).
#include "dialogs/qt/messages_dialog.h"
#include "game/qt/application_font.h"
#include "support/dialog_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace kestro;
using namespace kestro::test;

namespace {

// The case under test supplies the subject in front of this tail, so "New Kestro Message" gives
// "New Kestro Message cannot be blank (...)". The message box and the modem notice are both
// checked against the same full text.
const std::string kBlankTail = " cannot be blank (if you clicked the Cancel button, disregard this message).";

// A game on an in-memory store and the dialog opened over it.
struct Dialog : DialogFixture<MessagesDialog> {
    // Stores the given "Messages" keys, then opens the dialog.
    explicit Dialog(std::initializer_list<std::pair<std::string, std::string>> stored = {},
                    const std::function<void(GameFixture&)>& before = {})
        : DialogFixture("Messages", stored, before)
    {
    }
    // Looking the name up as QAbstractButton lets one helper press push buttons, check boxes and
    // radio buttons alike. The click is a real mouse event, which Qt does not act on for a
    // disabled button, so a test has to bring the dialog into a state where the button is enabled
    // first.
    void click(const QString& name) { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }
    void clickLine(const QString& list, int row)
    {
        // Item rectangles are in viewport coordinates and the view gets its mouse input through
        // the viewport, so the click is sent there and not to the list widget itself. The row must
        // exist, because item() returns null past the end.
        auto* box = find<QListWidget>(list);
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(box->item(row)).center());
    }
    // Empty slots come back as empty strings and are not dropped, so an expected list such as
    // {"A", "C", ""} checks the number of slots as well as their text.
    QStringList lines(const QString& list)
    {
        auto* box = find<QListWidget>(list);
        QStringList shown;
        for (int i = 0; i < box->count(); ++i) shown << box->item(i)->text();
        return shown;
    }
    // Qt reports a widget as disabled when its parent is disabled too, so this holds whichever way
    // the dialog turns a control off.
    bool enabled(const QString& name) { return find<QWidget>(name)->isEnabled(); }
    // The fallback "(absent)" keeps a key that was never written apart from one stored as an empty
    // string.
    std::string stored(const std::string& key) { return f.settings.ReadSetting("Messages", key, "(absent)"); }
    // Lets a closed dialog delete itself.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test builds its own store, game and dialog, so none depends on what
// another left behind.
class MessagesDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, because controlsFitInsideTheDialog measures texts against widget
    // sizes and the result depends on the font in force.
    void initTestCase() { SetApplicationFont(); }

    void opensModelessWithTheStoredChoices()
    {
        // The Continue list and the winner text get stored values that differ from the defaults,
        // while no Kestro key is given. One dialog thus shows both a loaded list and a list that
        // falls back to its defaults.
        Dialog d({{"ContinueMessageOne", "A"}, {"ContinueMessageTwo", "B"}, {"ContinueMessageThree", "C"},
                  {"ContinueMessageCheckBox", "0"}, {"ContinueMessageNumber", "2"},
                  {"ContinueMessageIsRandom", "False"}, {"WinnerMessage", "Hooray"}});
        QCOMPARE(d.dialog->objectName(), QString("frmMessages"));
        QCOMPARE(d.dialog->windowTitle(), QString("Messages"));
        QVERIFY(!d.dialog->isModal());
        QVERIFY(!(d.dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(d.find<QPushButton>("cmdOK")->isDefault());

        QCOMPARE(d.lines("lstContinueMessage"), (QStringList{"A", "B", "C"}));
        // The stored number is a row counted from 0, so "2" selects the third line, "C".
        QCOMPARE(d.find<QListWidget>("lstContinueMessage")->currentRow(), 2);
        QVERIFY(!d.find<QCheckBox>("chkUseAllContinue")->isChecked());
        QVERIFY(d.find<QRadioButton>("optInOrderContinue")->isChecked());
        // With the use-all box off a single line is in use and there is no order to choose. Both
        // options are therefore disabled, though the stored choice stays checked.
        QVERIFY(!d.enabled("optInOrderContinue") && !d.enabled("optRandomContinue"));

        // From here the Kestro side is checked with its defaults: row 0 selected, all lines in
        // use, random order.
        QCOMPARE(d.lines("lstKestroMessage")[1], QString("C R A S H   A N D   B U R N  ! !"));
        QCOMPARE(d.find<QListWidget>("lstKestroMessage")->currentRow(), 0);
        QVERIFY(d.find<QCheckBox>("chkUseAllKestro")->isChecked());
        QVERIFY(d.find<QRadioButton>("optRandomKestro")->isChecked());
        QVERIFY(d.enabled("optRandomKestro"));
        // All three default lines hold text, so there is no free slot for Add to fill.
        QVERIFY(!d.enabled("cmdAddKestro"));

        QCOMPARE(d.find<QLineEdit>("txtWinnerMessage")->text(), QString("Hooray"));
        // Filling the controls while opening must not count as a change by the user, or Apply
        // would start out enabled.
        QVERIFY(!d.enabled("cmdApply"));
        QVERIFY(d.enabled("cmdEditColors"));
    }

    // Checks the layout by measurement: each named control must lie within the dialog, each one
    // that takes focus must have an accessible name, and button captions and list lines must not
    // be cut off.
    void controlsFitInsideTheDialog()
    {
        Dialog d;
        const QRect inside = d.dialog->rect();
        for (QWidget* widget : d.dialog->findChildren<QWidget*>()) {
            const QString name = widget->objectName();
            // Unnamed widgets and those with a "qt_" name are Qt's own helpers, such as the
            // viewport of a list, and follow other rules. isVisibleTo asks whether a widget would
            // show along with the dialog, so the check does not need the dialog on screen.
            if (name.isEmpty() || name.startsWith("qt_") || !widget->isVisibleTo(d.dialog)) continue;
            // A widget's own position is relative to its parent. Mapping it to the dialog makes
            // the comparison right for controls nested inside a container as well.
            const QRect place(widget->mapTo(d.dialog, QPoint(0, 0)), widget->size());
            QVERIFY2(inside.contains(place), qPrintable(name));
            if (widget->focusPolicy() != Qt::NoFocus)
                QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(name));
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                // The ampersand marks the shortcut letter and is not drawn, so it is left out of
                // the width. remove() works on the temporary copy that text() returned, and the
                // button keeps its caption.
                const int text = button->fontMetrics().horizontalAdvance(button->text().remove('&'));
                // Eight pixels must be left over beside the text: a caption 60 pixels wide needs a
                // button of at least 68.
                QVERIFY2(text + 8 <= button->width(), qPrintable(widget->objectName()));
            }
        }
        auto* list = d.find<QListWidget>("lstKestroMessage");
        QVERIFY(list->font().bold());
        // Row 2 is the last of the three, so if it ends inside the viewport the list needs no
        // vertical scrolling. QRect::bottom() is the last pixel row itself, which is why the
        // comparison is strict: in a viewport 60 high, a bottom of 59 still fits.
        QVERIFY(list->visualItemRect(list->item(2)).bottom() < list->viewport()->height());
        const int longest = list->fontMetrics().horizontalAdvance(list->item(2)->text());
        QVERIFY(longest < list->viewport()->width());
    }

    void deleteMovesTheLinesBelowUp_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("modem");
        QTest::newRow("continue") << "Continue" << false;
        QTest::newRow("kestro") << "Kestro" << false;
        QTest::newRow("continue, modem game: no question") << "Continue" << true;
    }

    // Deletes twice from A, B, C. Removing row 1 gives A, C and an empty slot, and removing row 0
    // then gives C and two empty slots. The list keeps three rows throughout, and deletion stops
    // being offered when one text is left.
    void deleteMovesTheLinesBelowUp()
    {
        QFETCH(QString, word);
        QFETCH(bool, modem);
        const std::string w = word.toStdString();
        Dialog d({{w + "MessageOne", "A"}, {w + "MessageTwo", "B"}, {w + "MessageThree", "C"}},
                 [&](GameFixture& f) { f.state().ModemGame = modem; });
        const QString list = "lst" + word + "Message";
        const QString remove = "cmdDelete" + word;
        QVERIFY(d.enabled(remove));

        // Only a game without a modem asks for confirmation, so the declined deletion can be tried
        // only there. The modem case queues no answers and deletes straight away.
        if (!modem) {
            // Answering No comes first, while the list is still complete, to show that a refused
            // deletion leaves all three lines alone.
            d.f.host.script.answers = {MessageAnswer::No};
            d.click(remove);
            QCOMPARE(d.lines(list), (QStringList{"A", "B", "C"}));
            const ShownMessage& asked = d.f.host.script.messages.at(0);
            QCOMPARE(asked.text, "Are you sure you want to delete this " + w + " Message?");
            QCOMPARE(asked.title, std::string("Confirm Deletion"));
            QCOMPARE(asked.buttons, MessageButtons::YesNo);
            QCOMPARE(asked.icon, MessageIcon::Question);
            // One Yes for each of the two deletions below.
            d.f.host.script.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
        }
        d.clickLine(list, 1);
        d.click(remove);
        QCOMPARE(d.lines(list), (QStringList{"A", "C", ""}));
        QCOMPARE(d.find<QListWidget>(list)->currentRow(), 0);
        d.click(remove);
        QCOMPARE(d.lines(list), (QStringList{"C", "", ""}));
        QVERIFY(!d.enabled(remove));  // the last line stays
        // The selected line is now "C", which still has text, so it can be edited although it can
        // no longer be deleted.
        QVERIFY(d.enabled("cmdEdit" + word));
        // Row 1 is empty by now, and an empty line offers neither Edit nor Delete.
        d.clickLine(list, 1);
        QVERIFY(!d.enabled("cmdEdit" + word) && !d.enabled(remove));
        // Three questions are one refused and two accepted. A modem game must have shown none.
        QCOMPARE(d.f.host.script.messages.size(), std::size_t(modem ? 0 : 3));
        // An answer left in the queue would mean that a question was skipped.
        QVERIFY(d.f.host.script.answers.empty());
        QCOMPARE(d.stored(w + "MessageOne"), std::string("A"));  // nothing stored before Apply
    }

    void addFillsTheFirstEmptySlot_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        // Add stays enabled only while a free slot remains: from one line the new text leaves row
        // 2 empty, from two lines it fills the last slot.
        QTest::addColumn<bool>("addEnabled");
        QTest::newRow("one line") << "Continue" << QStringList{"A", "", ""} << QStringList{"A", "New", ""}
                                  << true;
        QTest::newRow("two lines") << "Continue" << QStringList{"A", "B", ""} << QStringList{"A", "B", "New"}
                                   << false;
        QTest::newRow("two bust lines") << "Kestro" << QStringList{"A", "B", ""}
                                        << QStringList{"A", "B", "New"} << false;
    }

    void addFillsTheFirstEmptySlot()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(bool, addEnabled);
        const std::string w = word.toStdString();
        Dialog d({{w + "MessageOne", before[0].toStdString()},
                  {w + "MessageTwo", before[1].toStdString()},
                  {w + "MessageThree", before[2].toStdString()}});
        // Queues the text that the scripted input box returns when Add prompts for it.
        d.f.host.script.inputs = {"New"};
        d.click("cmdAdd" + word);
        QCOMPARE(d.f.host.script.prompts, std::vector<std::string>{"Enter the new " + w + " Message:"});
        QCOMPARE(d.lines("lst" + word + "Message"), after);
        // Row 2 is expected in each case, also in the one-line case, where the new text goes into
        // row 1.
        QCOMPARE(d.find<QListWidget>("lst" + word + "Message")->currentRow(), 2);
        QCOMPARE(d.enabled("cmdAdd" + word), addEnabled);
        // Adding a line counts as a change, unlike editing one, which
        // editReplacesTheSelectedLineWithoutEnablingApply covers.
        QVERIFY(d.enabled("cmdApply"));
    }

    void blankAnswerShowsANoticeAndChangesNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("modem");
        // The wording depends on the button: Add speaks of a "New Continue Message", Edit of a
        // "Continue Message". The modem rows keep the wording and change only the way the notice
        // is delivered.
        QTest::newRow("add continue") << "cmdAddContinue" << "lstContinueMessage"
                                      << "New Continue Message" << false;
        QTest::newRow("add kestro") << "cmdAddKestro" << "lstKestroMessage" << "New Kestro Message" << false;
        QTest::newRow("edit continue") << "cmdEditContinue" << "lstContinueMessage" << "Continue Message"
                                       << false;
        QTest::newRow("edit kestro") << "cmdEditKestro" << "lstKestroMessage" << "Kestro Message" << false;
        QTest::newRow("add, modem game") << "cmdAddKestro" << "lstKestroMessage" << "New Kestro Message"
                                         << true;
        QTest::newRow("edit, modem game") << "cmdEditContinue" << "lstContinueMessage"
                                          << "Continue Message" << true;
    }

    void blankAnswerShowsANoticeAndChangesNothing()
    {
        QFETCH(QString, button);
        QFETCH(QString, list);
        QFETCH(QString, notice);
        QFETCH(bool, modem);
        // Both third lines are stored empty because Add is enabled only with a free slot, and a
        // click on a disabled button would test nothing.
        Dialog d({{"ContinueMessageThree", ""}, {"KestroMessageThree", ""}},
                 [&](GameFixture& f) { f.state().ModemGame = modem; });
        const QStringList before = d.lines(list);
        d.click(button);  // the input box answers "" as Cancel does
        QCOMPARE(d.lines(list), before);
        const std::string text = notice.toStdString() + kBlankTail;
        // In a modem game the notice goes out through the host's modem messages, with no message
        // box. Otherwise it is a box with its own title and the information icon.
        if (modem) {
            QVERIFY(d.f.host.script.messages.empty());
            QCOMPARE(d.f.host.modemMessages, std::vector<std::string>{text});
        } else {
            // Comparing the whole list of texts also proves that the notice appeared exactly once.
            QCOMPARE(d.f.host.texts(), std::vector<std::string>{text});
            QCOMPARE(d.f.host.script.messages[0].title, std::string("Message cannot be blank"));
            QCOMPARE(d.f.host.script.messages[0].icon, MessageIcon::Information);
        }
    }

    // An edit shows in the list at once but leaves Apply disabled. It still reaches the running
    // game through OK, the path that applyUpdatesAVisibleBanner takes.
    void editReplacesTheSelectedLineWithoutEnablingApply()
    {
        // With the use-all box off and number 1 stored, the dialog opens on the second line, which
        // is the one Edit replaces.
        Dialog d({{"KestroMessageCheckBox", "0"}, {"KestroMessageNumber", "1"}});
        d.f.host.script.inputs = {"Bust!"};
        d.click("cmdEditKestro");
        QCOMPARE(d.f.host.script.prompts, std::vector<std::string>{"Enter the new Kestro Message:"});
        QCOMPARE(d.lines("lstKestroMessage")[1], QString("Bust!"));
        QVERIFY(!d.enabled("cmdApply"));
    }

    void applyIsEnabledByAnyChange_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("list line") << "lstContinueMessage";
        QTest::newRow("check box") << "chkUseAllKestro";
        QTest::newRow("option") << "optInOrderContinue";
        QTest::newRow("winner text") << "txtWinnerMessage";
    }

    // Makes one change of each sort in a freshly opened dialog, then checks that Apply turns
    // itself off again once the change has been applied.
    void applyIsEnabledByAnyChange()
    {
        QFETCH(QString, control);
        Dialog d;
        QVERIFY(!d.enabled("cmdApply"));
        // The prefix of the control's name picks the gesture: a click on row 1 for a list, a typed
        // character for a text box, a plain click for the rest. A control with a new prefix would
        // fall into the last branch, which expects a button.
        if (control.startsWith("lst"))
            d.clickLine(control, 1);
        else if (control.startsWith("txt"))
            QTest::keyClicks(d.find<QLineEdit>(control), "!");
        else
            d.click(control);
        QVERIFY(d.enabled("cmdApply"));
        d.click("cmdApply");
        QVERIFY(!d.enabled("cmdApply"));
    }

    void useAllBoxEnablesTheOptions()
    {
        Dialog d;
        // The box is checked by default, so the first click clears it and the second sets it
        // again. Each list has its own box, so the Kestro options must stay enabled meanwhile.
        d.click("chkUseAllContinue");
        QVERIFY(!d.enabled("optRandomContinue") && !d.enabled("optInOrderContinue"));
        QVERIFY(d.enabled("optRandomKestro"));
        d.click("chkUseAllContinue");
        QVERIFY(d.enabled("optRandomContinue") && d.enabled("optInOrderContinue"));
    }

    void defaultsStoreNothingUntilApplied_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("escape") << false;
        QTest::newRow("ok") << true;
    }

    void defaultsStoreNothingUntilApplied()
    {
        QFETCH(bool, ok);
        // The stored values differ from the defaults in both lists and in the winner text, so a
        // control that Defaults failed to reset would show up.
        Dialog d({{"ContinueMessageOne", "A"}, {"ContinueMessageTwo", ""}, {"ContinueMessageThree", ""},
                  {"KestroMessageCheckBox", "0"}, {"KestroMessageIsRandom", "False"},
                  {"WinnerMessage", "Hooray"}});
        // Taken after opening, because storing the test's own keys writes too. Comparing against
        // this count shows that Defaults, and later Escape, add no writes.
        const int writes = d.f.settings.WriteCount();
        d.click("cmdDefaults");
        QCOMPARE(d.lines("lstContinueMessage"),
                 (QStringList{"K E E P   O N   G O I N'  ! !", "S O M E B O D Y   S T O P   M E  ! !",
                              "O H    Y E A H  ! !"}));
        QCOMPARE(d.find<QListWidget>("lstKestroMessage")->currentRow(), 0);
        QVERIFY(d.find<QCheckBox>("chkUseAllKestro")->isChecked());
        QVERIFY(d.find<QRadioButton>("optRandomKestro")->isChecked());
        QVERIFY(d.enabled("optInOrderKestro"));
        QCOMPARE(d.find<QLineEdit>("txtWinnerMessage")->text(), QString("W E   HAVE   A   W I N N E R  ! !"));
        QVERIFY(d.enabled("cmdApply"));
        QCOMPARE(d.f.settings.WriteCount(), writes);

        // Both ways close the dialog, but only OK applies the shown values first.
        if (ok)
            d.click("cmdOK");
        else
            QTest::keyClick(d.dialog, Qt::Key_Escape);
        // A closed dialog is deleted by a deferred event, which has to be delivered before the
        // guarded pointer can read null. After this only the store and the game state may be
        // looked at, as the controls are gone.
        d.settle();
        QVERIFY(d.dialog.isNull());
        if (ok) {
            QCOMPARE(d.stored("ContinueMessageTwo"), std::string("S O M E B O D Y   S T O P   M E  ! !"));
            QCOMPARE(d.stored("KestroMessageCheckBox"), std::string("1"));
            QCOMPARE(d.stored("KestroMessageIsRandom"), std::string("True"));
            QCOMPARE(d.stored("WinnerMessage"), std::string("W E   HAVE   A   W I N N E R  ! !"));
            // OK has to update the running game along with the store, so the third default line is
            // checked in the live state.
            QCOMPARE(d.f.state().messages.ContinueMessages.lines[2], std::string("O H    Y E A H  ! !"));
        } else {
            QCOMPARE(d.f.settings.WriteCount(), writes);
            QCOMPARE(d.f.state().messages.WinnerMessageText, std::string("W E   HAVE   A   W I N N E R  ! !"));
        }
    }

    // A winner text may not be stored empty: Apply puts the default in its place in the store, in
    // the running game and in the box.
    void emptyWinnerTextAppliesAsTheDefault()
    {
        Dialog d({{"WinnerMessage", "Hooray"}});
        auto* box = d.find<QLineEdit>("txtWinnerMessage");
        // Selecting the whole text first lets a single Backspace empty the box through real
        // keyboard input.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), QString());
        d.click("cmdApply");
        QCOMPARE(d.stored("WinnerMessage"), std::string("W E   HAVE   A   W I N N E R  ! !"));
        QCOMPARE(d.f.state().messages.WinnerMessageText, d.stored("WinnerMessage"));
        QCOMPARE(box->text(), QString("W E   HAVE   A   W I N N E R  ! !"));
        // Apply writes the default back into the box, and that change of text must not enable the
        // button again.
        QVERIFY(!d.enabled("cmdApply"));
    }

    // With only one line in use, the selected line is stored; an empty one gives way to line 0.
    void singleLineApplyStoresTheSelectedLine_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("applied");
        QTest::newRow("line with text") << 1 << 1;
        QTest::newRow("empty line") << 2 << 0;
    }

    void singleLineApplyStoresTheSelectedLine()
    {
        QFETCH(int, selected);
        QFETCH(int, applied);
        // The stored number 2 matches neither expected result, 1 or 0, so a number left unwritten
        // by Apply would be noticed.
        Dialog d({{"ContinueMessageOne", "A"}, {"ContinueMessageTwo", "B"}, {"ContinueMessageThree", ""},
                  {"ContinueMessageNumber", "2"}});
        // All lines are in use by default, so one click switches to a single line.
        d.click("chkUseAllContinue");
        d.clickLine("lstContinueMessage", selected);
        d.click("cmdApply");
        QCOMPARE(d.find<QListWidget>("lstContinueMessage")->currentRow(), applied);
        QVERIFY(!d.enabled("cmdApply"));
        QCOMPARE(d.stored("ContinueMessageCheckBox"), std::string("0"));
        QCOMPARE(d.stored("ContinueMessageNumber"), std::to_string(applied));
        const MessageList& running = d.f.state().messages.ContinueMessages;
        // QCOMPARE needs both sides to have the same type, hence the casts to the 16-bit type of
        // the fields.
        QCOMPARE(running.useAll, int16_t(0));
        QCOMPARE(running.number, int16_t(applied));
        // With a single line in use the pick follows the stored number: 1 gives "B" and 0 gives
        // "A".
        QCOMPARE(d.f.game.PickMessage(MessageListId::Continue), applied == 1 ? std::string("B") : "A");
        // The other list, untouched, is stored as shown: every line, from line 0.
        QCOMPARE(d.stored("KestroMessageNumber"), std::string("0"));
        QCOMPARE(d.stored("KestroMessageIsRandom"), std::string("True"));
    }

    void applyUpdatesAVisibleBanner_data()
    {
        QTest::addColumn<bool>("visible");
        // The kind travels through the test table as a plain int and is turned back into a
        // BannerKind where the banner is set up.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // A visible banner takes the current text of its own list, here the edited "Bust!" or the
        // stored "Go on". A winner banner and a hidden banner keep the text they had.
        QTest::newRow("bust banner") << true << int(BannerKind::Kestro) << "Bust!";
        QTest::newRow("continue banner") << true << int(BannerKind::Continue) << "Go on";
        QTest::newRow("winner banner") << true << int(BannerKind::Winner) << "shown";
        QTest::newRow("hidden banner") << false << int(BannerKind::Kestro) << "shown";
    }

    void applyUpdatesAVisibleBanner()
    {
        QFETCH(bool, visible);
        QFETCH(int, kind);
        QFETCH(QString, text);
        // The Kestro list opens on its second line with only that line in use, so the edited text
        // is the one a Kestro banner must show.
        Dialog d({{"KestroMessageCheckBox", "0"}, {"KestroMessageNumber", "1"}, {"ContinueMessageOne", "Go on"}},
                 [&](GameFixture& f) {
                     f.state().banner = Banner{visible, "shown", BannerKind(kind)};
                 });
        d.f.host.script.inputs = {"Bust!"};
        d.click("cmdEditKestro");
        // OK is used because an edit alone leaves Apply disabled.
        d.click("cmdOK");
        QCOMPARE(d.f.state().banner.text, text.toStdString());
        // Changing the text must neither show a hidden banner nor hide a visible one.
        QCOMPARE(d.f.state().banner.visible, visible);
    }

    void openingRestartsTheInOrderCursorAtTheStoredLine()
    {
        // The bare game fixture is used here because two messages must be picked before the dialog
        // exists.
        GameFixture f;
        // The first entry spells out the pair type, and the bare braces after it take their type
        // from there. Without it the loop's list would have no element type.
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"ContinueMessageOne", "A"},
                                         {"ContinueMessageTwo", "B"}, {"ContinueMessageThree", "C"},
                                         {"ContinueMessageIsRandom", "False"}, {"ContinueMessageNumber", "1"}})
            f.settings.WriteSetting("Messages", key, value);
        f.game.LoadMessages();
        // Picking starts at the stored number 1, "B", and moves on to "C".
        QCOMPARE(f.game.PickMessage(MessageListId::Continue), std::string("B"));
        QCOMPARE(f.game.PickMessage(MessageListId::Continue), std::string("C"));
        // Constructing the dialog is enough to put the cursor back, without showing it. The next
        // pick is therefore "B" again and does not carry on from "C".
        auto* dialog = new MessagesDialog(f.game, nullptr);
        QCOMPARE(f.game.PickMessage(MessageListId::Continue), std::string("B"));
        // The dialog was created without a parent, so the test deletes it, and does so while the
        // game it was given still exists.
        delete dialog;
    }
};

// The tests use real widgets, so they need the main function that creates a full QApplication.
QTEST_MAIN(MessagesDialogTest)
#include "test_messages_dialog.moc"
