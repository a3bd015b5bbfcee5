#pragma once
// Keeps an access-key chord (Alt+R) from also sending the focus to the menu
// bar. The menu bar takes the focus when Alt is released with no other key
// pressed since Alt went down. With a screen reader listening, Qt's bridge to
// it holds each key press until the reader has seen it and then delivers a
// copy; when the chord comes all at once (a macro tool, a fast keyboard), the
// copy of the Alt press can arrive after the access key has done its work, and
// the menu bar takes it for a new, lone Alt. The guard drops that late copy.
#include <QObject>

class QWidget;

namespace kestro {

class AltChordGuard : public QObject {
public:
    // Watches the keys of `window` (and only those) from now on.
    explicit AltChordGuard(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    bool keyWithAlt_ = false;  // a key went down with Alt since Alt itself did
};

} // namespace kestro
