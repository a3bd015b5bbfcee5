/*
 * Puts a ConnectForm on screen as a modal dialog. Input from the widgets and ticks from the timers
 * go to form_ first; After then repaints the widgets from it, brings the Qt timers in line,
 * updates network discovery and closes the dialog once the form has closed. While Paint writes to
 * the widgets, painting_ keeps their change signals from going back to the form as choices. For a
 * call awaited on the internet port the status line tells where to dial, a text kept in
 * waitingText_ until the wait ends or the router reports a change.
 */
#include "connect_dialog.h"

#include "dialogs/qt/named_list_accessible.h"
#include "game/qt/application_icon.h"
#include "game/qt/twips.h"
#include "modem/hayes/dial_string.h"
#include "line_io_loader.h"
#include "modem/modem_port_switch.h"
#include "modem_ports.h"
#include "modem/router_status_text.h"
#include "modem_setup_dialog.h"
#include "modem/network_games.h"
#include "network_games_offer.h"
#include "game/kestro_game.h"
#include "game/qt/player_language.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace kestro {

namespace {

// Positions and sizes here are in twips, converted by TwipsRect and Px.
constexpr int kLabelLeft = 630;
constexpr int kControlLeft = 2100;
constexpr int kControlWidth = 1515;

QLabel* MakeLabel(QWidget* parent, const char* text, int y, QWidget* buddy)
{
    auto* label = new QLabel(QTr(text), parent);
    // Set 45 lower than its control's top, and ending 60 short of the control: 2100 - 630 - 60
    // leaves a width of 1410. The buddy gets the focus when the label's access key is pressed.
    label->setGeometry(TwipsRect(kLabelLeft, y + 45, kControlLeft - kLabelLeft - 60, 225));
    label->setBuddy(buddy);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, int x)
{
    auto* button = new QPushButton(QTr(text), parent);
    button->setObjectName(name);
    // The callers place the four buttons 1080 apart (210, 1290, 2370, 3450), which leaves 105
    // between buttons 975 wide.
    button->setGeometry(TwipsRect(x, 3900, 975, 315));
    return button;
}

void SetTextQuietly(QLineEdit* box, const std::string& text)
{
    const QString wanted = QString::fromStdString(text);
    // setText moves the cursor to the end and clears the undo history. Typing in the middle of a
    // name leads to Paint at each key, so a text that already matches must be left alone.
    if (box->text() != wanted) box->setText(wanted);
}

} // namespace

ConnectDialog::ConnectDialog(KestroGame& game, QWidget* parent) : QDialog(parent), game_(game), form_(game)
{
    setObjectName("frmConnect");
    setWindowTitle(QTr("Modem-to-Modem Connect"));
    // A title bar without a close button; Escape still comes in through reject.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(Px(4650), Px(4335));
    setWindowIcon(parent ? parent->windowIcon() : ApplicationIcon());

    txtName_ = new QLineEdit(this);
    txtName_->setObjectName("txtName");
    txtName_->setGeometry(TwipsRect(kControlLeft, 270, kControlWidth, 285));
    MakeLabel(this, N_("&Name:"), 270, txtName_);
    cboComputerPlayers_ = AddList("cboComputerPlayers", N_("Co&mputer Players:"), 630, ConnectComputerPlayerList());
    cboPlayerOrder_ = AddList("cboPlayerOrder", N_("Pla&yer Order:"), 1020, ConnectPlayerOrderList());
    cboMode_ = AddList("cboMode", N_("C&onnect Mode:"), 1410, ConnectModeList());
    txtPhone_ = new QLineEdit(this);
    txtPhone_->setObjectName("txtPhone");
    txtPhone_->setGeometry(TwipsRect(kControlLeft, 1800, kControlWidth, 285));
    MakeLabel(this, N_("&Phone Number:"), 1800, txtPhone_);
    chkCW_ = new QCheckBox(QTr("C&W"), this);
    chkCW_->setObjectName("chkCW");
    chkCW_->setAccessibleName(QTr("Call waiting"));  // read as words, not as the letters of its caption
    chkCW_->setGeometry(TwipsRect(3780, 1830, 800, 255));
    cboCOM_ = AddList("cboCOM", N_("COM Po&rt:"), 2160, ConnectPortList());
    cboBaud_ = AddList("cboBaud", N_("&Baud Rate:"), 2550, ConnectBaudList());
    cboDial_ = AddList("cboDial", N_("&Dial:"), 2940, ConnectDialList());

    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName("lblStatus");
    lblStatus_->setAlignment(Qt::AlignCenter);
    // Two lines: where callers on the internet and on this network dial.
    lblStatus_->setWordWrap(true);
    lblStatus_->setGeometry(TwipsRect(30, 3300, 4545, 570));
    lblStatus_->hide();

    cmdConnect_ = MakeButton(this, "cmdConnect", N_("&Connect"), 210);
    cmdConnect_->setDefault(true);
    cmdModemSetup_ = MakeButton(this, "cmdModemSetup", N_("&Setup..."), 1290);
    cmdHelp_ = MakeButton(this, "cmdHelp", N_("&Help"), 2370);
    cmdCancel_ = MakeButton(this, "cmdCancel", N_("Cancel"), 3450);

    // timers_[i] stands for the form's ConnectTimer i; MirrorTimers starts and stops it under the
    // same index.
    for (int i = 0; i < kConnectTimerCount; ++i) {
        timers_[i] = new QTimer(this);
        timers_[i]->setTimerType(Qt::PreciseTimer);  // the poll's 700 ms, as in play
        connect(timers_[i], &QTimer::timeout, this, [this, i] { FireTimer(ConnectTimer(i)); });
    }

    // textEdited tells of the user's typing and not of setText, so the two text boxes need no
    // painting_ check.
    connect(txtName_, &QLineEdit::textEdited, this, [this](const QString& text) {
        form_.SetName(text.toStdString());
        After();
    });
    connect(txtPhone_, &QLineEdit::textEdited, this, [this](const QString& text) {
        form_.SetPhone(text.toStdString());
        After();
    });
    networkGames_ = new NetworkGamesOffer(*txtPhone_, kMaxPhoneChars);
    connect(networkGames_, &NetworkGamesOffer::chosen, this, [this](const QString& dial) {
        form_.SetPhone(dial.toStdString());
        After();
    });
    // The box shows each entry as the list goes over it; a list closed without a
    // choice leaves the number that was there.
    connect(networkGames_, &NetworkGamesOffer::popupClosed, this,
            [this] { QTimer::singleShot(0, this, [this] { Paint(); }); });
    // toggled also fires when Paint calls setChecked. Without the check the repaint would come
    // back as a click and start After inside itself.
    connect(chkCW_, &QCheckBox::toggled, this, [this](bool on) {
        if (painting_) return;
        form_.SetCallWaiting(on);
        After();
    });
    auto forward = [this](QComboBox* list, void (ConnectForm::*select)(int)) {
        connect(list, &QComboBox::currentIndexChanged, this, [this, select](int index) {
            if (painting_) return;
            (form_.*select)(index);
            After();
        });
    };
    // Connected after AddList has filled the lists: a combo box selects its first entry as it is
    // added, and the form would take that for a choice.
    forward(cboComputerPlayers_, &ConnectForm::SelectComputerPlayers);
    forward(cboPlayerOrder_, &ConnectForm::SelectPlayerOrder);
    forward(cboMode_, &ConnectForm::SelectMode);
    forward(cboCOM_, &ConnectForm::SelectPort);
    forward(cboBaud_, &ConnectForm::SelectBaud);
    forward(cboDial_, &ConnectForm::SelectDial);
    connect(cmdConnect_, &QPushButton::clicked, this, [this] {
        form_.ClickConnect();
        After();
    });
    connect(cmdModemSetup_, &QPushButton::clicked, this, [this, &game] {
        // The form counts ports from 0 and the setup dialog gets a number counted from 1: index 2
        // is passed as 3.
        ModemSetupDialog setup(game, this, form_.portIndex() + 1);
        setup.exec();
    });
    connect(cmdHelp_, &QPushButton::clicked, this, [this] { form_.ClickHelp(); });
    connect(cmdCancel_, &QPushButton::clicked, this, [this] {
        form_.ClickCancel();
        After();
    });

    CentreOnScreen(*this);
    // Loaded last, because After uses the widgets, timers and networkGames_ made above.
    form_.Load();
    After();
}

ConnectDialog::~ConnectDialog()
{
    // The callback holds `this`, so it is taken back before the dialog goes. A mapping shown here
    // must outlive the dialog or be replaced through ShowRouterPortMapping first.
    if (router_) router_->SetOnChange(nullptr);
}

// Null is allowed and brings back the waiting text without a router. The former mapping loses its
// callback before the new one is set, so it can no longer trigger a repaint.
void ConnectDialog::ShowRouterPortMapping(RouterPortMapping* mapping)
{
    if (router_) router_->SetOnChange(nullptr);
    router_ = mapping;
    if (router_) {
        // The router's word may come in the middle of one of the form's own
        // steps (the modem stops listening): the line is painted after it.
        router_->SetOnChange([this] {
            // The kept text is dropped at once, or the later Paint would show the old router state
            // again. With `this` as its context, the delayed call is cancelled if the dialog is
            // destroyed meanwhile.
            waitingText_.clear();
            QTimer::singleShot(0, this, [this] { Paint(); });
        });
    }
    waitingText_.clear();
    Paint();
}

QComboBox* ConnectDialog::AddList(const char* name, const char* label, int y, const std::vector<std::string>& entries)
{
    auto* list = new QComboBox(this);
    list->setObjectName(name);
    list->setEditable(false);
    // Read by its caption ("Computer Players"), without the access key's mark and the colon.
    NameListForReaders(list, QTr(label).remove('&').remove(':'));
    // A row's position is the index exchanged with the form in both directions, so entries are
    // translated but must not be sorted or skipped.
    for (const std::string& entry : entries) list->addItem(QTr(entry.c_str()));
    list->setGeometry(TwipsRect(kControlLeft, y, kControlWidth, 315));
    // The closed box is narrower than its longer entries ("Receiver goes first"):
    // the open list is as wide as the longest, and the box names its entry in full
    // as its tooltip.
    QAbstractItemView* view = list->view();
    int longest = 0;
    for (int i = 0; i < list->count(); ++i)
        longest = std::max(longest, view->fontMetrics().horizontalAdvance(list->itemText(i)));
    // With a longest entry of 150 pixels and a scroll bar of 16, the open list is at least 150 +
    // 16 + 24 = 190 wide.
    view->setMinimumWidth(longest + view->verticalScrollBar()->sizeHint().width() + 24);
    connect(list, &QComboBox::currentTextChanged, list, [list](const QString& text) { list->setToolTip(text); });
    // The entries were added before the connection above, so the one already selected needs its
    // tooltip set here.
    list->setToolTip(list->currentText());
    MakeLabel(this, label, y, list);
    return list;
}

void ConnectDialog::FireTimer(ConnectTimer id)
{
    form_.FireTimer(id);
    After();
}

// QDialog::reject is not called: the form handles the cancel, and After closes the dialog only if
// the form has closed.
void ConnectDialog::reject()
{
    if (!form_.closed()) form_.ClickCancel();
    After();
}

// A handler that changes the form ends with this call, or timers and discovery would lag behind
// it. Closing comes last, when a closed form's timers are stopped and its search and announcement
// ended. The isVisible check prevents a second done once the dialog is hidden.
void ConnectDialog::After()
{
    Paint();
    MirrorTimers();
    UpdateNetworkDiscovery();
    if (form_.closed() && isVisible()) QDialog::done(form_.ConnectCompleted() ? Accepted : Rejected);
}

void ConnectDialog::Paint()
{
    painting_ = true;
    SetTextQuietly(txtName_, form_.name());
    SetTextQuietly(txtPhone_, form_.phone());
    cboComputerPlayers_->setCurrentIndex(form_.computerPlayers());
    cboPlayerOrder_->setCurrentIndex(int(form_.playerOrder()));
    cboMode_->setCurrentIndex(int(form_.mode()));
    cboCOM_->setCurrentIndex(form_.portIndex());
    cboBaud_->setCurrentIndex(form_.baudIndex());
    cboDial_->setCurrentIndex(form_.dialIndex());
    chkCW_->setChecked(form_.callWaiting());
    const ConnectControls& c = form_.controls();
    txtName_->setEnabled(c.name);
    cboComputerPlayers_->setEnabled(c.computerPlayers);
    cboPlayerOrder_->setEnabled(c.playerOrder);
    cboMode_->setEnabled(c.mode);
    txtPhone_->setEnabled(c.phone);
    chkCW_->setEnabled(c.callWaiting);
    cboCOM_->setEnabled(c.port);
    cboBaud_->setEnabled(c.baud);
    cboDial_->setEnabled(c.dial);
    cmdConnect_->setEnabled(c.connect);
    cmdConnect_->setText(QString::fromStdString(form_.connectCaption()));
    cmdModemSetup_->setEnabled(c.setup);
    cmdHelp_->setEnabled(c.help);
    cmdCancel_->setEnabled(c.cancel);
    // Called even while the line is hidden, since StatusText also drops the kept waiting text when
    // the wait is over.
    const QString status = QString::fromStdString(StatusText());
    lblStatus_->setText(status);
    lblStatus_->setVisible(form_.statusVisible());
    // A new status is told to assistive technology as the line's new name.
    const QString spoken = form_.statusVisible() ? status : QString();
    // Set on a change only, so that a repaint does not announce the same text again. A hidden line
    // has an empty name, so the same status is announced anew when it next appears.
    if (lblStatus_->accessibleName() != spoken) lblStatus_->setAccessibleName(spoken);
    // Taken after the controls are enabled, because a disabled box cannot receive the focus.
    const ConnectFocus focus = form_.TakeFocusRequest();
    if (focus == ConnectFocus::Name) txtName_->setFocus();
    if (focus == ConnectFocus::Phone) txtPhone_->setFocus();
    painting_ = false;
}

// As the status line's text tells it (StatusText).
bool ConnectDialog::WaitingOnInternet() const
{
    // The wait is recognised by its translated text, which must match what the form sets. If one
    // of the two is reworded alone, the addresses and the announcement no longer appear.
    return form_.mode() == ConnectMode::Answer && form_.statusVisible() &&
           form_.status() == Tr("Waiting for call...") && form_.portIndex() + 1 == kInternetPortNumber;
}

void ConnectDialog::UpdateNetworkDiscovery()
{
    const bool open = !form_.closed();
    // Searching belongs to Call mode and announcing to Answer mode, so the two do not run
    // together.
    networkGames_->SetSearching(open && form_.mode() == ConnectMode::Call &&
                                form_.portIndex() + 1 == kInternetPortNumber);
    if (!(open && WaitingOnInternet())) {
        announcement_.reset();
    } else if (!announcement_) {
        // Name and port are read once, when the announcement is made, and stay for that wait. If
        // none could be made, the next After tries again.
        if (LineIo* lineIo = LoadedLineIo())
            announcement_ = lineIo->AnnounceGame(PublishedGameName(form_.name()), ReadAnswerPort(game_.settings()));
    }
}

std::string ConnectDialog::StatusText()
{
    if (!WaitingOnInternet()) {
        // Cleared outside a wait, so the next one asks for the addresses and port afresh.
        waitingText_.clear();
        return form_.status();
    }
    // Built once and kept, because Paint runs after each timer tick and would otherwise gather the
    // addresses every time.
    if (waitingText_.empty()) {
        LineIo* lineIo = LoadedLineIo();
        const std::vector<std::string> addresses =
            lineIo ? lineIo->ReachableAddresses() : std::vector<std::string>();
        const uint16_t port = ReadAnswerPort(game_.settings());
        const auto router = router_ ? router_->status() : std::nullopt;
        waitingText_ = router ? WaitingBehindRouterText(addresses, port, *router) : WaitingForCallText(addresses, port);
    }
    return waitingText_;
}

void ConnectDialog::MirrorTimers()
{
    for (int i = 0; i < kConnectTimerCount; ++i) {
        const EngineTimer& timer = form_.timer(ConnectTimer(i));
        // A closed form runs no timers, even those it still has enabled.
        const bool run = timer.enabled() && !form_.closed();
        if (!run) {
            timers_[i]->stop();
        } else if (!timers_[i]->isActive() || generations_[i] != timer.generation()) {
            // start begins the interval anew, so a running timer is left alone while its
            // generation is unchanged. Otherwise a 700 ms timer would never fire if something else
            // led here every 500 ms. A new interval alone is not noticed; the generation must
            // change with it.
            timers_[i]->start(timer.interval());
        }
        generations_[i] = timer.generation();
    }
}

} // namespace kestro
