#pragma once
// frmSplash: the window shown while the program starts. It paints a SplashForm,
// runs its timer as a real one and forwards the ticks; it answers no key or click
// and closes itself once the form is done.
#include "dialogs/splash_form.h"

#include <QWidget>
#include <array>

class QIcon;
class QLabel;
class QTimer;

namespace kestro {

class DiePanel;

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    SplashWindow(SplashForm& form, const QIcon& icon, QWidget* parent = nullptr);

    DiePanel* die(int i) const { return pnlDie_[i]; }
    QLabel* pointsLabel() const { return lblPoints_; }
    QTimer* timer() const { return tmrSplash_; }

public slots:
    // A tick of tmrSplash: the form takes it, the window shows the result.
    void tick();

signals:
    // The window has closed (the form is done, or the program closed it).
    void finished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Refresh();
    void SyncTimer();

    SplashForm& form_;
    std::array<DiePanel*, kDiceCount> pnlDie_{};
    QLabel* lblPoints_ = nullptr;
    QTimer* tmrSplash_ = nullptr;
    uint64_t timerGeneration_ = 0;
    bool activated_ = false;
};

} // namespace kestro
