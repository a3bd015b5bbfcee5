#pragma once
// frmPlayers: the modal dialog that seats the players of a new game. It shows a
// PlayersForm and forwards every change and button to it.
#include "dialogs/players_form.h"

#include <QDialog>
#include <QLineEdit>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace kestro {

// A name box. Without the focus, a name too long for the box is drawn ending in
// an ellipsis and is the box's tooltip; with the focus it reads as typed.
class NameBox : public QLineEdit {
    Q_OBJECT
public:
    explicit NameBox(QWidget* parent = nullptr);
    // The name as drawn.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect TextArea() const;
    void Fit();
};

class PlayersDialog : public QDialog {
    Q_OBJECT
public:
    explicit PlayersDialog(PlayersForm& form, QWidget* parent = nullptr);

    QComboBox* numberList() const { return cboNumOfPlayers_; }
    NameBox* nameBox(int row) const { return txtPlayer_[row]; }
    QComboBox* kindList(int row) const { return cboPlayerType_[row]; }
    QCheckBox* playingOrderBox() const { return chkPlayingOrder_; }
    QPushButton* okButton() const { return cmdOK_; }
    QPushButton* exitButton() const { return cmdExit_; }

public slots:
    void reject() override {}  // only OK and Exit close the dialog

protected:
    // A name box that gets the focus selects its whole name.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Show();
    void CloseIfDone();

    PlayersForm& form_;
    bool showing_ = false;
    QComboBox* cboNumOfPlayers_ = nullptr;
    std::array<QLabel*, kMaxPlayers> lblPlayer_{};
    std::array<NameBox*, kMaxPlayers> txtPlayer_{};
    std::array<QComboBox*, kMaxPlayers> cboPlayerType_{};
    QCheckBox* chkPlayingOrder_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdModem_ = nullptr;
    QPushButton* cmdHelp_ = nullptr;
    QPushButton* cmdExit_ = nullptr;
};

} // namespace kestro
