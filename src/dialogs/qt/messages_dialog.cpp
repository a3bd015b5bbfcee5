/*
 * Lets the player edit two lists of messages and the winner message, while a form object holds the
 * state and makes the decisions. The constructor builds the controls, loads the form and copies
 * its state into them. From then on nearly every action goes through Forward, which runs one form
 * routine and then has Show copy the whole state back. Show sets showing_ while it works, so that
 * the signals its own changes cause are not taken for the player's. Cancelling goes through reject
 * instead, which tells the form before the dialog closes.
 */
#include "messages_dialog.h"

#include "game/qt/twips.h"
#include "game/qt/player_language.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace kestro {

namespace {

// Sizes are in twips and leave a margin of 120: a frame at 120 that is 7200 wide ends at 7320 of
// 7440. Downwards, the first list ends at 120 + 2325 = 2445 and the next starts at 2565. A change
// of one size means moving what lies below it.
constexpr int kDialogWidth = 7440;
constexpr int kDialogHeight = 6435;
constexpr int kFrameWidth = 7200;
constexpr int kListFrameHeight = 2325;

QFont BoldFont(const QWidget* widget)
{
    QFont font = widget->font();
    font.setBold(true);
    return font;
}

} // namespace

MessagesDialog::MessagesDialog(KestroGame& game, QWidget* parent) : QDialog(parent), form_(game)
{
    setObjectName("frmMessages");
    setWindowTitle(QTr("Messages"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(Px(kDialogWidth), Px(kDialogHeight));
    if (parent) setWindowIcon(parent->windowIcon());

    BuildListFrame(MessageListId::Continue, 120);
    BuildListFrame(MessageListId::Kestro, 2565);

    auto* winnerFrame = new QGroupBox(QTr("Winner Message"), this);
    winnerFrame->setObjectName("fraWinnerMessage");
    winnerFrame->setGeometry(TwipsRect(120, 5010, kFrameWidth, 810));
    txtWinnerMessage_ = new QLineEdit(winnerFrame);
    txtWinnerMessage_->setObjectName("txtWinnerMessage");
    txtWinnerMessage_->setAccessibleName(QTr("Winner message"));
    txtWinnerMessage_->setFont(BoldFont(txtWinnerMessage_));
    txtWinnerMessage_->setGeometry(TwipsRect(120, 330, 6960, 330));
    // textChanged also fires when Show sets the text, hence the test of showing_.
    connect(txtWinnerMessage_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (showing_) return;
        Forward([&] { form_.ChangeWinnerText(text.toStdString()); });
    });

    auto makeButton = [this](const char* name, const QString& text, const QString& accessible, int index) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setAccessibleName(accessible);
        button->setAutoDefault(false);
        // A step of 1215 is the width of 1125 and a gap of 90. The sixth button starts at 120 +
        // 6075 = 6195 and ends at 7320, level with the frames.
        button->setGeometry(TwipsRect(120 + 1215 * index, 5970, 1125, 345));
        return button;
    };
    cmdOK_ = makeButton("cmdOK", QTr("OK"), QTr("OK"), 0);
    cmdApply_ = makeButton("cmdApply", QTr("&Apply"), QTr("Apply"), 1);
    cmdDefaults_ = makeButton("cmdDefaults", QTr("De&faults"), QTr("Defaults"), 2);
    cmdEditColors_ = makeButton("cmdEditColors", QTr("&Edit Colors..."), QTr("Edit colors"), 3);
    cmdHelp_ = makeButton("cmdHelp", QTr("&Help"), QTr("Help"), 4);
    cmdCancel_ = makeButton("cmdCancel", QTr("Cancel"), QTr("Cancel"), 5);
    // OK alone is a default button, so Enter does not move to another button of the dialog when
    // that one gets the focus.
    cmdOK_->setAutoDefault(true);
    cmdOK_->setDefault(true);
    // The dialog closes only if the form says it is closed after ClickOk; otherwise it stays open
    // and shows the form's state.
    connect(cmdOK_, &QPushButton::clicked, this, [this] {
        Forward([&] { form_.ClickOk(); });
        if (form_.closed()) accept();
    });
    connect(cmdApply_, &QPushButton::clicked, this, [this] { Forward([&] { form_.ClickApply(); }); });
    connect(cmdDefaults_, &QPushButton::clicked, this, [this] { Forward([&] { form_.ClickDefaults(); }); });
    connect(cmdEditColors_, &QPushButton::clicked, this, [this] { Forward([&] { form_.ClickEditColors(); }); });
    connect(cmdHelp_, &QPushButton::clicked, this, [this] { Forward([&] { form_.ClickHelp(); }); });
    connect(cmdCancel_, &QPushButton::clicked, this, &MessagesDialog::reject);

    CentreOnScreen(*this);
    // Loading comes after the controls are built, because Show writes to all of them.
    form_.Load();
    Show();
}

void MessagesDialog::BuildListFrame(MessageListId id, int top)
{
    const bool isContinue = id == MessageListId::Continue;
    const QString word = isContinue ? "Continue" : "Kestro";  // in the controls' object names
    ListControls& c = Controls(id);

    auto* frame = new QGroupBox(isContinue ? QTr("Continue Message(s)") : QTr("Kestro Message(s)"), this);
    frame->setObjectName("fra" + word + "Messages");
    frame->setGeometry(TwipsRect(120, top, kFrameWidth, kListFrameHeight));

    c.list = new QListWidget(frame);
    c.list->setObjectName("lst" + word + "Message");
    c.list->setAccessibleName(isContinue ? QTr("Continue messages") : QTr("Kestro messages"));
    c.list->setFont(BoldFont(c.list));
    c.list->setSelectionMode(QAbstractItemView::SingleSelection);
    c.list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    c.list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    c.list->setGeometry(TwipsRect(120, 300, 5640, 1065));
    // The rows are made once, blank. ShowList only changes their text and relies on there being
    // kMessageLines of them.
    for (int i = 0; i < kMessageLines; ++i) c.list->addItem(QString());
    connect(c.list, &QListWidget::currentRowChanged, this, [this, id](int row) {
        if (showing_ || row < 0) return;
        Forward([&] { form_.SelectLine(id, row); });
    });
    // Clicking the row that is already current sends no currentRowChanged, so the click is
    // forwarded too. A click on another row can therefore call SelectLine twice with the same row.
    connect(c.list, &QListWidget::itemClicked, this, [this, id](QListWidgetItem* item) {
        if (showing_) return;
        const int row = Controls(id).list->row(item);
        Forward([&] { form_.SelectLine(id, row); });
    });

    auto makeButton = [&](const QString& name, const QString& text, const QString& accessible, int buttonTop) {
        auto* button = new QPushButton(text, frame);
        button->setObjectName(name + word);
        button->setAccessibleName(accessible);
        button->setAutoDefault(false);
        // The tops 300, 675 and 1050 leave gaps of 60, and the last button ends at 1365, level
        // with the list.
        button->setGeometry(TwipsRect(5880, buttonTop, 1200, 315));
        return button;
    };
    c.add = makeButton("cmdAdd", QTr("A&dd"), isContinue ? QTr("Add continue message") : QTr("Add kestro message"), 300);
    c.edit = makeButton("cmdEdit", QTr("Ed&it"), isContinue ? QTr("Edit continue message") : QTr("Edit kestro message"),
                        675);
    c.remove = makeButton("cmdDelete", QTr("De&lete"),
                          isContinue ? QTr("Delete continue message") : QTr("Delete kestro message"), 1050);
    connect(c.add, &QPushButton::clicked, this, [this, id] { Forward([&] { form_.ClickAdd(id); }); });
    connect(c.edit, &QPushButton::clicked, this, [this, id] { Forward([&] { form_.ClickEdit(id); }); });
    connect(c.remove, &QPushButton::clicked, this, [this, id] { Forward([&] { form_.ClickDelete(id); }); });

    auto* panel = new QFrame(frame);
    panel->setObjectName("pnl" + word + "Options");
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setGeometry(TwipsRect(120, 1485, 6960, 720));

    c.useAll = new QCheckBox(isContinue ? QTr("&Use All Continue Messages") : QTr("&Use All Kestro Messages"), panel);
    c.useAll->setObjectName("chkUseAll" + word);
    c.useAll->setAccessibleName(isContinue ? QTr("Use all continue messages") : QTr("Use all kestro messages"));
    c.useAll->setGeometry(TwipsRect(150, 225, 3300, 285));
    // clicked comes from the player only, not from setChecked, so this handler and those of the
    // radio buttons need no test of showing_.
    connect(c.useAll, &QCheckBox::clicked, this,
            [this, id](bool checked) { Forward([&] { form_.ClickUseAll(id, checked); }); });

    // The two radio buttons exclude each other because they share this panel; the other list's
    // pair has its own panel and is not affected.
    c.randomOrder = new QRadioButton(QTr("&Random Order"), panel);
    c.randomOrder->setObjectName("optRandom" + word);
    c.randomOrder->setAccessibleName(isContinue ? QTr("Continue messages in random order")
                                                : QTr("Kestro messages in random order"));
    c.randomOrder->setGeometry(TwipsRect(3900, 75, 2700, 285));
    c.inOrder = new QRadioButton(QTr("I&n Order Above"), panel);
    c.inOrder->setObjectName("optInOrder" + word);
    c.inOrder->setAccessibleName(isContinue ? QTr("Continue messages in the order above")
                                            : QTr("Kestro messages in the order above"));
    c.inOrder->setGeometry(TwipsRect(3900, 375, 2700, 285));
    connect(c.randomOrder, &QRadioButton::clicked, this,
            [this, id] { Forward([&] { form_.ClickRandomOrder(id); }); });
    connect(c.inOrder, &QRadioButton::clicked, this, [this, id] { Forward([&] { form_.ClickInOrder(id); }); });
}

// Show runs even if the routine changed nothing, which puts a control that has already changed
// itself, such as a check box, back to the form's value.
template <class Routine> void MessagesDialog::Forward(Routine routine)
{
    routine();
    Show();
}

// Esc and the close button end up here as well as Cancel, so the form hears of each of them.
// Accepting does not pass through here.
void MessagesDialog::reject()
{
    form_.ClickCancel();
    QDialog::reject();
}

void MessagesDialog::ShowList(MessageListId id)
{
    const MessagesFrame& frame = form_.frame(id);
    ListControls& c = Controls(id);
    for (int i = 0; i < kMessageLines; ++i) {
        const QString line = QString::fromStdString(frame.lines[i]);
        if (c.list->item(i)->text() != line) c.list->item(i)->setText(line);
    }
    if (frame.selected >= 0)
        c.list->setCurrentRow(frame.selected);
    else
        c.list->setCurrentRow(-1);
    c.add->setEnabled(frame.addEnabled);
    c.edit->setEnabled(frame.editEnabled);
    c.remove->setEnabled(frame.deleteEnabled);
    // The choice of order is shown by checking one radio button, which unchecks the other;
    // unchecking the current one directly would have no effect.
    c.useAll->setChecked(frame.useAll);
    (frame.randomOrder ? c.randomOrder : c.inOrder)->setChecked(true);
    c.randomOrder->setEnabled(frame.optionsEnabled());
    c.inOrder->setEnabled(frame.optionsEnabled());
}

void MessagesDialog::Show()
{
    // Setting rows and text sends signals at once, and a handler acting on them would change the
    // form halfway through the copying. The flag must be cleared on every way out, or the list and
    // text handlers would stay silent.
    if (showing_) return;
    showing_ = true;
    ShowList(MessageListId::Continue);
    ShowList(MessageListId::Kestro);
    const QString winner = QString::fromStdString(form_.winnerText());
    // Setting the text moves the caret to the end, so equal text is left alone; otherwise typing
    // in the middle of the message would throw the caret to its end at each key.
    if (txtWinnerMessage_->text() != winner) txtWinnerMessage_->setText(winner);
    cmdApply_->setEnabled(form_.applyEnabled());
    showing_ = false;
}

} // namespace kestro
