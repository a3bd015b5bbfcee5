// Guards the help window (each context's topic, the contents and its search,
// the links between pages, one window per main window, use from a modal dialog,
// how a screen reader finds it and reads a topic), the About box and the
// program's icon.
#include "dialogs/qt/about_dialog.h"
#include "dialogs/qt/help_window.h"
#include "game/qt/application_font.h"
#include "game/qt/application_icon.h"
#include "game/qt/board_widgets.h"

#include <QAccessible>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

using namespace kestro;

namespace {

// Deletes what closed windows left for deletion.
void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace

// The tests work on the real help pages built into the program as resources, so editing a page's
// wording can fail them. Plain widgets stand in for the main window as owner: a HelpWindow is
// found as a child of its owner and goes away with it at the end of each test.
class HelpTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetApplicationFont(); }

    void contextOpensItsTopic_data()
    {
        // A known context must return true and open its own page. An unknown one returns false but
        // still shows the contents page, so the user is not left without help; the unknown rows
        // cover zero, negative, in-between and too large numbers.
        QTest::addColumn<int>("context");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("passage");  // a sentence the page must show
        QTest::newRow("1 main screen") << 1 << true << "main_screen.html" << "What the die colors mean";
        QTest::newRow("2 Players dialog") << 2 << true << "players_dialog.html" << "Number of Players";
        QTest::newRow("3 Colors and Messages") << 3 << true << "colors_messages.html" << "The Messages dialog";
        QTest::newRow("6 modem connection") << 6 << true << "modem_play.html" << "Modem-to-Modem Connect";
        for (int unknown : {0, 4, 5, 7, -1})
            QTest::addRow("%d unknown", unknown) << unknown << false << "contents.html" << "Finding a word";
    }
    void contextOpensItsTopic()
    {
        QFETCH(int, context);
        QFETCH(bool, known);
        QFETCH(QString, page);
        QFETCH(QString, passage);
        QWidget owner;
        QCOMPARE(ShowHelpTopic(&owner, context), known);
        // Looked up as a child of the owner, which also proves who owns the window.
        auto* help = owner.findChild<HelpWindow*>();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->currentTopic(), page);
        QVERIFY2(help->browser()->toPlainText().contains(passage), qPrintable(help->browser()->toPlainText()));
    }

    // A topic opened, by its context or from the search, is read from its text:
    // the focus is there with the caret at its start (or at the first word
    // found), and the arrow keys move the caret line by line. To assistive
    // technology the help is a window of its own.
    void aTopicOpensReadyToRead_data()
    {
        // The two rows lead to the same page by different ways, so the checks on page and focus
        // are shared and only the place of the caret differs.
        QTest::addColumn<QString>("search");  // "" = opened by its context
        QTest::addColumn<QString>("caretAt");  // the text the caret stands before
        QTest::newRow("by context") << "" << "The main screen";
        QTest::newRow("from the search") << "ROLL AGAIN" << "ROLL AGAIN";
    }
    void aTopicOpensReadyToRead()
    {
        QFETCH(QString, search);
        QFETCH(QString, caretAt);
        QWidget owner;
        HelpWindow& help = HelpWindow::Of(&owner);
        if (search.isEmpty()) {
            help.ShowTopic(kHelpMainScreen);
        } else {
            // Return in the search box opens the page found, without a click in the list of
            // topics.
            help.ShowContents();
            QTest::keyClicks(help.searchBox(), search);
            QTest::keyClick(help.searchBox(), Qt::Key_Return);
        }
        QCOMPARE(help.currentTopic(), QString("main_screen.html"));
        // focusWidget() tells which child of the help window holds the focus, and works even if
        // the platform has not made the window active.
        QCOMPARE(help.focusWidget(), help.browser());

        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&help);
        QCOMPARE(window->role(), QAccessible::Window);
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(help.browser())->textInterface();
        QVERIFY(text);
        const int caret = text->cursorPosition();
        // Reads just as many characters from the caret as the expected text has. On failure, 40
        // characters are printed to show where the caret really stands.
        QVERIFY2(text->text(caret, caret + int(caretAt.size())) == caretAt, qPrintable(text->text(caret, caret + 40)));

        QTest::keyClick(help.browser(), Qt::Key_Down);
        // The caret itself has to move. A browser that only scrolled its page on the arrow key
        // would leave a screen reader with nothing new to read.
        QVERIFY(text->cursorPosition() > caret);
        QCOMPARE(help.currentTopic(), QString("main_screen.html"));
    }

    void searchForHelpOpensTheContentsReadyToType()
    {
        QWidget owner;
        // Another topic is opened first, so the contents page and the focus in the search box must
        // come from the second call and not from a new window's starting state.
        ShowHelpTopic(&owner, kHelpPlayers);
        ShowHelpIndex(&owner);
        HelpWindow& help = HelpWindow::Of(&owner);
        QCOMPARE(help.currentTopic(), QString("contents.html"));
        QCOMPARE(help.focusWidget(), help.searchBox());
        // Of the seven pages in the resources, the contents page itself is not listed, which
        // leaves six.
        QCOMPARE(help.foundTopics().size(), 6);  // an empty search lists every topic
    }

    // The title names the help once, then the page shown.
    void theTitleNamesTheHelpOnceThenThePage()
    {
        QWidget owner;
        ShowHelpIndex(&owner);
        HelpWindow& help = HelpWindow::Of(&owner);
        QCOMPARE(help.windowTitle(), QString("Kestro Help - Contents"));
        for (const QString& page : QDir(":/help").entryList({"*.html"})) {
            help.OpenTopic(page);
            const QString title = help.windowTitle();
            // The count catches a page whose own title already contains "Kestro Help", which would
            // make the window name it twice.
            QVERIFY2(title.startsWith("Kestro Help - ") && title.count("Kestro Help") == 1, qPrintable(title));
            // Something must follow the prefix; a page without a title would leave the caption
            // ending in the dash.
            QVERIFY2(title.size() > QString("Kestro Help - ").size(), qPrintable(page));
        }
    }

    void oneHelpWindowPerMainWindow()
    {
        QWidget first;
        QWidget second;
        QDialog dialogOfFirst(&first);
        // A button inside a dialog of the first window: the request has to climb from the button
        // through the dialog to reach the main window, instead of making the button the owner.
        QPushButton button("&Help", &dialogOfFirst);
        ShowHelpTopic(&first, kHelpMainScreen);
        ShowHelpTopic(&button, kHelpPlayers);
        ShowHelpIndex(&dialogOfFirst);
        ShowHelpTopic(&second, kHelpModemConnect);
        QCOMPARE(first.findChildren<HelpWindow*>().size(), 1);
        QCOMPARE(second.findChildren<HelpWindow*>().size(), 1);
        QCOMPARE(&HelpWindow::Of(&button), first.findChild<HelpWindow*>());
        // The last request made for the first window was the index, so its single window has moved
        // from the Players topic to the contents, while the second window keeps its own page.
        QCOMPARE(first.findChild<HelpWindow*>()->currentTopic(), QString("contents.html"));
        QCOMPARE(second.findChild<HelpWindow*>()->currentTopic(), QString("modem_play.html"));
    }

    void searchFindsTheTopic_data()
    {
        QTest::addColumn<QString>("words");
        // Each row names one page that must be found and one that must not, so a search that
        // simply lists everything fails as well.
        QTest::addColumn<QString>("page");     // listed, and opened when picked ("" = nothing found)
        QTest::addColumn<QString>("without");  // a page that does not mention it
        QTest::newRow("Continue") << "Continue" << "rules.html" << "players_dialog.html";
        QTest::newRow("15,000") << "15,000" << "rules.html" << "colors_messages.html";
        QTest::newRow("ROLL AGAIN") << "ROLL AGAIN" << "main_screen.html" << "modem_play.html";
        // The same words and pages as the row above in small letters, which shows that case does
        // not matter.
        QTest::newRow("lower case") << "roll again" << "main_screen.html" << "modem_play.html";
        QTest::newRow("no ties") << "No ties" << "rules.html" << "players_dialog.html";
        QTest::newRow("Aggressive") << "Aggressive" << "computer_players.html" << "rules.html";
        QTest::newRow("random order") << "Playing Order is Random" << "players_dialog.html"
                                      << "colors_messages.html";
        QTest::newRow("conflicts") << "Conflicting Colors" << "colors_messages.html" << "rules.html";
        QTest::newRow("answering") << "Waiting for call" << "modem_play.html" << "main_screen.html";
        QTest::newRow("unknown word") << "xyzzy" << "" << "rules.html";
    }
    void searchFindsTheTopic()
    {
        QFETCH(QString, words);
        QFETCH(QString, page);
        QFETCH(QString, without);
        QWidget owner;
        ShowHelpIndex(&owner);
        HelpWindow& help = HelpWindow::Of(&owner);
        // No Return is pressed here: the list of topics must narrow while the words are being
        // typed.
        QTest::keyClicks(help.searchBox(), words);

        const QStringList found = help.foundTopics();
        QVERIFY2(!found.contains(without), qPrintable(found.join(", ")));
        QVERIFY2(!found.contains("contents.html"), qPrintable(found.join(", ")));
        // With nothing found there is no item to click, so the unknown word ends here, before the
        // lookup of its row.
        if (page.isEmpty()) {
            QVERIFY(found.isEmpty());
            return;
        }
        QVERIFY2(found.contains(page), qPrintable(found.join(", ")));

        QListWidget* list = help.topicList();
        // foundTopics() and the rows of the list must be in the same order, since the index in one
        // is used to pick the item in the other.
        QListWidgetItem* item = list->item(int(found.indexOf(page)));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        QCOMPARE(help.currentTopic(), page);
        const QStringList marked = help.highlightedTexts();
        QVERIFY(!marked.isEmpty());
        // Every highlight must be the whole phrase, not one of its words: for "roll again" a mark
        // on "again" alone fails. Case is ignored because the page keeps its own spelling.
        for (const QString& text : marked) QCOMPARE(text.toLower(), words.toLower());

        // A page reached otherwise shows no highlight.
        help.ShowTopic(kHelpMainScreen);
        QVERIFY(help.highlightedTexts().isEmpty());
    }

    void everyLinkLeadsToAPage()
    {
        const QDir folder(":/help");
        const QStringList pages = folder.entryList({"*.html"});
        // A fixed count, so a page dropped from the resources is noticed; adding one means
        // updating this and the number of topics listed for an empty search.
        QCOMPARE(pages.size(), 7);
        for (const QString& page : pages) {
            QFile file(folder.filePath(page));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QTextDocument document;
            document.setHtml(QString::fromUtf8(file.readAll()));
            QVERIFY2(!document.metaInformation(QTextDocument::DocumentTitle).isEmpty(), qPrintable(page));
            for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
                // A block is split into fragments of one character format each, so a link appears
                // as a fragment whose format has an anchor address; ordinary text has an empty
                // one.
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QString href = it.fragment().charFormat().anchorHref();
                    if (href.isEmpty()) continue;
                    // Takes what stands before the "#": "rules.html#dice" gives "rules.html", and
                    // "#dice" alone gives an empty text, meaning a place on the same page. Any
                    // other address, even an external one, fails because it is not among the
                    // pages.
                    const QString target = href.section('#', 0, 0);
                    QVERIFY2(target.isEmpty() || pages.contains(target),
                             qPrintable(page + " links to " + href));
                }
            }
        }
    }

    void helpFromAModalDialogIsUsable()
    {
        QWidget owner;
        ShowHelpIndex(&owner);  // open beside the main window, not modal
        QDialog players(&owner);
        players.setModal(true);
        players.show();
        // The same help window is already open without being modal, and the modal dialog would
        // block it. The request therefore has to turn it into an application-modal window above
        // the dialog.
        ShowHelpTopic(&players, kHelpPlayers);
        HelpWindow& help = HelpWindow::Of(&owner);
        QVERIFY(help.isVisible());
        QCOMPARE(help.windowModality(), Qt::ApplicationModal);  // above the dialog, not blocked by it
        help.close();
        players.close();
        // Reopened after the dialog has closed, the help must drop its modality, or it would lock
        // the main window.
        ShowHelpTopic(&owner, kHelpMainScreen);
        QCOMPARE(help.windowModality(), Qt::NonModal);
    }

    void aboutBox_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::newRow("modal") << true;
        QTest::newRow("modeless, as in a modem game") << false;
    }
    void aboutBox()
    {
        QFETCH(bool, modal);
        QWidget owner;
        owner.show();
        // Holds copies of what was seen, because the OK click inside look() closes the box, and
        // the checks come after it is gone.
        struct Seen {
            QString caption, version;
            bool okIsDefault = false, modalNow = false;
            QList<int> faces;
        } seen;
        auto look = [&seen](AboutDialog* box) {
            seen.caption = box->windowTitle();
            seen.version = box->versionLabel()->text();
            seen.okIsDefault = box->okButton()->isDefault();
            seen.modalNow = QApplication::activeModalWidget() == box;
            for (auto* die : box->findChildren<DiePanel*>()) seen.faces << die->face();
            QTest::mouseClick(box->okButton(), Qt::LeftButton);
        };
        if (modal) {
            // Queued before ShowAbout, because that call does not return until the box is closed;
            // the timer fires in the box's own event loop. The other way round, nothing would ever
            // press OK.
            QTimer::singleShot(0, &owner, [&] { look(qobject_cast<AboutDialog*>(QApplication::activeModalWidget())); });
            ShowAbout(&owner, true);  // returns once OK closed it
        } else {
            ShowAbout(&owner, false);
            auto* box = owner.findChild<AboutDialog*>();
            QVERIFY(box && box->isVisible());
            look(box);
            // The modeless call returns at once and no event loop runs here, so the deletion left
            // by the OK click is carried out by hand.
            FlushDeletes();
        }
        QCOMPARE(seen.caption, QString("About Kestro"));
        QCOMPARE(seen.version, QString("Kestro  (version 2.1)"));
        QVERIFY(seen.okIsDefault);
        QCOMPARE(seen.modalNow, modal);
        QCOMPARE(seen.faces, (QList<int>{1, 2, 3, 4, 5, 6}));
        QVERIFY(owner.findChildren<AboutDialog*>().isEmpty());  // OK closed and removed it
    }

    void applicationIconIsDrawnFromItsSvg()
    {
        const QImage picture = ApplicationIcon().pixmap(64, 64).toImage();
        QCOMPARE(picture.size(), QSize(64, 64));
        // A transparent top right corner shows that the icon is not drawn on a filled square.
        QCOMPARE(qAlpha(picture.pixel(63, 0)), 0);  // the corner beside the dice is clear
        const QRgb pip = picture.pixel(41, 41);     // the centre pip of the front die
        QCOMPARE(qAlpha(pip), 255);
        // Blue must clearly outweigh red: with red at 30 it has to be above 100. White (255
        // against 550) and black (0 against 40) both fail, so a blank or plain picture does not
        // pass.
        QVERIFY(qBlue(pip) > 2 * qRed(pip) + 40);
    }
};

QTEST_MAIN(HelpTest)
#include "test_help.moc"
