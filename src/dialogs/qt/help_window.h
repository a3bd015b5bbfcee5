#pragma once
// frmHelp: Kestro's help, a player's guide compiled into the program. A page
// browser with a contents page and a search box that lists every topic holding
// the words typed. Each main window has one help window, made on first use and
// reused by the Help menu and by the dialogs' Help buttons.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTextBrowser;

namespace kestro {

// The help contexts the program opens.
inline constexpr int kHelpMainScreen = 1;         // Help, Help with Main Screen
inline constexpr int kHelpPlayers = 2;            // the Players dialog's Help
inline constexpr int kHelpColorsAndMessages = 3;  // the Colors and Messages dialogs' Help
inline constexpr int kHelpModemConnect = 6;       // the Modem-to-Modem Connect dialog's Help

// Opens the help window of `from`'s main window at the topic of a context and
// brings it to the front. An unknown context opens the contents instead and
// answers false. `from` is the window asking (the main window, a dialog or one
// of its controls); null uses a help window of its own.
bool ShowHelpTopic(QWidget* from, int context);
// Opens the help window of `from`'s main window at its contents, ready to search
// ("Search for Help on...").
void ShowHelpIndex(QWidget* from);

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // The help window of the main window that `from` belongs to, made on first use.
    static HelpWindow& Of(QWidget* from);

    // A help window owned by `owner` (shown as a window of its own).
    explicit HelpWindow(QWidget* owner = nullptr);

    // Shows the topic of a context, or the contents (false) for an unknown one.
    // A topic shown has the focus in its text, at its start.
    bool ShowTopic(int context);
    // Shows the contents page with the focus in the search box.
    void ShowContents();

    // Lists the topics that mention the words typed (in that order, in any case),
    // most mentions first; with nothing typed, every topic in the contents' order.
    // The search box runs it as you type.
    void Search(const QString& words);
    // Opens a topic by its page ("rules.html"), the words of the search highlighted
    // and the focus in its text, at the first of them or at its start.
    void OpenTopic(const QString& page);

    // The page shown ("main_screen.html"), the pages listed by the search, and the
    // texts highlighted on the page.
    QString currentTopic() const;
    QStringList foundTopics() const;
    QStringList highlightedTexts() const;

    QLineEdit* searchBox() const { return txtSearch_; }
    QListWidget* topicList() const { return lstTopics_; }
    QTextBrowser* browser() const { return txtTopic_; }

private:
    struct Topic {
        QString page;
        QString title;
        QString text;  // the page as plain text, for the search
    };

    void LoadTopics();
    void Present();
    void ReadTopic();
    void Highlight();
    void PageChanged();
    void OpenItem(QListWidgetItem* item);

    std::vector<Topic> topics_;
    QString searchPhrase_;  // what the highlight looks for
    bool highlightPending_ = false;
    bool placed_ = false;
    QPushButton* cmdContents_ = nullptr;
    QPushButton* cmdBack_ = nullptr;
    QPushButton* cmdForward_ = nullptr;
    QLineEdit* txtSearch_ = nullptr;
    QLabel* lblFound_ = nullptr;
    QListWidget* lstTopics_ = nullptr;
    QTextBrowser* txtTopic_ = nullptr;
};

} // namespace kestro
