/*
 * Shows the player's guide in a window with a topic list and search box beside a page browser.
 * ShowHelpTopic and ShowHelpIndex find or make the window through HelpWindow::Of, then choose a
 * page. The constructor reads the topic pages once into topics_, and Search counts the typed
 * phrase in that plain text to fill the list. Opening a topic from the list loads its page, marks
 * the phrase and puts the caret at the first mark. Addresses carry the player's language folder,
 * and HelpBrowser falls back to English for a page missing there.
 */
#include "help_window.h"

#include "game/qt/twips.h"
#include "game/qt/player_language.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace kestro {

namespace {

// The pages are compiled in under this folder (help/ of the source tree).
const QString kHelpFolder = QStringLiteral("qrc:/help/");
const QString kContentsPage = QStringLiteral("contents.html");

// The topics in the contents' order, each with the context that opens it (0: none).
struct TopicPage {
    const char* page;
    int context;
};
// This order is the list's order when nothing is typed and breaks ties between topics with equally
// many mentions. ShowTopic takes the first row with a matching context.
constexpr TopicPage kTopicPages[] = {
    {"rules.html", 0},
    {"main_screen.html", kHelpMainScreen},
    {"computer_players.html", 0},
    {"players_dialog.html", kHelpPlayers},
    {"colors_messages.html", kHelpColorsAndMessages},
    {"modem_play.html", kHelpModemConnect},
};

// The pages in the player's language live in a folder of that language's name
// (help/de/); a page not translated there is read in English.
QString HelpLanguageFolder()
{
    // A name with a region is tried whole, then by its first part: "pt_BR" looks for
    // help/pt_BR/contents.html, then help/pt/contents.html. A folder found is returned with its
    // slash, ready to be joined to a page name; an empty result means the English pages directly
    // under help/.
    const QString language = QString::fromStdString(CatalogueLanguage());
    for (const QString& folder : {language, language.section('_', 0, 0)})
        if (!folder.isEmpty() && QFile::exists(":/help/" + folder + "/" + kContentsPage)) return folder + "/";
    return {};
}

// The address names the language folder even for a page not translated there, such as
// qrc:/help/de/rules.html, so relative links on that page still try the translated pages first.
QUrl PageUrl(const QString& page) { return QUrl(kHelpFolder + HelpLanguageFolder() + page); }

// The resource path of a page, or of what a page links to, in the player's
// language where it is translated and else in English.
QString ResourcePath(const QString& path)
{
    if (QFile::exists(":" + path)) return path;
    // Takes out one folder directly under /help/: /help/de/rules.html becomes /help/rules.html. A
    // path without such a folder comes back unchanged.
    static const QRegularExpression languageFolder(QStringLiteral("^/help/[A-Za-z_@]+/"));
    QString english = path;
    english.replace(languageFolder, QStringLiteral("/help/"));
    return english;
}

// The topic's text browser, reading a page the player's language lacks in English.
class HelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (name.scheme() != QLatin1String("qrc")) return QTextBrowser::loadResource(type, name);
        QUrl found = name;
        found.setPath(ResourcePath(name.path()));
        return QTextBrowser::loadResource(type, found);
    }
};

// The help window is a window of its own to assistive technology (a frame),
// not a piece of the window it belongs to.
QAccessibleInterface* HelpWindowAccessibleFor(const QString& className, QObject* object)
{
    // Null leaves the other classes to Qt's remaining factories. The name is compared in full, so
    // it must change with the class or its namespace, or the window falls back to the standard
    // interface.
    if (className != QLatin1String("kestro::HelpWindow") || !object) return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

// What a search looks for: the words typed, in that order, any run of blanks
// between them counting as one.
QString PhraseOf(const QString& search) { return search.simplified(); }

} // namespace

bool ShowHelpTopic(QWidget* from, int context) { return HelpWindow::Of(from).ShowTopic(context); }

void ShowHelpIndex(QWidget* from) { HelpWindow::Of(from).ShowContents(); }

HelpWindow& HelpWindow::Of(QWidget* from)
{
    // Climbs from a control to its window and on through the owners, for example from a button to
    // its dialog to the main window, so that they share one help window.
    QWidget* top = from ? from->window() : nullptr;
    while (top && top->parentWidget()) top = top->parentWidget()->window();
    // This holds when the request comes from inside the ownerless help window, which is its own
    // top. An owned one has been climbed past by now and is found as a child below.
    if (auto* help = qobject_cast<HelpWindow*>(top)) return *help;
    if (top) {
        if (auto* help = top->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly))
            return *help;
        return *new HelpWindow(top);
    }
    // No main window to belong to: one help window of its own, gone when closed.
    static QPointer<HelpWindow> alone;
    // The QPointer turns null when closing has deleted the window, so the next request builds a
    // fresh one.
    if (!alone) {
        alone = new HelpWindow(nullptr);
        alone->setAttribute(Qt::WA_DeleteOnClose);
    }
    return *alone;
}

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window)
{
    static const bool installed = [] {
        QAccessible::installFactory(HelpWindowAccessibleFor);
        return true;
    }();
    (void)installed;
    setObjectName("frmHelp");
    setWindowTitle(QTr("Kestro Help"));
    // An open help window does not keep the program running once its last other window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    if (owner) setWindowIcon(owner->windowIcon());
    resize(Px(11400), Px(8400));

    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    auto makeButton = [&](const char* name, const QString& text, const QString& accessible) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setAccessibleName(accessible);
        button->setAutoDefault(false);
        buttons->addWidget(button);
        return button;
    };
    cmdContents_ = makeButton("cmdContents", QTr("&Contents"), QTr("Help contents"));
    cmdBack_ = makeButton("cmdBack", QTr("&Back"), QTr("Back to the previous page"));
    cmdForward_ = makeButton("cmdForward", QTr("&Forward"), QTr("Forward to the next page"));
    buttons->addStretch();
    layout->addLayout(buttons);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    auto* searchPane = new QWidget(splitter);
    auto* searchLayout = new QVBoxLayout(searchPane);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    auto* lblSearch = new QLabel(QTr("&Find topics with the words:"), searchPane);
    lblSearch->setObjectName("lblSearch");
    txtSearch_ = new QLineEdit(searchPane);
    txtSearch_->setObjectName("txtSearch");
    txtSearch_->setAccessibleName(QTr("Find topics with the words"));
    txtSearch_->setPlaceholderText(QTr("for example: Continue"));
    txtSearch_->setClearButtonEnabled(true);
    lblSearch->setBuddy(txtSearch_);
    lblFound_ = new QLabel(searchPane);
    lblFound_->setObjectName("lblFound");
    lblFound_->setWordWrap(true);
    lstTopics_ = new QListWidget(searchPane);
    lstTopics_->setObjectName("lstTopics");
    lstTopics_->setAccessibleName(QTr("Topics found"));
    lblFound_->setBuddy(lstTopics_);
    searchLayout->addWidget(lblSearch);
    searchLayout->addWidget(txtSearch_);
    searchLayout->addWidget(lblFound_);
    searchLayout->addWidget(lstTopics_, 1);

    txtTopic_ = new HelpBrowser(splitter);
    txtTopic_->setObjectName("txtTopic");
    txtTopic_->setAccessibleName(QTr("Help topic"));
    txtTopic_->setOpenExternalLinks(false);
    // A caret that the arrow keys move through the page, for reading it by keys.
    txtTopic_->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    QFont pageFont = txtTopic_->font();
    pageFont.setPointSizeF(10);
    txtTopic_->setFont(pageFont);
    splitter->addWidget(searchPane);
    splitter->addWidget(txtTopic_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({Px(3300), Px(8100)});
    layout->addWidget(splitter, 1);

    connect(cmdContents_, &QPushButton::clicked, this, &HelpWindow::ShowContents);
    connect(cmdBack_, &QPushButton::clicked, txtTopic_, &QTextBrowser::backward);
    connect(cmdForward_, &QPushButton::clicked, txtTopic_, &QTextBrowser::forward);
    connect(txtTopic_, &QTextBrowser::backwardAvailable, cmdBack_, &QPushButton::setEnabled);
    connect(txtTopic_, &QTextBrowser::forwardAvailable, cmdForward_, &QPushButton::setEnabled);
    connect(txtTopic_, &QTextBrowser::sourceChanged, this, [this] { PageChanged(); });
    connect(txtSearch_, &QLineEdit::textChanged, this, &HelpWindow::Search);
    // Enter opens the first row, which for a typed phrase is the topic with the most mentions.
    connect(txtSearch_, &QLineEdit::returnPressed, this, [this] {
        if (lstTopics_->count() > 0) OpenItem(lstTopics_->item(0));
    });
    connect(lstTopics_, &QListWidget::itemClicked, this, &HelpWindow::OpenItem);
    connect(lstTopics_, &QListWidget::itemActivated, this, &HelpWindow::OpenItem);
    // A plain QWidget does not close on Esc as a dialog does. Closing an owned help window only
    // hides it, so its page and search are still there next time.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    cmdBack_->setEnabled(false);
    cmdForward_->setEnabled(false);
    // The order matters: Search lists what LoadTopics has stored. The empty search is run by hand
    // because a box that starts out empty sends no textChanged.
    LoadTopics();
    Search(QString());
}

void HelpWindow::LoadTopics()
{
    for (const TopicPage& entry : kTopicPages) {
        Topic topic;
        topic.page = QString::fromLatin1(entry.page);
        QFile file(":" + ResourcePath("/help/" + HelpLanguageFolder() + topic.page));
        QTextDocument document;
        // A page that can't be opened leaves the document empty: the topic is then listed under
        // its file name and no typed phrase finds it.
        if (file.open(QIODevice::ReadOnly)) document.setHtml(QString::fromUtf8(file.readAll()));
        topic.title = document.metaInformation(QTextDocument::DocumentTitle);
        if (topic.title.isEmpty()) topic.title = topic.page;
        // Line breaks and runs of blanks become single blanks, as in PhraseOf, so "new game" is
        // also found where a line ends between the two words.
        topic.text = document.toPlainText().simplified();
        topics_.push_back(std::move(topic));
    }
}

bool HelpWindow::ShowTopic(int context)
{
    const auto* entry = std::find_if(std::begin(kTopicPages), std::end(kTopicPages),
                                     [context](const TopicPage& p) { return p.context == context; });
    // Context 0 needs its own test: rules.html carries 0 too, so find_if would return it as a
    // match.
    if (context == 0 || entry == std::end(kTopicPages)) {
        ShowContents();
        return false;
    }
    txtTopic_->setSource(PageUrl(QString::fromLatin1(entry->page)));
    txtTopic_->moveCursor(QTextCursor::Start);
    Present();
    ReadTopic();
    return true;
}

void HelpWindow::ShowContents()
{
    txtTopic_->setSource(PageUrl(kContentsPage));
    Present();
    txtSearch_->setFocus(Qt::OtherFocusReason);
    txtSearch_->selectAll();
}

void HelpWindow::Search(const QString& words)
{
    const QString phrase = PhraseOf(words);
    struct Hit {
        const Topic* topic;
        qsizetype count;
    };
    std::vector<Hit> hits;
    for (const Topic& topic : topics_) {
        // This matches parts of words as well: "play" also counts in "player" and "Players".
        const qsizetype count = phrase.isEmpty() ? 0 : topic.text.count(phrase, Qt::CaseInsensitive);
        if (phrase.isEmpty() || count > 0) hits.push_back({&topic, count});
    }
    // Counts of 2, 5, 0 and 2 give the second topic, then the first, then the fourth; the third
    // was left out above. With nothing typed all counts are 0, and the stable sort keeps the
    // order.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.count > b.count; });

    lstTopics_->clear();
    for (const Hit& hit : hits) {
        auto* item = new QListWidgetItem(hit.topic->title, lstTopics_);
        item->setData(Qt::UserRole, hit.topic->page);
        if (!phrase.isEmpty()) item->setToolTip(QTrN("%1 mentions", "%1 mentions", hit.count));
    }
    if (phrase.isEmpty())
        lblFound_->setText(QTr("All topics:"));
    else if (hits.empty())
        lblFound_->setText(QTr("No topic mentions \"%1\".", phrase.toStdString()));
    else
        lblFound_->setText(QTrN("%1 topic found:", "%1 topics found:", long(hits.size())));
}

void HelpWindow::OpenItem(QListWidgetItem* item)
{
    if (item) OpenTopic(item->data(Qt::UserRole).toString());
}

void HelpWindow::OpenTopic(const QString& page)
{
    searchPhrase_ = PhraseOf(txtSearch_->text());
    // setSource can run PageChanged before it returns, and the flag keeps that call from clearing
    // the marks, which Highlight replaces itself. The caret goes to the start first and stays
    // there if nothing is found.
    highlightPending_ = true;
    txtTopic_->setSource(PageUrl(page));
    highlightPending_ = false;
    txtTopic_->moveCursor(QTextCursor::Start);
    Highlight();
    Present();
    ReadTopic();
}

void HelpWindow::ReadTopic()
{
    // The page's text takes the focus, its caret where the reading starts (the
    // title, or the first word found): a screen reader reads from there.
    txtTopic_->setFocus(Qt::OtherFocusReason);
}

void HelpWindow::PageChanged()
{
    const QString title = txtTopic_->documentTitle();
    setWindowTitle(title.isEmpty() ? QTr("Kestro Help") : QTr("Kestro Help - %1", title.toStdString()));
    // A page reached by a link or a button shows no highlight.
    if (!highlightPending_) txtTopic_->setExtraSelections({});
}

void HelpWindow::Highlight()
{
    QTextDocument* document = txtTopic_->document();
    QList<QTextEdit::ExtraSelection> selections;
    QTextCursor first;
    if (!searchPhrase_.isEmpty()) {
        // Each search starts behind the previous find, which carries the loop through the page.
        // Without flags, find ignores case just as Search does.
        for (QTextCursor found = document->find(searchPhrase_); !found.isNull();
             found = document->find(searchPhrase_, found)) {
            QTextEdit::ExtraSelection selection;
            selection.cursor = found;
            selection.format.setBackground(QColor(255, 230, 0));
            selection.format.setForeground(Qt::black);
            selections.append(selection);
            if (first.isNull()) first = found;
        }
    }
    txtTopic_->setExtraSelections(selections);
    if (!first.isNull()) {
        // Dropping the selection leaves the caret just before the word. The mark has its own copy
        // of the cursor and keeps its range.
        first.setPosition(first.selectionStart());
        txtTopic_->setTextCursor(first);
        txtTopic_->ensureCursorVisible();
    }
}

void HelpWindow::Present()
{
    // A help window asked for from a modal dialog (the Players dialog) must not be
    // blocked by it: it is then modal itself, over the dialog, until closed.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != this) {
        const Qt::WindowModality wanted = modal ? Qt::ApplicationModal : Qt::NonModal;
        if (windowModality() != wanted) {
            // Qt applies a new modality only when a window is shown, so a visible one is hidden
            // first and show() below brings it back.
            if (isVisible()) hide();
            setWindowModality(wanted);
        }
    }
    // Only the first showing centres the window, so one that the player has moved stays put. In a
    // free area 1920 wide starting at 0, a window 760 wide goes to (1920 - 760) / 2 = 580.
    if (!placed_) {
        placed_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
        }
    }
    show();
    raise();
    activateWindow();
}

// The language folder is dropped: qrc:/help/de/rules.html gives "rules.html".
QString HelpWindow::currentTopic() const { return txtTopic_->source().fileName(); }

QStringList HelpWindow::foundTopics() const
{
    QStringList pages;
    for (int i = 0; i < lstTopics_->count(); ++i)
        pages << lstTopics_->item(i)->data(Qt::UserRole).toString();
    return pages;
}

QStringList HelpWindow::highlightedTexts() const
{
    QStringList texts;
    for (const QTextEdit::ExtraSelection& selection : txtTopic_->extraSelections())
        texts << selection.cursor.selectedText();
    return texts;
}

} // namespace kestro
