#pragma once
// The settings store on a text file in the user's config folder (Kestro/Kestro.ini),
// "[Section]" and "Key=value" lines read and written as plain text (ini_text.h).
// Writes are gathered: the file is written once on the next turn of the event loop
// after one or more writes, and at the latest when the store is destroyed or the
// application quits, so one user action writes it once and nothing is lost.
#include "settings/settings_store.h"

#include <QSettings>
#include <memory>

namespace kestro {

class QtSettingsStore : public SettingsStore {
public:
    // The user's own store.
    QtSettingsStore();
    // A store in the given file (tests pass a temporary folder's file).
    explicit QtSettingsStore(const QString& iniFile);

    std::string ReadSetting(const std::string& section, const std::string& key,
                            const std::string& fallback) override;
    void WriteSetting(const std::string& section, const std::string& key,
                      const std::string& value) override;

    QString fileName() const { return settings_->fileName(); }
    std::string Where() const override;

private:
    void SyncOnQuit();

    std::unique_ptr<QSettings> settings_;
};

} // namespace kestro
