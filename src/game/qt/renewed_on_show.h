#pragma once
// Gives a widget that appears after being hidden a new identity to assistive
// technology. A screen reader keeps the states it has read of an object and
// updates them from state-change events; when a hidden widget appears, Qt's
// bridge tells it "showing" but never "visible", so a label first read while
// hidden stays out of the screen reader's review of the window. Told that the
// old object went away and a new one came, the reader reads the new one afresh.
#include <QObject>

class QWidget;

namespace kestro {

class RenewedOnShow : public QObject {
public:
    // Watches `widget` (and only it) from now on; owned by it.
    explicit RenewedOnShow(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kestro
