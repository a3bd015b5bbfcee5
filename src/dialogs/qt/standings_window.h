#pragma once
// frmStandings: the players ranked by score, during play or as the final result.
// It shows a StandingsForm and forwards its buttons and its closing to it.
#include "dialogs/standings_form.h"

#include <QDialog>
#include <array>
#include <memory>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace kestro {

class FittingLabel;

class StandingsWindow : public QDialog {
    Q_OBJECT
public:
    // Shows `form`; with `owned` the window keeps the form alive.
    StandingsWindow(StandingsForm& form, std::unique_ptr<StandingsForm> owned, QWidget* parent);

    StandingsForm& form() { return form_; }
    QPushButton* refreshYesButton() const { return cmdRefreshYes_; }
    QPushButton* closeNoButton() const { return cmdCloseNo_; }
    // Places the window at a position in twips.
    void MoveTo(float left, float top);
    // Shows the form's current contents.
    void Show();

public slots:
    // Every way of closing ends here: the place is stored.
    void done(int result) override;

protected:
    // The final standings answer only through Yes, No and the close box: Esc does
    // nothing there. During play it closes the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<StandingsForm> owned_;
    StandingsForm& form_;
    QLabel* lblWinner_ = nullptr;
    std::array<std::array<FittingLabel*, 3>, kMaxPlayers> rows_{};
    QLabel* lblPlayAgain_ = nullptr;
    QPushButton* cmdRefreshYes_ = nullptr;
    QPushButton* cmdCloseNo_ = nullptr;
    bool unloaded_ = false;
};

} // namespace kestro
