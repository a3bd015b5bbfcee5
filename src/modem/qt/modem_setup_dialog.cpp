/*
 * Lays out the modem setup window and keeps its boxes in step with a form that holds the values.
 * Typing is passed to the form as it happens, while a choice from either list is passed on and
 * followed by Show, which repaints the boxes from the form. Show sets a flag while it works, so
 * that it does not enter itself and the list handlers ignore what happens meanwhile. Each way of
 * closing ends in done, which closes the form first.
 */
#include "modem_setup_dialog.h"

#include "game/qt/application_icon.h"
#include "game/qt/twips.h"
#include "line_io_loader.h"
#include "game/qt/player_language.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace kestro {

namespace {

constexpr int kDialogWidth = 4350;
// The three boxes and OK fill the first 3150 twips; below a rule, the device
// that stands for the port.
constexpr int kRuleTop = 3090;
constexpr int kDeviceLabelTop = 3210;
constexpr int kDeviceListTop = 3450;
// In twips, like the other measures: 3450 for the top of the device list, 315 for its height and
// 300 below it make 4065.
constexpr int kDialogHeight = kDeviceListTop + 315 + 300;

// Without line I/O the list is empty, so the dialog still opens and the modem strings can be
// edited.
std::vector<SerialDeviceInfo> SystemSerialDevices()
{
    LineIo* lineIo = LoadedLineIo();
    return lineIo ? lineIo->SerialDevices() : std::vector<SerialDeviceInfo>();
}

// The buddy gets the focus when the player presses the label's Alt letter, since a label cannot
// take it.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& place, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setBuddy(buddy);
    return label;
}

} // namespace

ModemSetupDialog::ModemSetupDialog(KestroGame& game, QWidget* parent, int port)
    : QDialog(parent), form_(game, port)
{
    setObjectName("frmModemSetup");
    setWindowTitle(QTr("Modem Setup"));
    setAccessibleName(QTr("Modem Setup"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(Px(kDialogWidth), Px(kDialogHeight));
    setWindowIcon(parent ? parent->windowIcon() : ApplicationIcon());

    txtInitString_ = new QLineEdit(this);
    txtInitString_->setObjectName("txtInitString");
    txtInitString_->setAccessibleName(QTr("Initialization string"));
    txtInitString_->setGeometry(TwipsRect(480, 480, 3345, 285));
    MakeLabel(this, "lblInitString", QTr("&Initialization String:"), TwipsRect(510, 240, 1755, 225), txtInitString_);

    cboModems_ = new QComboBox(this);
    cboModems_->setObjectName("cboModems");
    cboModems_->setAccessibleName(QTr("Modems"));
    cboModems_->setEditable(false);
    cboModems_->setMaxVisibleItems(16);
    cboModems_->setGeometry(TwipsRect(480, 1200, 3345, 315));
    MakeLabel(this, "lblModems", QTr("&Modems:"), TwipsRect(510, 960, 1245, 225), cboModems_);

    txtClearString_ = new QLineEdit(this);
    txtClearString_->setObjectName("txtClearString");
    txtClearString_->setAccessibleName(QTr("Clear modem string"));
    txtClearString_->setGeometry(TwipsRect(480, 1980, 3345, 285));
    MakeLabel(this, "lblClearString", QTr("&Clear Modem String"), TwipsRect(510, 1740, 1755, 225), txtClearString_);

    cmdOK_ = new QPushButton(QTr("OK"), this);
    cmdOK_->setObjectName("cmdOK");
    cmdOK_->setAccessibleName(QTr("OK"));
    cmdOK_->setGeometry(TwipsRect(1560, 2610, 1095, 315));
    cmdOK_->setAutoDefault(true);
    cmdOK_->setDefault(true);

    auto* rule = new QFrame(this);
    rule->setObjectName("linDevice");
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    // Leaves 240 twips on both sides: 4350 - 480 = 3870 wide, running from 240 to 4110.
    rule->setGeometry(TwipsRect(240, kRuleTop, kDialogWidth - 480, 30));

    cboDevice_ = new QComboBox(this);
    cboDevice_->setObjectName("cboDevice");
    cboDevice_->setEditable(false);
    cboDevice_->setGeometry(TwipsRect(480, kDeviceListTop, 3345, 315));
    // The port number is written into the label and the accessible name once, here; Show does not
    // update them.
    lblDevice_ = MakeLabel(this, "lblDevice", QTr("&Device for COM Port %1:", form_.port()),
                           TwipsRect(510, kDeviceLabelTop, 3315, 225), cboDevice_);
    cboDevice_->setAccessibleName(QTr("Device for COM Port %1", form_.port()));

    // No Show is needed after typing, as the box already holds the new text. textEdited stays
    // silent for setText, so Show cannot feed its own text back.
    connect(txtInitString_, &QLineEdit::textEdited, this,
            [this](const QString& text) { form_.SetInitString(text.toStdString()); });
    connect(txtClearString_, &QLineEdit::textEdited, this,
            [this](const QString& text) { form_.SetClearString(text.toStdString()); });
    // activated reports a choice by the player, even of the entry already selected, and not a
    // setCurrentIndex from code.
    connect(cboModems_, &QComboBox::activated, this, [this](int index) {
        if (showing_) return;
        form_.SelectModem(index);
        Show();
    });
    connect(cboDevice_, &QComboBox::activated, this, [this](int index) {
        if (showing_) return;
        form_.SelectDevice(index);
        Show();
    });
    connect(cmdOK_, &QPushButton::clicked, this, [this] {
        // Runs before accept(), which leads to done and so to the form's Close.
        form_.ClickOk();
        accept();
    });

    CentreOnScreen(*this);
    // The form gets its devices and then loads; Show comes last because it paints what these two
    // calls leave behind.
    form_.SetAvailableDevices(SystemSerialDevices());
    form_.Load();
    Show();
}

// QDialog brings accept() and reject() here, and the close box by way of reject(), so this one
// override catches them all. The form is closed before the base class hides the dialog and ends
// exec().
void ModemSetupDialog::done(int result)
{
    form_.Close();
    QDialog::done(result);
}

void ModemSetupDialog::Show()
{
    if (showing_) return;
    showing_ = true;
    // While the counts agree, the names and the measured width stay as they are, so later repaints
    // skip this work.
    if (cboModems_->count() != int(form_.modemNames().size())) {
        cboModems_->clear();
        for (const std::string& name : form_.modemNames()) cboModems_->addItem(QString::fromStdString(name));
        // The open list is wide enough for the longest name, though the closed box is not.
        QAbstractItemView* list = cboModems_->view();
        int longest = 0;
        for (int i = 0; i < cboModems_->count(); ++i)
            longest = std::max(longest, list->fontMetrics().horizontalAdvance(cboModems_->itemText(i)));
        // A longest name of 300 pixels and a scroll bar of 16 give 300 + 16 + 24 = 340.
        list->setMinimumWidth(longest + list->verticalScrollBar()->sizeHint().width() + 24);
    }
    cboModems_->setCurrentIndex(form_.selectedModem());
    const QString init = QString::fromStdString(form_.initString());
    // Written only when different, because setText would move the caret to the end.
    if (txtInitString_->text() != init) txtInitString_->setText(init);
    const QString clear = QString::fromStdString(form_.clearString());
    if (txtClearString_->text() != clear) txtClearString_->setText(clear);
    // Unlike the modem names, the devices are refilled on every repaint, so the selection has to
    // be set again after the entries are in.
    cboDevice_->clear();
    for (const DeviceChoice& device : form_.devices()) cboDevice_->addItem(QString::fromStdString(device.text));
    cboDevice_->setCurrentIndex(form_.selectedDevice());
    showing_ = false;
}

} // namespace kestro
