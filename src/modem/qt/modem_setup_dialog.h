#pragma once
// frmModemSetup: the modal dialog that sets the modem's initialization and clear
// strings, with the list of modem models, and which serial device stands for the
// chosen port. It shows a ModemSetupForm and forwards every change to it.
#include "modem/modem_setup_form.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestro {

class ModemSetupDialog : public QDialog {
    Q_OBJECT
public:
    // Loads the form at once, with the serial devices the system lists. `port` is
    // the connection dialog's port (0: the stored one). Run it with exec().
    ModemSetupDialog(KestroGame& game, QWidget* parent, int port = 0);

    const ModemSetupForm& form() const { return form_; }

    // OK, the close box and Escape all close the dialog, and every close stores.
    void done(int result) override;

private:
    void Show();

    ModemSetupForm form_;
    bool showing_ = false;
    QLineEdit* txtInitString_ = nullptr;
    QComboBox* cboModems_ = nullptr;
    QLineEdit* txtClearString_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QLabel* lblDevice_ = nullptr;
    QComboBox* cboDevice_ = nullptr;
};

} // namespace kestro
