#pragma once
// frmColors: the modeless dialog that picks the fifteen colors of the game. It
// shows a ColorsForm and forwards every choice and click to it.
#include "dialogs/colors_form.h"

#include <QDialog>
#include <array>

class QComboBox;
class QLabel;
class QPushButton;

namespace kestro {

class ColorsDialog : public QDialog {
    Q_OBJECT
public:
    // Loads the form at once; shown with show(), the dialog deletes itself when closed.
    ColorsDialog(KestroGame& game, QWidget* parent);

    const ColorsForm& form() const { return form_; }

public slots:
    void reject() override;  // Cancel, Esc and the close button: nothing is stored

private:
    // Builds list k with its label inside `frame`, in row `row`.
    void BuildList(int k, QWidget* frame, int row);
    void Show();
    // Runs a form routine for an event, then shows the result.
    template <class Routine> void Forward(Routine routine);

    ColorsForm form_;
    bool showing_ = false;
    std::array<QComboBox*, kColorCount> cboColors_{};
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdApply_ = nullptr;
    QPushButton* cmdDefaults_ = nullptr;
    QPushButton* cmdHelp_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdEditMessages_ = nullptr;
};

} // namespace kestro
