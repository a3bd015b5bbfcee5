#pragma once
// frmAbout: the About box. A strip of dice across the top, the program's name and
// version on a raised panel, and OK.
#include <QDialog>

class QLabel;
class QPushButton;

namespace kestro {

// The line of the About box with the program's name and version.
QString AboutVersionLine();

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    // Takes the icon of `parent` (the main window) and centres itself on the screen.
    explicit AboutDialog(QWidget* parent = nullptr);

    QLabel* versionLabel() const { return lblVersion_; }
    QPushButton* okButton() const { return cmdOK_; }

private:
    QLabel* lblVersion_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
};

// Shows the About box over `owner`: modal returns when it closes, modeless at once
// (the main window stays usable, as during a modem game). The box deletes itself
// when closed.
void ShowAbout(QWidget* owner, bool modal);

} // namespace kestro
