#include "alt_chord_guard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace kestro {

namespace {

bool IsModifierKey(int key)
{
    return key == Qt::Key_Alt || key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr;
}

} // namespace

AltChordGuard::AltChordGuard(QWidget* window) : QObject(window), window_(window)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool AltChordGuard::eventFilter(QObject* watched, QEvent* event)
{
    // Every key press is offered as a shortcut override first, from the
    // window system (spontaneous) or as the bridge's copy (not).
    if (event->type() != QEvent::ShortcutOverride) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Alt) {
        if ((key->modifiers() & Qt::AltModifier) && !IsModifierKey(key->key())) keyWithAlt_ = true;
        return false;
    }
    if (event->spontaneous()) {
        keyWithAlt_ = false;  // Alt went down: a chord may begin
        return false;
    }
    if (!keyWithAlt_) return false;
    // A copy of the Alt press after the chord's key: taken here, the menu bar
    // never sees it.
    keyWithAlt_ = false;
    event->accept();
    return true;
}

} // namespace kestro
