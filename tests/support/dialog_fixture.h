#pragma once
// A game on an in-memory store with one of its modeless dialogs opened over it,
// after the given keys of the dialog's settings section are stored.
#include "support/fake_host.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

namespace kestro::test {

template <class DialogType> struct DialogFixture {
    GameFixture f;
    QPointer<DialogType> dialog;

    // Stores `stored` under `section`, runs `before`, then opens the dialog.
    DialogFixture(const std::string& section,
                  std::initializer_list<std::pair<std::string, std::string>> stored,
                  const std::function<void(GameFixture&)>& before)
    {
        for (const auto& [key, value] : stored) f.settings.WriteSetting(section, key, value);
        if (before) before(f);
        dialog = new DialogType(f.game, nullptr);
        dialog->show();
    }
    ~DialogFixture() { delete dialog; }

    template <class T> T* find(const QString& name)
    {
        T* widget = dialog->template findChild<T*>(name);
        if (!widget) qFatal("no control %s", qPrintable(name));
        return widget;
    }
};

} // namespace kestro::test
